#!/bin/sh
# Runs the README's start command as a new player would: first where there is no display (it
# builds and says so), then from another folder on a private X server with a home of its own,
# until the main window shows; ends it as a log-out does and checks that its settings went to
# ~/.config/corvane. Then asks the program for --help and --version where there is no display.
# Needs Xvfb and xdotool (scripts/setup.sh xvfb).
set -eu
cd "$(dirname "$0")/.."
root=$PWD
title='Corvane   v1.0'

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || :; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || :; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() {
    echo "start check: $*" >&2
    exit 1
}

# The build keeps the compiler cache of the real home; the program gets a home of its own.
if command -v ccache >/dev/null 2>&1; then
    CCACHE_DIR=$(ccache -k cache_dir)
    export CCACHE_DIR
fi
unset QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME WAYLAND_DISPLAY DISPLAY
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/elsewhere"
chmod 700 "$XDG_RUNTIME_DIR"

out=$(cd "$work/elsewhere" && sh "$root/scripts/run.sh") || fail "run.sh without a display failed"
case $out in *"no display"*) ;; *) fail "run.sh without a display did not say so: $out" ;; esac

displayfile="$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
tries=0
while [ ! -s "$displayfile" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "Xvfb did not start"
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$displayfile")"
export DISPLAY
# The server answers before the program is started on it.
tries=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb on $DISPLAY ended"
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "Xvfb on $DISPLAY does not answer"
    sleep 0.1
done

(cd "$work/elsewhere" && exec sh "$root/scripts/run.sh" >"$work/run.log" 2>&1) &
app=$!
# A first start asks for the game before the window shows: each dialog is cancelled as it comes.
tries=0
until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    kill -0 "$app" 2>/dev/null || fail "corvane ended before its window showed: $(cat "$work/run.log")"
    for w in $(xdotool search --onlyvisible --class corvane 2>/dev/null || :); do
        xdotool key --window "$w" Escape 2>/dev/null || : # it may just have closed
    done
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "no window after 120 s: $(cat "$work/run.log")"
    sleep 0.2
done
echo "start check: the window shows"

kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "corvane ended with status $status on SIGTERM: $(cat "$work/run.log")"
home="$HOME/.config/corvane"
for f in crvx.ini sound8_11.wav sound8_22.wav sound16_11.wav sound16_22.wav; do
    [ -f "$home/$f" ] || fail "$home/$f is missing"
done
[ ! -e "$work/elsewhere/crvx.ini" ] || fail "settings written into the folder it was started from"
echo "start check: settings and samples in ~/.config/corvane"

kill "$xvfb" 2>/dev/null || :
xvfb=""
unset DISPLAY
help=$("$root/build/app/corvane" --help) || fail "corvane --help failed without a display"
case $help in *Usage:*--version*) ;; *) fail "corvane --help printed no usage: $help" ;; esac
version=$("$root/build/app/corvane" --version) || fail "corvane --version failed without a display"
[ "$version" = "corvane 1.0" ] || fail "corvane --version printed \"$version\""
status=0
"$root/build/app/corvane" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q "no display" "$work/err" ||
    fail "corvane without a display ended with status $status: $(cat "$work/err")"
echo "start check: --help, --version and no display answered"
