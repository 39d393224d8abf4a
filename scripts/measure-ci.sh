#!/usr/bin/env bash
# Measures the CI budget: a clean clone of REVISION (default HEAD), an empty
# compiler cache, CI=true and only the given cores (default 0,1: two cores),
# then `bash .ci/run`. Prints the wall time and the stage times of the run.
# usage: scripts/measure-ci.sh [REVISION] [WORK_FOLDER] [CORES]
# The clone, the cache and the full log stay in WORK_FOLDER (default a new
# temporary folder). Needs what CI needs: root, for the network namespaces.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
revision=${1:-HEAD}
work=${2:-$(mktemp -d /tmp/corvexa-budget.XXXXXX)}
cores=${3:-0,1}

commit=$(git -C "$repo" rev-parse --verify "$revision^{commit}")
rm -rf "$work/src" "$work/ccache"
mkdir -p "$work"
git clone -q --no-local "$repo" "$work/src"
git -C "$work/src" checkout -q "$commit"

echo "measuring $commit on cores $cores in $work"
start=$(date +%s)
rc=0
(cd "$work/src" && CI=true CCACHE_DIR="$work/ccache" taskset -c "$cores" bash .ci/run </dev/null) \
    >"$work/log" 2>&1 || rc=$?
seconds=$(($(date +%s) - start))

sed -n '/^== stage times/,$p' "$work/log"
echo "exit code $rc, wall time ${seconds} s ($((seconds / 60)) min $((seconds % 60)) s), log $work/log"
exit "$rc"
