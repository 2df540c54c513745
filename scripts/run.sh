#!/bin/sh
# Builds Corvane and starts it (build/app/corvane). It keeps its settings and sound samples in
# its own folder, ~/.config/corvane, whatever folder this is run from.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build --target corvane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/app/corvane. There is no display here to show its window on;"
    echo "run this command again from a desktop session to start it."
    exit 0
fi
program=$PWD/build/app/corvane
# Earlier versions of this script kept the settings in build/run: started there once, the
# program moves them to its own folder.
if [ -f build/run/crvx.ini ]; then cd build/run; fi
exec "$program" "$@"
