#!/bin/sh
# Builds and starts TEBOWIN on the default home directory (~/.local/share/tebowin), or on the
# directory given with --home.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/bin/TEBOWIN "$@"
