#!/bin/sh
# Builds the Debian package build/tebowin_VERSION_ARCH.deb (install it with
# `sudo apt install ./build/tebowin_*.deb`).
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
cd build
cpack -G DEB
