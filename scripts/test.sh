#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the program,
# plug-ins, benchmarks and tests build under AddressSanitizer and
# UndefinedBehaviorSanitizer (with libstdc++ assertions) and every test runs
# there (the GUI offscreen), the streaming library's under ThreadSanitizer too,
# and one fuzz target builds with clang as scripts/fuzz.sh builds it.
# Warnings fail the builds here.
# Ends with the time each stage took (docs/ci.md).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${CORVEXA_JOBS:-$(nproc)}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Line tables are enough for test failures and backtraces, and much cheaper to build.
light_debug=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1")
common=(-G Ninja "${light_debug[@]}" -DCORVEXA_WERROR=ON)

stage_names=()
stage_seconds=()
print_stages() {
    echo "== stage times (seconds)"
    local i
    for i in "${!stage_names[@]}"; do
        printf '%6d  %s\n' "${stage_seconds[$i]}" "${stage_names[$i]}"
    done
    printf '%6d  %s\n' "$SECONDS" "total"
}
trap print_stages EXIT

# stage NAME COMMAND...: runs one stage, prints its heading and keeps its time.
stage() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    local rc=0
    "$@" || rc=$?
    stage_names+=("$name")
    stage_seconds+=($((SECONDS - start)))
    return $rc
}

stage "package check" bash scripts/install-deps.sh
stage "format check" bash scripts/check-format.sh
stage "layer check" python3 scripts/check_layers.py

# Chooses build_jobs; needs python3, so runs after the package check.
choose_build_jobs() {
    # How busy other work keeps the cores this run may use, in percent, over a second.
    others_busy=$(python3 - <<'EOF_PY'
import os, time
cpus = {f"cpu{n}" for n in os.sched_getaffinity(0)}
def totals():
    seen = {}
    with open("/proc/stat") as stat:
        for line in stat:
            fields = line.split()
            if fields[0] in cpus:
                ticks = [int(t) for t in fields[1:]]
                seen[fields[0]] = (sum(ticks), ticks[3] + ticks[4])
    return seen
before = totals()
time.sleep(1)
after = totals()
all_ticks = sum(after[c][0] - before[c][0] for c in after)
idle_ticks = sum(after[c][1] - before[c][1] for c in after)
print(round(100 * (all_ticks - idle_ticks) / max(all_ticks, 1)))
EOF_PY
    )
    # One compile job per core where the cores are idle: more only add cache misses
    # (three a core took the streaming library's tree from 64 to 79 s on two idle
    # cores). Three per core where other work keeps them busy: the scheduler shares
    # a busy core among the jobs that can run, so one job per core got a third of
    # two cores beside four busy loops, three get three fifths. Each job may take
    # 2 GiB at the peak.
    per_core=$(( others_busy >= 25 ? 3 : 1 ))
    memory_jobs=$(( $(awk '/^MemAvailable:/ {print $2}' /proc/meminfo) / (2 * 1024 * 1024) ))
    build_jobs=$(( jobs * per_core < memory_jobs ? jobs * per_core : memory_jobs ))
    build_jobs=${CORVEXA_BUILD_JOBS:-$(( build_jobs > 0 ? build_jobs : 1 ))}
    echo "== $build_jobs compile jobs (other work keeps ${others_busy}% of these $jobs cores busy)"
}

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "${common[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$build_jobs" ${targets:+--target $targets}
}

choose_build_jobs

# One tree builds everything, tests and benchmarks included, and the tests run in it.
# An optimized tree would only repeat the compile: the same code builds at -O2
# for users, and the benchmarks are run by hand, not here.
targets="" stage "build (ASan + UBSan)" configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug \
    -DCORVEXA_SANITIZE=ON -DCORVEXA_BENCH=ON -DCORVEXA_TESTS_IN_ALL=ON
stage "runpath check" bash scripts/check-runpath.sh build-asan/bin

targets="streaming_tests" stage "build (TSan: the streaming library)" configure_and_build build-tsan \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEXA_TSAN=ON -DCORVEXA_GUI=OFF -DCORVEXA_BENCH=OFF

# The fuzz targets build with clang, which refuses code that GCC takes (a lambda
# capturing a structured binding): one fuzz target on the window layer and the
# recorder's core, built as scripts/fuzz.sh builds it, fails the run first.
stage "build (clang: the language_file fuzz target)" env CORVEXA_BUILD_JOBS="$build_jobs" \
    bash scripts/fuzz.sh --build language_file

run_tests() {
    local dir=$1 rc=0
    shift
    # Most suites spend their time waiting on peers, timers and sockets rather
    # than computing, so four run per core.
    (cd "$dir" && ctest --output-on-failure -j $((jobs * 4)) --timeout 300 "$@") || rc=$?
    # CTest runs a suite per process and names suites: name the tests inside them too.
    python3 scripts/test_outcomes.py "$dir"
    return $rc
}

status=0
# A 32 MB quarantine of freed blocks (not 256) and blocks kept rather than handed back to the
# system: the page sweeps spent a quarter of their CPU on the allocator and its page faults, and
# thirty suites at once held half a gigabyte each.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "tests (ASan + UBSan)" run_tests build-asan || status=1
TSAN_OPTIONS=halt_on_error=1 stage "tests (TSan: the streaming library)" run_tests build-tsan -R '^streaming_' ||
    status=1
exit $status
