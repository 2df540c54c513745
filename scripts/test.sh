#!/bin/sh
# Builds Corvane with its tests and runs every test through CTest, offscreen.
set -eu
cd "$(dirname "$0")/.."
# Xvfb: a test loses its X server under the running program; time: the benchmark's memory.
sh scripts/setup.sh xvfb time
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
# The tests that run the real engine unpack Debian's Yamagi Quake II package here first (it needs
# the network once; without it they fail and say why). Both builds share the one copy.
yamagi="$PWD/build-test/yamagi"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=ON \
    -DCORVANE_YAMAGI_DIR="$yamagi" >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

# The README's start command on a private X server until the window shows, and the benchmark
# once through: its table must come out whole, though once is too few to meet its goals.
sh scripts/start-check.sh
sh scripts/bench.sh --once

# The same suite once more under AddressSanitizer with LeakSanitizer and under
# UndefinedBehaviorSanitizer: any report fails the test that caused it. Unoptimised, since that
# builds fastest. Only Qt's and the system's own leaks are suppressed, each for its reason.
cmake -S . -B build-test-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
    -DCORVANE_BUILD_TESTS=ON -DCORVANE_YAMAGI_DIR="$yamagi" >/dev/null
cmake --build build-test-asan -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
ctest --test-dir build-test-asan --output-on-failure -j "$jobs"

# Every fuzzer for a short while from its seed corpus; scripts/fuzz-campaign.sh runs long ones.
CORVANE_FUZZ_BUILD=build-test-fuzz sh scripts/fuzz-campaign.sh 20
