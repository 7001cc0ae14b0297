#!/usr/bin/env bash
# tamrod installed as a Linux program: cmake --install puts the binary in
# bin/, the demo files in share/tamrod/ and the man page in share/man/man1/;
# cpack builds a Debian package whose dependencies name the libraries the
# binary links (ncursesw, Hamlib where the build found it, and ALSA unless
# built without sound) in a description that fits 80 columns, or stops and
# names dpkg-dev where dpkg-shlibdeps is missing; the package unpacked into a
# temporary root runs `tamrod --version`.
# Usage: package_install.sh path/to/tamrod  (its build tree is packaged)
set -u

skip() {
  echo "SKIP: $1"
  exit 77
}
fail() {
  echo "FAIL: $1"
  exit 1
}
[ $# -ge 1 ] && [ -x "$1" ] || { echo "usage: $0 path/to/tamrod"; exit 2; }
for tool in cpack dpkg-deb dpkg-shlibdeps groff; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool not installed (dpkg-dev, groff-base)"
done
bin=$(realpath "$1")
build=$(dirname "$bin")
source_dir="$(dirname "$(realpath "$0")")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^project(tamrod VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# --- cmake --install ---------------------------------------------------------
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install failed"
}
[ -x "$work/prefix/bin/tamrod" ] || fail "no bin/tamrod"
for f in "$source_dir"/demo/*; do
  cmp -s "$f" "$work/prefix/share/tamrod/$(basename "$f")" || fail "share/tamrod/$(basename "$f") is not the demo's"
done
man="$work/prefix/share/man/man1/tamrod.1.gz"
[ -f "$man" ] || fail "no share/man/man1/tamrod.1.gz"
warnings=$(zcat "$man" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "the man page: $warnings"
page=$(zcat "$man" | groff -man -Tutf8 -P-cbou 2>/dev/null)
for section in NAME SYNOPSIS OPTIONS FILES KEYS PORTS "EXIT STATUS"; do
  grep -q "^$section" <<<"$page" || fail "the man page has no $section"
done
# Every file --help names is described among the man page's files.
files=$(sed -n '/^FILES/,/^[A-Z]/p' <<<"$page")
for f in $("$bin" --help </dev/null | sed -n '/^Files in the folder/,/^$/p' | grep -o '^  [A-Za-z][A-Za-z./]*'); do
  grep -qF "$f" <<<"$files" || fail "the man page's FILES lack $f, which --help names"
done

# --- the Debian package ------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack failed"
}
deb=$(ls "$work"/pkg/tamrod_"$version"_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no tamrod_${version}_*.deb in $(ls "$work/pkg")"
[ "$(dpkg-deb -f "$deb" Package)" = tamrod ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libncursesw6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# A build with rig control needs Hamlib's library.
if grep -q "^HAMLIB_FOUND:INTERNAL=1" "$build/CMakeCache.txt"; then
  grep -q "\blibhamlib" <<<"$depends" || fail "Depends lacks Hamlib: $depends"
fi
# The long description fits the 80 columns of a package list.
long=$(dpkg-deb -f "$deb" Description | awk 'length > 80')
[ -z "$long" ] || fail "description lines longer than 80 columns: $long"
if "$bin" --version | grep -q "built without sound"; then
  grep -q libasound <<<"$depends" && fail "a build without sound depends on ALSA: $depends"
else
  grep -q "\blibasound2\b" <<<"$depends" || fail "Depends lacks libasound2: $depends"
fi

# Where dpkg-shlibdeps is missing cpack stops and names dpkg-dev, rather
# than make a package that depends on nothing.
sed 's|^set(CPACK_TAMROD_DPKG_SHLIBDEPS .*|set(CPACK_TAMROD_DPKG_SHLIBDEPS "/nonexistent/dpkg-shlibdeps")|' \
  "$build/CPackConfig.cmake" >"$work/NoShlibdeps.cmake"
grep -q nonexistent "$work/NoShlibdeps.cmake" || fail "CPackConfig.cmake names no dpkg-shlibdeps"
cpack --config "$work/NoShlibdeps.cmake" -B "$work/pkg-without" >"$work/cpack-without.log" 2>&1 &&
  fail "cpack made a package without dpkg-shlibdeps: $(ls "$work/pkg-without")"
grep -q "sudo apt-get install dpkg-dev" "$work/cpack-without.log" || fail "cpack without dpkg-shlibdeps: $(cat "$work/cpack-without.log")"
ls "$work"/pkg-without/*.deb >/dev/null 2>&1 && fail "cpack without dpkg-shlibdeps left a package"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
for f in usr/bin/tamrod usr/share/tamrod/Texts.lst usr/share/tamrod/Stns.lst usr/share/man/man1/tamrod.1.gz; do
  [ -e "$work/root/$f" ] || fail "the package lacks /$f"
done
said=$("$work/root/usr/bin/tamrod" --version </dev/null) || fail "the packaged tamrod --version ended with $?"
[ "$(head -n 1 <<<"$said")" = "tamrod $version" ] || fail "the packaged tamrod --version said: $said"
echo "PASS: $(basename "$deb"), Depends: $depends"
