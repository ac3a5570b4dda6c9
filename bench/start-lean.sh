#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The start of the command-line tool beside a program that links Qt Core alone and prints one
# line: `tebo count` on a data file of 32767 records, as whole processes.
# Target: tebo count within 2 x the reference.
#   bench/start-lean.sh [BUILD_DIR] [RUNS]
set -eu
build=${1:-build}
runs=${2:-100}
bin=$build/bin
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$bin/tebo-gen" "$home/TEBO01.DAT" 32767 >/dev/null
"$bin/tebo" --home "$home" count "$home/TEBO01.DAT" >/dev/null

now() { date +%s%N; }
# Blocks of RUNS processes each, alternating, five times; the best block of each counts, so a
# busy moment of the machine does not.
block() {
    t0=$(now)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$@" >/dev/null
        i=$((i + 1))
    done
    t1=$(now)
    echo $((t1 - t0))
}
ours=
reference=
round=0
while [ "$round" -lt 5 ]; do
    o=$(block "$bin/tebo" --home "$home" count "$home/TEBO01.DAT")
    r=$(block "$bin/start_reference")
    if [ -z "$ours" ] || [ "$o" -lt "$ours" ]; then ours=$o; fi
    if [ -z "$reference" ] || [ "$r" -lt "$reference" ]; then reference=$r; fi
    round=$((round + 1))
done
awk -v o="$ours" -v r="$reference" -v n="$runs" 'BEGIN {
    printf "%-22s %10s %12s %7s %7s %s\n", "operation", "ours ms", "reference ms", "ratio", "target", "met"
    ratio = o / r
    printf "%-22s %10.2f %12.2f %7.2f %7.2f %s\n", "tebo count (start)", o / n / 1e6, r / n / 1e6,
           ratio, 2.0, ratio <= 2.0 ? "yes" : "no"
}'
