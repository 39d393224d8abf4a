#!/usr/bin/env bash
# Installs what is missing, builds Corvexa and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# Only what runs: the program, its libraries and plug-ins (no tests, no benchmarks).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEXA_TESTS=OFF -DCORVEXA_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"

if [ ! -x build/bin/corvexa ]; then
  echo "The Corvexa program is not built yet: only its libraries exist so far." >&2
  exit 1
fi
exec build/bin/corvexa "$@"
