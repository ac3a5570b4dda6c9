#!/bin/sh
# Makes doc/tebowin-main.png, the README's picture of the main window, with the main window's
# test (a generated data file of 40 people, headless), and copies it into doc/.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh frame_ui_qtests
TEBO_BIN="$(pwd)/build/bin" QT_QPA_PLATFORM=offscreen \
  ./build/bin/frame_ui_qtests MainWindowTest screenshotOfTheMainWindow >/dev/null
cp build/desktop/screenshots/tebowin-main.png doc/tebowin-main.png
echo "doc/tebowin-main.png"
