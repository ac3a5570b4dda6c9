#!/bin/sh
# Installs what the postcard benchmark sets its output beside (uplatex with the Japanese
# extensions and the IPA font maps of dvipdfmx) and what its print check uses (the print
# system with a PDF printer). Only the benchmark needs these; the build and the tests do not.
set -eu
exec "$(dirname "$0")/../scripts/install-deps.sh" texlive-lang-japanese cups \
  printer-driver-cups-pdf poppler-utils
