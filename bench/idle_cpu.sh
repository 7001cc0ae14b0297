#!/usr/bin/env bash
# Idle CPU of the real tamrod: runs it in a detached tmux session at 80 x 25,
# waits for the free-memory screen, and reads the CPU time the process spends
# over the next SECONDS (default 10) from /proc/PID/stat (utime + stime, in
# clock ticks) and /proc/PID/schedstat (nanoseconds on the CPU). With
# "main" as the third argument it goes on through the previous setup to the
# main screen in OPERATING mode, where the 40 ms clock tick keeps running.
# Usage: bench/idle_cpu.sh path/to/tamrod [SECONDS] [main]
set -eu

bin=$(realpath "${1:?usage: $0 path/to/tamrod [seconds]}")
seconds=${2:-10}
screen=${3:-memory}
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
work=$(mktemp -d)
sock="tamrod-idle-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

cp "$(dirname "$(realpath "$0")")/../demo/Texts.lst" "$work/"
tm new-session -d -s idle -x 80 -y 25 "cd '$work' && LANG=C.UTF-8 exec '$bin'"
for _ in $(seq 1 100); do
  tm capture-pane -p -t idle | grep -qF "kB of free memory" && break
  sleep 0.1
done
tm capture-pane -p -t idle | grep -qF "kB of free memory" || { echo "no free-memory screen"; exit 1; }
if [ "$screen" = main ]; then
  # Phone, OPERATING; the log's header completes the previous setup.
  printf 'TEST\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n' >"$work/Tamrod.ini"
  printf '%s\r\n' "START-OF-LOG: 2.0" "CALLSIGN: RA3ABC" "SECTION (QTH-loc): KO85" "QTH: Moscow" \
    "OP1: Ivan" "ADDRESS: Lenina 1" >"$work/RA3ABC.CBR"
  step() {
    tm send-keys -t idle "$1"
    for _ in $(seq 1 100); do
      tm capture-pane -p -t idle | grep -qF "$2" && return 0
      sleep 0.1
    done
    echo "no \"$2\" on the screen"
    exit 1
  }
  step Space "TEST"
  step C-j "for previous setup"
  step C-j "OK? (Y/N)"
  step y "Alt+H = HELP"
  sleep 1
fi
pid=$(tm display -p -t idle '#{pane_pid}')

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
runns() { awk '{print $1}' "/proc/$pid/schedstat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
n0=$(runns)
s0=$(date +%s%N)
sleep "$seconds"
t1=$(ticks)
n1=$(runns)
s1=$(date +%s%N)
tm send-keys -t idle M-x
[ "$screen" = main ] && tm send-keys -t idle y

awk -v t="$((t1 - t0))" -v hz="$hz" -v n="$((n1 - n0))" -v w="$((s1 - s0))" 'BEGIN {
  printf "idle CPU over %.1f s: %.3f%% of a core by /proc/PID/stat (%d ticks of 1/%d s), %.4f%% by schedstat (%.2f ms)\n",
         w / 1e9, 100 * t / hz / (w / 1e9), t, hz, 100 * n / w, n / 1e6
}'
