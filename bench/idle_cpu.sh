#!/usr/bin/env bash
# Idle CPU of the real tamrod: runs it in a detached tmux session at 80 x 25,
# waits for the free-memory screen, and reads the CPU time the process spends
# over the next SECONDS (default 10) from /proc/PID/stat (utime + stime, in
# clock ticks) and /proc/PID/schedstat (nanoseconds on the CPU).
# Usage: bench/idle_cpu.sh path/to/tamrod [SECONDS]
set -eu

bin=$(realpath "${1:?usage: $0 path/to/tamrod [seconds]}")
seconds=${2:-10}
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
work=$(mktemp -d)
sock="tamrod-idle-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

tm new-session -d -s idle -x 80 -y 25 "cd '$work' && LANG=C.UTF-8 exec '$bin'"
for _ in $(seq 1 100); do
  tm capture-pane -p -t idle | grep -qF "kB of free memory" && break
  sleep 0.1
done
tm capture-pane -p -t idle | grep -qF "kB of free memory" || { echo "no free-memory screen"; exit 1; }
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

awk -v t="$((t1 - t0))" -v hz="$hz" -v n="$((n1 - n0))" -v w="$((s1 - s0))" 'BEGIN {
  printf "idle CPU over %.1f s: %.3f%% of a core by /proc/PID/stat (%d ticks of 1/%d s), %.4f%% by schedstat (%.2f ms)\n",
         w / 1e9, 100 * t / hz / (w / 1e9), t, hz, 100 * n / w, n / 1e6
}'
