#!/bin/sh
# Runs every side-by-side benchmark of the build, one after another, and prints one table of
# every judged comparison: operation, size, our time, the reference's time (best runs, in
# milliseconds), their ratio, the target ratio and whether it is met. A benchmark, not a test:
# nothing here is part of the test suite.
#
#   bench/run-all.sh [BUILD_DIR]
#
# Each benchmark's own output (every contender, best and median) goes to a log in a temporary
# directory, named at the end. The print check (bench_postcard_cups) needs a printer queue and
# runs by bench/postcard-cups.sh instead.
set -u
BUILD=${1:-build}
BIN="$BUILD/bin"
if ! ls "$BIN"/bench_* >/dev/null 2>&1; then
  echo "run-all.sh: no benchmarks in $BIN (build first)" >&2
  exit 1
fi
LOGS=$(mktemp -d "${TMPDIR:-/tmp}/tebo-bench-all-XXXXXX")
TEBO_BENCH_TABLE="$LOGS/table.tsv"
export TEBO_BENCH_TABLE
: >"$TEBO_BENCH_TABLE"
failed=""
for bench in "$BIN"/bench_*; do
  name=$(basename "$bench")
  [ -x "$bench" ] || continue
  [ "$name" = bench_postcard_cups ] && continue
  printf '%s ... ' "$name" >&2
  if QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" >"$LOGS/$name.log" 2>&1; then
    echo done >&2
  else
    echo "FAILED (see $LOGS/$name.log)" >&2
    failed="$failed $name"
  fi
done
printf '\n%s %s: %s cores\n' "$(uname -n)" "$(date '+%Y-%m-%d %H:%M')" "$(nproc)"
awk -F '\t' '
  BEGIN {
    fmt = "%-50s %-15s %10s %10s %7s %7s  %s\n"
    printf fmt, "operation", "size", "ours ms", "ref ms", "ratio", "target", "met"
  }
  {
    printf fmt, $1, $2, $3, $4, $5, $6, $7
    if ($7 != "met") missed++
  }
  END { printf "\n%d comparisons, %d targets not met\n", NR, missed }
' "$TEBO_BENCH_TABLE"
echo "logs: $LOGS"
if [ -n "$failed" ]; then
  echo "failed:$failed" >&2
  exit 1
fi
