#!/bin/sh
# Installs what building and testing Corvane needs on Debian 12, only what is missing.
# Safe to run again: it installs nothing when everything is there.
set -eu

packages="cmake ninja-build g++ pkg-config qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins
libgl-dev fonts-dejavu-core ccache gstreamer1.0-plugins-good desktop-file-utils appstream clang-14 libclang-rt-14-dev
libzip-dev xdotool iproute2 $*"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
