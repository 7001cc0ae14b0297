#!/usr/bin/env bash
# Builds everything and runs the whole test suite: unit and scenario tests,
# the end-to-end tests of the real binary in tmux, the same tests again
# under AddressSanitizer and UBSan, and a short run of every fuzz target.
# Ends by listing the tests that could not run here (ctest's skipped).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
tamrod_need_packages "${TAMROD_BUILD_PACKAGES[@]}" "${TAMROD_TEST_PACKAGES[@]}"
tamrod_need_node
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$jobs"
(cd build/test && ctest --output-on-failure -j"$jobs" --output-junit "$PWD/junit.xml")

echo "== AddressSanitizer and UBSan"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTAMROD_SANITIZE=ON -DTAMROD_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs" --output-junit "$PWD/junit.xml")

echo "== fuzz targets (${FUZZ_SECONDS:=15} s each)"
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMROD_FUZZ=ON >/dev/null
cmake --build build/fuzz -j"$jobs"
for target in build/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  echo "-- $(basename "$target")"
  corpus="build/fuzz/corpus-$(basename "$target")"
  mkdir -p "$corpus"
  "$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$corpus" 2>&1 | tail -n 2
done
skipped=$(scripts/list_skipped.sh test=build/test/junit.xml asan=build/asan/junit.xml)
if [ -n "$skipped" ]; then
  echo "== skipped (could not run here, not passed):"
  echo "$skipped"
  echo "== all tests that ran passed"
else
  echo "== all tests passed, none skipped"
fi
