#!/bin/sh
# Fails when a C++ file of the tree is off the house style (.clang-format), naming the files;
# `clang-format -i FILE` puts one right.
set -eu
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-$(command -v clang-format-14 || echo clang-format)}
off=""
for f in $(git ls-files '*.cpp' '*.h'); do
  "$FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1 || off="$off $f"
done
if [ -n "$off" ]; then
  echo "off the house style (clang-format -i):" >&2
  for f in $off; do echo "  $f" >&2; done
  exit 1
fi
