#!/usr/bin/env bash
# Measures the CI budget: a clean clone of REVISION (default HEAD), an empty
# compiler cache, CI=true and only the given cores (default 0,1: two cores),
# then `bash .ci/run`. Prints the wall time and the stage times of the run.
# usage: scripts/measure-ci.sh [REVISION] [WORK_FOLDER] [CORES] [BUSY_LOOPS]
# BUSY_LOOPS (default 0) busy loops run pinned to the same cores for the whole
# run, as another job on a shared CI machine would. CORVEXA_MEASURE_CACHE=DIR
# uses that compiler cache instead of an empty one (a machine that built the
# same sources before). CORVEXA_MEASURE_AT=PATH runs the clone at that path, in
# a mount namespace of its own, so that runs side by side share one folder name
# and so one warm cache (the unity batches name their sources by full path).
# The clone, the cache and the full log stay in WORK_FOLDER (default a new
# temporary folder). Needs what CI needs: root, for the network namespaces.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
revision=${1:-HEAD}
work=${2:-$(mktemp -d /tmp/corvexa-budget.XXXXXX)}
cores=${3:-0,1}
busy=${4:-0}
cache=${CORVEXA_MEASURE_CACHE:-$work/ccache}

commit=$(git -C "$repo" rev-parse --verify "$revision^{commit}")
rm -rf "$work/src"
[ -n "${CORVEXA_MEASURE_CACHE:-}" ] || rm -rf "$work/ccache"
mkdir -p "$work"
git clone -q --no-local "$repo" "$work/src"
git -C "$work/src" checkout -q "$commit"

loops=()
stop_loops() {
    [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true
}
trap stop_loops EXIT
for ((i = 0; i < busy; i++)); do
    taskset -c "$cores" sh -c 'while :; do :; done' &
    loops+=($!)
done

src="$work/src"
place=()
if [ -n "${CORVEXA_MEASURE_AT:-}" ]; then
    mkdir -p "$CORVEXA_MEASURE_AT"
    place=(unshare --mount --propagation private sh -c 'mount --bind "$0" "$1" && cd "$1" && shift && exec "$@"'
           "$src" "$CORVEXA_MEASURE_AT")
    src=/
fi

echo "measuring $commit on cores $cores with $busy busy loops beside it in $work (compiler cache $cache)"
start=$(date +%s)
rc=0
(cd "$src" && CI=true CCACHE_DIR="$cache" taskset -c "$cores" "${place[@]}" bash .ci/run </dev/null) \
    >"$work/log" 2>&1 || rc=$?
seconds=$(($(date +%s) - start))
stop_loops

sed -n '/^== stage times/,$p' "$work/log"
echo "exit code $rc, wall time ${seconds} s ($((seconds / 60)) min $((seconds % 60)) s), log $work/log"
exit "$rc"
