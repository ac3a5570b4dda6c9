#!/bin/sh
# Builds the programs (not the tests and benchmarks) and starts TEBOWIN on the default home
# directory (~/.local/share/tebowin), or on the directory given with --home.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh TEBOWIN TEBOPRN TEBOLAY TEBOZIP TEBOCLIP tebo
exec ./build/bin/TEBOWIN "$@"
