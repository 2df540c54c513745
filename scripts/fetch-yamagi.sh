#!/bin/sh
# Unpacks Debian's yamagi-quake2-core 8.20 package into the folder given, without installing
# it, so the tests can run the real engine's dedicated server. Does nothing when it is there.
#
# apt-get works from a private sources list, state and cache: it names the contrib component
# of the Debian mirror this machine's apt already uses, and leaves the system's apt untouched.
set -eu

dest=${1:?usage: fetch-yamagi.sh DEST}
package=yamagi-quake2-core
upstream=8.20

if [ -x "$dest/usr/lib/yamagi-quake2/q2ded" ] && [ -f "$dest/.version" ]; then
    echo "$package $(cat "$dest/.version") already unpacked in $dest"
    exit 0
fi

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { echo "fetch-yamagi: no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }

# The first "deb" source for the release itself (not -security or -updates), from one-line
# lists and deb822 .sources files alike; prints "URI<TAB>Signed-By" (Signed-By may be empty).
mirror_line() {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v want="$codename" '
            /^[ \t]*deb[ \t]/ {
                sub(/^[ \t]*deb[ \t]+/, "")
                keyring = ""
                if ($0 ~ /^\[/) {
                    opts = substr($0, 2, index($0, "]") - 2)
                    $0 = substr($0, index($0, "]") + 1)
                    n = split(opts, o, /[ \t]+/)
                    for (i = 1; i <= n; i++)
                        if (o[i] ~ /^signed-by=/) keyring = substr(o[i], 11)
                }
                if ($2 == want) { print $1 "\t" keyring; exit }
            }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v want="$codename" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no" && (" " suites " ") ~ (" " want " ")) {
                    split(uris, u, " ")
                    print u[1] "\t" (keyring ~ /^\// ? keyring : "")
                    found = 1
                }
                types = uris = suites = keyring = ""; enabled = "yes"
            }
            BEGIN { enabled = "yes" }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); if (found) exit; next }
            /^[ \t]/ { next }
            {
                key = tolower(substr($0, 1, index($0, ":") - 1))
                val = substr($0, index($0, ":") + 1)
                gsub(/^[ \t]+|[ \t]+$/, "", val); gsub(/[ \t]+/, " ", val)
                if (key == "types") types = val
                else if (key == "uris") uris = val
                else if (key == "suites") suites = val
                else if (key == "signed-by") keyring = val
                else if (key == "enabled") enabled = val
            }
            END { if (!found) flush() }' "$f"
    done
}

line=$(mirror_line | head -n 1)
uri=$(printf '%s' "$line" | cut -f 1)
keyring=$(printf '%s' "$line" | cut -f 2)
[ -n "$uri" ] || { echo "fetch-yamagi: no apt source for $codename in /etc/apt" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/parts" "$work/unpacked"
: >"$work/status"
if [ -n "$keyring" ]; then
    echo "deb [signed-by=$keyring] $uri $codename contrib" >"$work/sources.list"
else
    echo "deb $uri $codename contrib" >"$work/sources.list"
fi

private_apt() {
    cmd=$1
    shift
    # As root apt would hand the download to its _apt user, who cannot write the private folder.
    "$cmd" -q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work/parts" \
        -o Dir::Etc::Preferences="$work/parts/none" -o Dir::Etc::PreferencesParts="$work/parts" \
        -o Dir::State="$work" -o Dir::State::Lists="$work/lists" \
        -o Dir::State::status="$work/status" -o Dir::Cache="$work" \
        -o Dir::Cache::Archives="$work/archives" -o Dir::Cache::pkgcache= \
        -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User="$(id -un)" "$@"
}

fail() {
    echo "fetch-yamagi: cannot download $package $upstream from $uri ($codename contrib): $1" >&2
    echo "fetch-yamagi: the tests that run the real engine need the network once" >&2
    exit 1
}

echo "Fetching $package $upstream from $uri $codename contrib into $dest"
private_apt apt-get update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; fail "no network?"; }
# apt-get update only warns about an index it could not fetch; the package list tells.
version=$(private_apt apt-cache madison "$package" 2>/dev/null | awk -F'|' -v up="$upstream" '
    { gsub(/ /, "", $2); if (index($2, up) == 1) { print $2; exit } }')
[ -n "$version" ] || { cat "$work/update.log" >&2; fail "no $upstream in the package list (no network?)"; }
(cd "$work/archives" && private_apt apt-get download "$package=$version") || fail "download failed"
dpkg-deb -x "$work/archives/${package}_"*.deb "$work/unpacked"
echo "$version" >"$work/unpacked/.version"

rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/unpacked" "$dest"
echo "$package $version unpacked in $dest"
