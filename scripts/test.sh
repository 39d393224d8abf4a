#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the normal build (with libstdc++ assertions), then the non-GUI libraries
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

echo "== format check"
bash scripts/check-format.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

echo "== build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCORVEXA_SANITIZE=ON -DCORVEXA_GUI=OFF -DCORVEXA_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"

status=0
echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
echo "== tests (ASan + UBSan)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
exit $status
