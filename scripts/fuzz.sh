#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each for SECONDS seconds from its seed
# corpus in fuzz/corpus/NAME/. New inputs go to a scratch folder, never into the tree; a
# finding fails the run and is kept as build-fuzz/findings/NAME-crash-... with the target's
# log in build-fuzz/logs/NAME.log.
set -eu
cd "$(dirname "$0")/.."
if [ $# -ne 1 ] || ! [ "$1" -gt 0 ] 2>/dev/null; then
  echo "usage: scripts/fuzz.sh SECONDS" >&2
  exit 2
fi
seconds=$1
./scripts/install-deps.sh
CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEBO_FUZZ=ON -DTEBO_WERROR=ON >/dev/null
names=$(for f in fuzz/*.cpp; do basename "$f" .cpp; done)
targets=$(for n in $names; do printf 'fuzz_%s ' "$n"; done)
# Only the targets and the libraries they link.
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$(nproc)" --target $targets

# In memory where there is /dev/shm: the settings target's every write is an atomic replace
# with its fsync, which on a disk would leave it a few dozen runs a second.
base=/dev/shm
{ [ -d "$base" ] && [ -w "$base" ]; } || base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$base/tebo-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/findings build-fuzz/logs
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp"
export LSAN_OPTIONS
failed=""
for n in $names; do
  mkdir -p "$scratch/corpus/$n" "$scratch/tmp/$n"
  # The first corpus folder takes what the run finds; the seeds are only read.
  if TMPDIR="$scratch/tmp/$n" "build-fuzz/bin/fuzz_$n" -max_total_time="$seconds" -timeout=10 \
      -artifact_prefix="build-fuzz/findings/$n-" "$scratch/corpus/$n" "fuzz/corpus/$n" \
      >"build-fuzz/logs/$n.log" 2>&1; then
    echo "fuzz $n: $(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "build-fuzz/logs/$n.log") runs, no finding"
  else
    echo "fuzz $n: FINDING (build-fuzz/logs/$n.log)" >&2
    sed -n '/fuzz check failed\|runtime error\|ERROR: /,$p' "build-fuzz/logs/$n.log" | head -n 30 >&2
    failed="$failed $n"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz: findings in$failed" >&2
  exit 1
fi
