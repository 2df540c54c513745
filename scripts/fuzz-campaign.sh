#!/bin/sh
# Builds the fuzzers with clang and runs each for a while, starting from the committed seed
# corpus; what they find is kept in <build>/corpus/<name>, inputs that break a property in
# <build>/findings/<name>. Stops at the first fuzzer that fails.
#   sh scripts/fuzz-campaign.sh [seconds per fuzzer, default 600] [fuzzer names...]
# CORVANE_FUZZ_BUILD names the build folder (default build-fuzz).
set -eu
cd "$(dirname "$0")/.."

seconds=${1:-600}
[ $# -gt 0 ] && shift
names=${*:-settings autoexec spaces arguments engine_script archives maps demos gamedata servers}
build=${CORVANE_FUZZ_BUILD:-build-fuzz}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF >/dev/null
targets=""
for name in $names; do targets="$targets fuzz_$name"; done
# shellcheck disable=SC2086
cmake --build "$build" --target $targets

for name in $names; do
    work="$build/corpus/$name"
    findings="$build/findings/$name"
    mkdir -p "$work" "$findings"
    dict=""
    [ -f "tests/fuzz/$name.dict" ] && dict="-dict=tests/fuzz/$name.dict"
    echo "fuzz_$name: $seconds s"
    # A single input that runs for 25 s is a fault: the transformers are linear.
    # shellcheck disable=SC2086
    "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
        -max_len=16384 -print_final_stats=1 -artifact_prefix="$findings/" $dict \
        "$work" "tests/fuzz/corpus/$name"
done
