#!/bin/sh
# Installs the build into a folder of its own, as a package would lay it out, and starts the
# installed program: --version answers without the window's libraries, the window (offscreen)
# finds its module in the library folder and ends on SIGTERM with 0, and a program without its
# module says so and ends with 1 rather than crashing.
#   installed_layout.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
app=""
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || :; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "installed layout: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$work/usr" >/dev/null || fail "cmake --install failed"
program=$work/usr/bin/corvane
[ -x "$program" ] || fail "no $program"
module=$(find "$work/usr/lib" -name corvane_window.so) || :
[ -n "$module" ] || fail "no corvane_window.so under $work/usr/lib"

# The program itself links no window system: its commands start without those libraries.
needed=$(readelf -d "$program" | grep NEEDED) || fail "readelf failed"
case $needed in *Qt6Gui* | *Qt6Widgets* | *Qt6Multimedia*) fail "the program links the window's libraries: $needed" ;; esac

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/elsewhere"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work/elsewhere"

version=$("$program" --version) || fail "corvane --version failed"
[ "$version" = "corvane 1.0" ] || fail "corvane --version printed \"$version\""

# The window is up once it handles SIGTERM (bit 15 of the caught signals); it then ends with 0.
"$program" >"$work/out" 2>&1 &
app=$!
tries=0
while :; do
    kill -0 "$app" 2>/dev/null || fail "the installed window ended by itself: $(cat "$work/out")"
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$app/status" 2>/dev/null) || caught=0
    [ $((0x${caught:-0} & 0x4000)) -eq 0 ] || break
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || fail "the installed window did not start in 30 s: $(cat "$work/out")"
    sleep 0.1
done
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the installed window ended with $status on SIGTERM: $(cat "$work/out")"

# Without its module: the command still answers, the window is refused by name.
mkdir "$work/alone"
cp "$program" "$work/alone/corvane"
version=$("$work/alone/corvane" --version) || fail "--version needs the window's module"
status=0
"$work/alone/corvane" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "without its module the program ended with $status: $(cat "$work/err")"
grep -q "corvane_window.so is missing" "$work/err" || fail "no word of the missing module: $(cat "$work/err")"
echo "installed layout: passed"
