#!/bin/sh
# Builds Corvane and starts it in build/run, the folder that holds its settings file and
# sound samples.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build --target corvane
mkdir -p build/run
for s in assets/samples/*.wav; do
    [ -e "$s" ] && cp -n "$s" build/run/ 2>/dev/null || true
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/corvane. There is no display here to show its window on;"
    echo "run this command again from a desktop session to start it."
    exit 0
fi
cd build/run && exec ../corvane
