#!/bin/sh
# Builds the logic (non-widget) tests and the tool with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitized/ and runs them, headless.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-sanitized -DCMAKE_BUILD_TYPE=Debug -DTEBO_SANITIZE=ON -DTEBO_WERROR=ON >/dev/null
# Every folder's GoogleTest program except those of widget folders (ui/, controls/); each
# brings the programs its tests run.
TARGETS=$(cmake --build build-sanitized --target help | sed -n 's/^\.\.\. \(.*_tests\)$/\1/p' |
  grep -v -e '_ui_tests$' -e '_controls_tests$' | tr '\n' ' ')
# shellcheck disable=SC2086
cmake --build build-sanitized -j "$(nproc)" --target $TARGETS
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-sanitized --output-on-failure -j "$(nproc)" \
  -L logic
