#!/bin/sh
# Starts the installed Corvane as its menu entry does on a virtual X display, as a new
# user would, and waits until its main window shows. Needs xvfb, xdotool and x11-utils.
#   smoke-test.sh [SCREENSHOT.xwd]   (the screenshot needs x11-apps)
set -eu
screenshot=${1:-}
title='Corvane   v1.0'
export DISPLAY=:57

home=$(mktemp -d)
xvfb=""
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || :
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || :
    rm -rf "$home"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tries=0
until xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "smoke: Xvfb did not start"; exit 1; }
    sleep 0.1
done

(cd / && HOME=$home exec corvane) &
app=$!

# A first start asks for the game before the window shows: cancel each dialog as it comes.
tries=0
until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    kill -0 "$app" 2>/dev/null || { echo "smoke: corvane ended before its window showed"; exit 1; }
    for w in $(xdotool search --onlyvisible --class corvane 2>/dev/null || :); do
        echo "smoke: dialog \"$(xdotool getwindowname "$w")\": Escape"
        xdotool key --window "$w" Escape 2>/dev/null || :  # it may just have closed
    done
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || { echo "smoke: no window after 120 s"; exit 1; }
    sleep 0.2
done

window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
echo "smoke: window \"$title\" shows after about $((tries / 5)) s"
xprop -id "$window" WM_CLASS
echo "smoke: window icon sizes: $(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')"
sleep 2
kill -0 "$app" 2>/dev/null || { echo "smoke: corvane ended after its window showed"; exit 1; }
echo "smoke: its folder $home/.config/corvane holds: $(ls "$home/.config/corvane" | tr '\n' ' ')"
if [ -n "$screenshot" ]; then
    xwd -root -silent >"$screenshot"
    echo "smoke: screenshot in $screenshot"
fi
echo "smoke: passed"
