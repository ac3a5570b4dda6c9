#!/bin/sh
# Installs what is missing and builds into build/: the Release configuration, as distributions
# build it (with their hardening flags), with warnings as errors. Without arguments it builds
# everything; given target names (TEBOWIN, tebo, ...), only those and what they need.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTEBO_WERROR=ON -DTEBO_DPKG_BUILDFLAGS=ON >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build -j "$(nproc)" --target "$@"
else
  cmake --build build -j "$(nproc)"
fi
