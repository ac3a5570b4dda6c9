#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build and checks it: one tebowin_VERSION_ARCH.deb whose
# files belong to root and hold the programs, the library, the desktop entry and the manual
# page; the fonts, the SVG icon engine and Qt's Japanese texts among its dependencies, all of
# them known to apt; programs that start from the unpacked package; and no error from lintian.
# No maintainer script runs ldconfig for the private library. Built with the distribution's
# hardening flags ("hardened"), the programs and the library are position-independent, bound
# at start (-z now) and call the fortified forms of the C library.
# Usage: package.sh BUILD_DIR LIBDIR [hardened]
set -eu
build=$1 libdir=$2 hardened=${3:-}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
  cat "$out/cpack.log"
  exit 1
fi
set -- "$out"/tebowin_*_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "expected one tebowin_VERSION_ARCH.deb, found: $*"; exit 1; }
deb=$1
dpkg-deb -c "$deb" >"$out/contents"
fail=0
for file in ./usr/bin/TEBOWIN ./usr/bin/tebo ./usr/libexec/tebowin/tebo-full \
    ./usr/$libdir/libTEBOUTIL.so.1.0.0 \
    ./usr/share/applications/tebowin.desktop ./usr/share/icons/hicolor/48x48/apps/tebowin.png \
    ./usr/share/man/man1/tebo.1.gz ./usr/share/metainfo/jp.tebo.tebowin.metainfo.xml; do
  grep -q " $file\$" "$out/contents" || { echo "not in the package: $file"; fail=1; }
done
if awk '$2 != "root/root"' "$out/contents" | grep .; then
  echo "files above do not belong to root"
  fail=1
fi
dpkg-deb -e "$deb" "$out/control"
if grep -l ldconfig "$out/control"/*; then
  echo "the maintainer scripts above run ldconfig"
  fail=1
fi
dpkg-deb -x "$deb" "$out/root"
if [ -n "$hardened" ]; then
  for file in usr/bin/TEBOWIN usr/bin/tebo "usr/$libdir/libTEBOUTIL.so.1.0.0"; do
    readelf -d "$out/root/$file" >"$out/dynamic"
    grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' "$out/dynamic" || { echo "$file: not bound at start"; fail=1; }
    readelf -h "$out/root/$file" | grep -q 'Type:.*DYN' || { echo "$file: not position-independent"; fail=1; }
    readelf --dyn-syms -W "$out/root/$file" | grep -q '__[a-z_]*_chk' ||
      { echo "$file: calls no fortified function"; fail=1; }
  done
fi
depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-ipafont-gothic fonts-ipafont-mincho libqt6svg6 qt6-translations-l10n \
    libqt6widgets6 libqt6multimedia6; do
  case ", $depends," in
    *", $package"[\ ,]*) ;;
    *) echo "the package does not depend on $package: $depends"; fail=1 ;;
  esac
done
# Unpacked, its programs start: the tool lists a new home, and TEBOWIN makes its settings file
# on another and is still running a second later. It gets a runtime directory of its own, so a
# TEBOWIN running elsewhere is not the one that answers, and a configuration directory of its
# own for the register it writes.
if [ "$(env -u LD_LIBRARY_PATH "$out/root/usr/bin/tebo" --home "$out/home" lists | wc -l)" -ne 20 ]; then
  echo "the packaged tebo does not list a new home"
  fail=1
fi
if ! env -u LD_LIBRARY_PATH "$out/root/usr/bin/tebo" postcard --help | grep -q 'postcard FILE'; then
  echo "the packaged tebo does not reach its helper's commands"
  fail=1
fi
mkdir -m 700 "$out/run"
env -u LD_LIBRARY_PATH XDG_RUNTIME_DIR="$out/run" XDG_CONFIG_HOME="$out/config" \
  QT_QPA_PLATFORM=offscreen "$out/root/usr/bin/TEBOWIN" --home "$out/win" /NoWave \
  >"$out/tebowin.log" 2>&1 &
pid=$!
tries=0
while [ ! -f "$out/win/TEBOWIN.INI" ] && kill -0 "$pid" 2>/dev/null && [ $tries -lt 100 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
sleep 1
if kill "$pid" 2>/dev/null; then
  wait "$pid" || true
  [ -f "$out/win/TEBOWIN.INI" ] || { echo "the packaged TEBOWIN made no TEBOWIN.INI"; fail=1; }
else
  echo "the packaged TEBOWIN ended at start:"
  cat "$out/tebowin.log"
  fail=1
fi
# What apt would do with it: every dependency is a package it knows.
if ! apt-get -s -q install "$deb" >"$out/apt" 2>&1; then
  cat "$out/apt"
  fail=1
fi
if ! lintian --fail-on error "$deb" >"$out/lintian" 2>&1; then
  cat "$out/lintian"
  fail=1
fi
echo "$(basename "$deb"): $(wc -c <"$deb") bytes, $(grep -vc '/$' "$out/contents") files"
grep -v 'root privileges' "$out/lintian" || true
exit $fail
