#!/bin/sh
# Builds the benchmarks in Release and prints one table of every figure beside its baseline.
# Start-up is measured offscreen and under a private Xvfb server that this script starts and
# stops. Extra arguments go to corvane_bench (--quick, --only <group>); `--only servers` runs
# the server list's rows alone.
set -eu
cd "$(dirname "$0")/.."
# /usr/bin/time -v reports peak memory; Xvfb is the X server for the start-up under X11; qstat
# (run as quakestat) is what the server list is measured against.
sh scripts/setup.sh time xvfb qstat
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCH=ON \
    -DCORVANE_BUILD_TESTS=OFF >/dev/null

# The server list's rows come from a program of its own, which makes its own private network.
case " $* " in
*" --only servers "*)
    cmake --build build-bench -j "$jobs" --target bench_server_list
    case " $* " in
    *" --quick "*) exec ./build-bench/bench/bench_server_list --quick ;;
    *) exec ./build-bench/bench/bench_server_list ;;
    esac
    ;;
esac
cmake --build build-bench -j "$jobs" --target corvane_bench bench_server_list

# Qt wants a private runtime folder; a shell without a desktop session has none.
runtime=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR="$runtime"
fi

# Xvfb picks a free display itself and writes its number once it accepts clients.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -f "$displayfile"
    if [ -n "$runtime" ]; then rm -rf "$runtime"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
tries=0
while [ ! -s "$displayfile" ] && [ "$tries" -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
if [ -s "$displayfile" ]; then
    display=":$(head -n 1 "$displayfile")"
    ./build-bench/bench/corvane_bench --display "$display" "$@"
else
    echo "Xvfb did not start; measuring offscreen only." >&2
    ./build-bench/bench/corvane_bench "$@"
fi

case " $* " in
*" --only "*) ;;
*" --quick "*) ./build-bench/bench/bench_server_list --quick ;;
*) ./build-bench/bench/bench_server_list ;;
esac
