#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite, then builds everything
# once more optimised (Release), where the compiler warns differently, and runs the
# suite there too. Warnings are errors in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DMUNDORA_WERROR=ON >/dev/null
cmake --build build-test -j"$(nproc)"
(
  cd build-test
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --output-on-failure -j"$(nproc)" --timeout 600
)
# A few seconds of every fuzz target, from the real files of the build above (fuzz/README.md).
./scripts/fuzz.sh 4
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMUNDORA_WERROR=ON >/dev/null
cmake --build build-release -j"$(nproc)"
(
  cd build-release
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  ctest --output-on-failure -j"$(nproc)" --timeout 600
)
