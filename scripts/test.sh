#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the normal build (with libstdc++ assertions), then the non-GUI libraries
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# streaming library under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Line tables are enough for test failures and backtraces, and much cheaper to build.
light_debug=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1")

echo "== format check"
bash scripts/check-format.sh

echo "== layer check"
python3 scripts/check_layers.py

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${light_debug[@]}" >/dev/null
cmake --build build -j "$jobs"

echo "== build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${light_debug[@]}" \
      -DCORVEXA_SANITIZE=ON -DCORVEXA_GUI=OFF -DCORVEXA_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"

echo "== build (TSan: the streaming library)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${light_debug[@]}" \
      -DCORVEXA_TSAN=ON -DCORVEXA_GUI=OFF -DCORVEXA_BENCH=OFF >/dev/null
tsan_targets=$(cd tests/streaming && ls *_test.cpp | sed 's/^/streaming_/;s/\.cpp$//')
cmake --build build-tsan -j "$jobs" --target $tsan_targets

status=0
echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
echo "== tests (ASan + UBSan)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
echo "== tests (TSan: the streaming library)"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -R '^streaming_' -j "$jobs" --timeout 300) || status=1
exit $status
