#!/usr/bin/env bash
# Builds tamrod and starts it in a ready demo folder (demo-run/, a copy of
# demo/ that the run may write its settings and logs into).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
tamrod_need_packages "${TAMROD_BUILD_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMROD_TESTS=OFF -DTAMROD_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target tamrod
mkdir -p demo-run
for f in demo/*; do
  [ -e "demo-run/$(basename "$f")" ] || cp "$f" demo-run/
done
cd demo-run
exec ../build/release/tamrod
