#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The start of the command-line tool beside a program that links Qt Core alone and prints one
# line: `tebo count` on a data file of 32767 records, RUNS whole processes each, alternating.
# Target: tebo count within 2 x the reference.
#   bench/start-lean.sh [BUILD_DIR] [RUNS]
set -eu
build=${1:-build}
runs=${2:-200}
bin=$build/bin
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$bin/tebo-gen" "$home/TEBO01.DAT" 32767 >/dev/null
"$bin/tebo" --home "$home" count "$home/TEBO01.DAT" >/dev/null

now() { date +%s%N; }
ours=0
reference=0
i=0
while [ "$i" -lt "$runs" ]; do
    t0=$(now)
    "$bin/tebo" --home "$home" count "$home/TEBO01.DAT" >/dev/null
    t1=$(now)
    "$bin/start_reference" >/dev/null
    t2=$(now)
    ours=$((ours + t1 - t0))
    reference=$((reference + t2 - t1))
    i=$((i + 1))
done
awk -v o="$ours" -v r="$reference" -v n="$runs" 'BEGIN {
    printf "%-22s %10s %12s %7s %7s %s\n", "operation", "ours ms", "reference ms", "ratio", "target", "met"
    ratio = o / r
    printf "%-22s %10.2f %12.2f %7.2f %7.2f %s\n", "tebo count (start)", o / n / 1e6, r / n / 1e6,
           ratio, 2.0, ratio <= 2.0 ? "yes" : "no"
}'
