#!/usr/bin/env bash
# Crash safety of the log file on the real file backend: the log driver
# (log_crash_driver, built beside tamrod) logs contacts, rewrites the log
# after edits and starts up on it again, and is killed with SIGKILL at
# random moments. After every kill the log under its name must hold every
# contact whose append had been synced before the kill.
# Usage: log_crash.sh path/to/tamrod [kills]
set -u

[ $# -ge 1 ] || { echo "usage: $0 path/to/tamrod [kills]"; exit 2; }
driver="$(dirname "$(realpath "$1")")/log_crash_driver"
[ -x "$driver" ] || { echo "FAIL: $driver not built"; exit 1; }
kills=${2:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/log"
mkdir "$log"
journal="$work/journal"
: >"$journal"

deadline=$((SECONDS + 240))
for i in $(seq 1 "$kills"); do
  if [ $SECONDS -ge $deadline ]; then
    echo "FAIL: time is up after $((i - 1)) kills"
    exit 1
  fi
  "$driver" run "$log" >>"$journal" 2>"$work/stderr" &
  pid=$!
  # 5 to 300 ms: inside the start-up, an append or a rewrite.
  sleep "0.$(printf '%03d' $((RANDOM % 296 + 5)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
  if [ $status -ne 137 ]; then
    echo "FAIL: the driver ended by itself (status $status) before kill $i"
    cat "$work/stderr"
    exit 1
  fi
  if ! "$driver" check "$log" "$journal" >"$work/check" 2>&1; then
    echo "FAIL after kill $i:"
    cat "$work/check"
    ls -l "$log"
    exit 1
  fi
done
echo "PASS: $kills kills; $(cat "$work/check")"
