#!/bin/sh
# Runs the menu launcher in a prefix of its own with a stand-in program that records the
# folder it was started in, and checks the per-user folder and its samples.
#   test-launcher.sh LAUNCHER BIN_TO_DATA
set -eu
launcher=$1
bin_to_data=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

# An installed tree with a space in its prefix: bin/ holds the launcher and the stand-in.
prefix="$work/pre fix"
mkdir -p "$prefix/bin"
cp "$launcher" "$prefix/bin/corvane-launch"
cat >"$prefix/bin/corvane" <<'EOF'
#!/bin/sh
printf '%s\n%s\n' "$(pwd)" "$#" >"$RECORD"
EOF
chmod +x "$prefix/bin/corvane" "$prefix/bin/corvane-launch"
samples="$prefix/bin/$bin_to_data/corvane/samples"
mkdir -p "$samples"
echo 8-11 >"$samples/sound8_11.wav"
echo 16-22 >"$samples/sound16_22.wav"

export RECORD="$work/record"
mkdir -p "$work/elsewhere" "$work/home"

# First start from the menu: the folder is made, the samples copied, the program runs there
# without arguments, wherever the launcher was started from and however it was found.
data="$work/data home"
(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$data" PATH="$prefix/bin:$PATH" corvane-launch)
expect_eq "start folder" "$(sed -n 1p "$RECORD")" "$data/corvane"
expect_eq "arguments" "$(sed -n 2p "$RECORD")" "0"
expect_eq "copied sample" "$(cat "$data/corvane/sound8_11.wav")" "8-11"
expect_eq "copied sample" "$(cat "$data/corvane/sound16_22.wav")" "16-22"

# The user's own sample stays; a deleted one comes back.
echo mine >"$data/corvane/sound8_11.wav"
rm "$data/corvane/sound16_22.wav"
HOME="$work/home" XDG_DATA_HOME="$data" "$prefix/bin/corvane-launch"
expect_eq "user's sample kept" "$(cat "$data/corvane/sound8_11.wav")" "mine"
expect_eq "missing sample restored" "$(cat "$data/corvane/sound16_22.wav")" "16-22"

# Without XDG_DATA_HOME, or with a relative one, the folder is under ~/.local/share.
for xdg in unset "" relative/dir; do
    rm -rf "$work/home/.local"
    if [ "$xdg" = unset ]; then
        (unset XDG_DATA_HOME; HOME="$work/home" "$prefix/bin/corvane-launch")
    else
        (cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$xdg" "$prefix/bin/corvane-launch")
    fi
    expect_eq "default folder ($xdg)" "$(sed -n 1p "$RECORD")" "$work/home/.local/share/corvane"
    [ -f "$work/home/.local/share/corvane/sound8_11.wav" ] || fail "no sample in default folder ($xdg)"
done
[ ! -e "$work/elsewhere/relative" ] || fail "a relative XDG_DATA_HOME made a folder"

# A folder that cannot be made stops the launcher before the program runs.
rm -f "$RECORD"
touch "$work/file"
if HOME="$work/home" XDG_DATA_HOME="$work/file" "$prefix/bin/corvane-launch" 2>/dev/null; then
    fail "launcher succeeded although its folder could not be made"
fi
[ ! -e "$RECORD" ] || fail "program ran without its folder"

[ "$failures" -eq 0 ] && echo "launcher: all checks passed"
exit "$failures"
