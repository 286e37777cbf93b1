#!/usr/bin/env bash
# Installs what is missing, builds the game (optimised) and starts it.
# Extra arguments go to the game (e.g. --windowed, --lang fr).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMUNDORA_BUILD_TESTS=OFF -DMUNDORA_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/mundora "$@"
