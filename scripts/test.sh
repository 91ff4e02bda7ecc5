#!/usr/bin/env bash
# Sets up, builds and runs every test. With --sanitize: an AddressSanitizer and
# UndefinedBehaviorSanitizer build in build/asan that runs the core and the window tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh --test
if [[ "${1:-}" == "--sanitize" ]]; then
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOBIRA_SANITIZE=ON \
          -DTOBIRA_BENCHMARKS=OFF > /dev/null
    cmake --build build/asan --target core_tests gui_tests
    cd build/asan
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest -L 'core|gui' --output-on-failure -j2
else
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build build/test
    cd build/test
    ctest --output-on-failure -j2
fi
