#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in fuzz-build/ and runs one.
#   scripts/fuzz.sh <target> [seconds] [extra libFuzzer options...]
#   scripts/fuzz.sh --build <target>...   (builds only; the test command uses it)
# e.g. scripts/fuzz.sh http_reply 120
# New inputs collect in fuzz-build/corpus/<target> (seeded from fuzz/corpus/<target>);
# crashes are written to fuzz-build/artifacts/. CORVEXA_BUILD_JOBS sets the compile
# jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/fuzz.sh <target> [seconds] [libFuzzer options...] | --build <target>..."
build_only=0
if [ "${1:-}" = "--build" ]; then
    build_only=1
    shift
    [ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
    targets=("$@")
else
    target=${1:?$usage}
    seconds=${2:-60}
    shift $(( $# >= 2 ? 2 : 1 ))
    targets=("$target")
fi

bash scripts/install-deps.sh

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
# clang puts a static sanitizer runtime only into executables, so the shared libraries
# (linked with --no-undefined) could not resolve it: everything uses the shared runtime.
# That runtime must be the first library a fuzzer loads, but libFuzzer's link puts
# libstdc++ ahead of it; so executables name libstdc++ themselves, behind it.
runtime=$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")
link="-fsanitize=address,undefined -shared-libsan -Wl,-rpath,$runtime"
cmake -S . -B fuzz-build -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$link -nostdlib++ -lstdc++" -DCMAKE_CXX_STANDARD_LIBRARIES="" \
      -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link" \
      -DCORVEXA_LIBFUZZER=ON -DCORVEXA_BENCH=OFF >/dev/null
cmake --build fuzz-build -j "${CORVEXA_BUILD_JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzz}"
[ "$build_only" = 1 ] && exit 0

corpus=fuzz-build/corpus/$target
mkdir -p "$corpus" fuzz-build/artifacts
cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true

# XML, ONVIF and picture inputs need room to reach the nesting and picture-size limits.
case $target in
  onvif_reply|discovery_reply|discovery_model_list|model_list|probe_match|video_record) max_len=1048576 ;;
  *) max_len=4096 ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec fuzz-build/bin/"${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
     -artifact_prefix=fuzz-build/artifacts/ "$@" "$corpus"
