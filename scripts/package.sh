#!/bin/sh
# Builds Corvane's Debian package into build-package/: installs what building and packing
# need, builds the program for release and packs it with CPack.
set -eu
cd "$(dirname "$0")/.."
# dpkg-dev finds the libraries' packages for the dependencies; CPack looks at the program
# with file.
sh scripts/setup.sh dpkg-dev file
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCORVANE_BUILD_TESTS=OFF
cmake --build build-package
(cd build-package && cpack -G DEB)
ls build-package/*.deb
