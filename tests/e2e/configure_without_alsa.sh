#!/usr/bin/env bash
# A build that cannot sound says so: configuring where ALSA's development
# files are missing stops with the package to install and the option for a
# build without sound; with that option (-DTAMROD_SOUND=OFF) it goes on.
# pkg-config is shown a folder that holds the other libraries' .pc files but
# not ALSA's. Without Hamlib's files the build goes on without rig control,
# and says so. The sources that differ in such builds compile without a
# warning. The binary of such a build is checked by the unit tests (the
# start-up note, --version).
# Usage: configure_without_alsa.sh path/to/tamrod  (only its source tree is used)
set -u

skip() {
  echo "SKIP: $1"
  exit 77
}
fail() {
  echo "FAIL: $1"
  exit 1
}
for tool in pkg-config make; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool not installed"
done
source_dir="$(dirname "$(realpath "$0")")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/pc"
# The modules the build uses, and those they require (Hamlib's libusb).
for module in ncursesw hamlib $(pkg-config --print-requires-private hamlib 2>/dev/null | cut -d' ' -f1); do
  path=$(pkg-config --path "$module" 2>/dev/null) && cp "$path" "$work/pc/"
done
[ -f "$work/pc/ncursesw.pc" ] || skip "ncursesw.pc not found"
configure() { PKG_CONFIG_LIBDIR="$work/pc" cmake -S "$source_dir" -B "$work/$1" -DTAMROD_TESTS=OFF -DTAMROD_BENCH=OFF "${@:2}" >"$work/$1.log" 2>&1; }

configure plain && fail "configured without ALSA's development files: $(tail -n 5 "$work/plain.log")"
grep -q "sudo apt-get install libasound2-dev" "$work/plain.log" || fail "no package named: $(cat "$work/plain.log")"
grep -q -- "-DTAMROD_SOUND=OFF" "$work/plain.log" || fail "no option named: $(cat "$work/plain.log")"

configure silent -DTAMROD_SOUND=OFF -G "Unix Makefiles" -DCMAKE_CXX_FLAGS=-Werror ||
  fail "a build without sound did not configure: $(tail -n 20 "$work/silent.log")"
grep -q "^TAMROD_SOUND:BOOL=OFF" "$work/silent/CMakeCache.txt" || fail "TAMROD_SOUND not OFF in the cache"
# The sources that differ without sound (or without Hamlib) compile without a
# warning there too.
objects() { make -C "$work/$1" "${@:2}" >"$work/$1.make.log" 2>&1 || fail "$1: $(grep -A3 -m1 'warning\|error' "$work/$1.make.log")"; }
objects silent src/platform/real/microphone.o src/platform/real/speaker.o
if [ -f "$work/pc/hamlib.pc" ]; then
  grep -q "libhamlib-dev" "$work/silent.log" && fail "a build with Hamlib warned of its absence: $(cat "$work/silent.log")"
  # Without Hamlib's files the build goes on without rig control, and says so.
  rm "$work/pc/hamlib.pc"
  configure norig -DTAMROD_SOUND=OFF -G "Unix Makefiles" -DCMAKE_CXX_FLAGS=-Werror ||
    fail "a build without Hamlib did not configure: $(tail -n 20 "$work/norig.log")"
  grep -q "sudo apt-get install libhamlib-dev" "$work/norig.log" || fail "no word of the missing Hamlib: $(cat "$work/norig.log")"
  objects norig src/platform/real/hamlib_rig.o
fi
echo "PASS"
