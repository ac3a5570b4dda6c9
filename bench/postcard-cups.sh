#!/bin/sh
# The print check of TEBOPRN: sets up a queue of the PDF printer, prints generated postcards
# through it with the printer's own code and compares the pages with `tebo postcard`.
#
#   bench/postcard-cups.sh [BUILD_DIR] [CARDS]
#
# Needs bench/setup-postcard.sh first. Starts the print system when it is not running (and
# stops it again afterwards); the queue it adds is removed at the end.
set -eu
BUILD=${1:-build}
CARDS=${2:-20}
QUEUE=TEBOPRN_CHECK
started=""
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  cupsd
  started=yes
  sleep 2
fi
cleanup() {
  lpadmin -x "$QUEUE" 2>/dev/null || true
  if [ -n "$started" ] && [ -f /run/cups/cupsd.pid ]; then kill "$(cat /run/cups/cupsd.pid)"; fi
}
trap cleanup EXIT
lpadmin -p "$QUEUE" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
# The PDF printer writes into the PDF folder of the job's owner.
spool=$(sed -n 's/^Out \(.*\)/\1/p' /etc/cups/cups-pdf.conf | sed "s|\${HOME}|$HOME|")
mkdir -p "$spool"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD/bin/bench_postcard_cups" \
  --printer "$QUEUE" --spool "$spool" --cards "$CARDS"
