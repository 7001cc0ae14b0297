#!/usr/bin/env bash
# How true the real tamrod keys a transmitter, idle and with every core
# busy. tamrod runs in a detached tmux session at 80 x 25 with COM1 mapped
# (Ports.ini) to the pty of another pane; the test's modem-line shim,
# preloaded into it, answers the modem ioctls that a pty refuses and logs
# every change of DTR (key) and RTS (PTT) with its monotonic time. F1
# ("CQ TEST UA3XYZ", 40 ms PTT lead) is sent several times at speed steps 1,
# 14 and 25 (60, 28 and 6 WpM); keying_edge_report compares each line change
# with the same message on the virtual clock.
#
# Each run is made with realtime scheduling allowed (as the caller: root, or
# a user with an rtprio limit or CAP_SYS_NICE) and, when the caller is root,
# refused (setpriv drops CAP_SYS_NICE and CAP_IPC_LOCK, RLIMIT_RTPRIO 0: a
# plain user's lot); each without load and with one spinning process per
# core at normal priority, which the script starts and stops itself.
# Reported per run: messages and edges, the edge error p50/p99/max (us),
# the worst message-length error (%), the PTT lead (ms), the CPU of tamrod
# while sending (% of a core, all its threads, from /proc/PID/task/*/schedstat),
# the scheduling policy seen in the middle of a message (FIFO when realtime
# was granted) and afterwards, and the idle CPU on the main screen. A row
# "clock" gives what the machine itself allows: the real clock's strict
# sleeps alone (keying_edge_report --floor), one to each dot unit of step 14
# for FLOOR_S seconds, with the same rights and load.
#
# Usage: bench/keying_real.sh BUILD_DIR [ROUNDS]
#   BUILD_DIR holds tamrod, libmodem_shim.so and keying_edge_report (a build
#   with the tests and the benchmarks). Environment: STEPS (default
#   "1 14 25"), LOADS ("idle busy"), REALTIME ("allowed refused"), IDLE_S (5),
#   FLOOR_S (20; 0 leaves the clock row out),
#   KEYING_LATE_US (list every edge further off than this many us at the
#   end), KEEP_LOGS (a directory to keep the shim's logs in).
set -u

build=$(realpath "${1:?usage: $0 BUILD_DIR [ROUNDS]}")
rounds=${2:-1}
bin="$build/tamrod"
shim="$build/libmodem_shim.so"
report="$build/keying_edge_report"
for f in "$bin" "$shim" "$report"; do
  [ -e "$f" ] || { echo "missing $f (build with the tests and the benchmarks)"; exit 1; }
done
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
steps=${STEPS:-1 14 25}
loads=${LOADS:-idle busy}
realtime=${REALTIME:-allowed refused}
idle_s=${IDLE_S:-5}
floor_s=${FLOOR_S:-20}
refuse="setpriv --inh-caps=-all --bounding-set=-sys_nice,-ipc_lock prlimit --rtprio=0 --"
text="CQ TEST UA3XYZ"
ptt_ms=40

work=$(mktemp -d)
late_list="$work/late.txt"
sock="tamrod-keying-$$"
spinners=()
tm() { tmux -L "$sock" -f /dev/null "$@"; }
stop_load() {
  local p
  for p in "${spinners[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${spinners[@]}"; do wait "$p" 2>/dev/null; done
  spinners=()
}
trap 'stop_load; tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

start_load() {
  local i
  for i in $(seq 1 "$(nproc)"); do
    (while :; do :; done) &
    spinners+=($!)
  done
}

wait_screen() {
  local i
  for i in $(seq 1 150); do
    tm capture-pane -p -t run 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "no \"$1\" on the screen" >&2
  tm capture-pane -p -t run >&2
  return 1
}

# Nanoseconds on the CPU of every thread of the process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
policy() {
  case $(awk '{print $41}' /proc/"$1"/stat 2>/dev/null) in
    0) echo OTHER ;; 1) echo "FIFO/$(awk '{print $40}' /proc/"$1"/stat)" ;; 2) echo RR ;; *) echo "?" ;;
  esac
}

# run_one STEP COUNT REALTIME: prints the figures of one run.
run_one() {
  local step=$1 count=$2 rt=$3 dir="$work/run" log
  tm kill-server >/dev/null 2>&1
  rm -rf "$dir"
  mkdir -p "$dir"
  log="$dir/lines.log"
  printf 'F1:  %s\r\n' "$text" >"$dir/Texts.lst"
  printf 'TEST\r\nRA3ABC\r\n3111011\r\n001KO85\r\nT19%02d%03d100\r\n' "$step" "$ptt_ms" >"$dir/Tamrod.ini"
  printf '%s\r\n' "START-OF-LOG: 2.0" "CALLSIGN: RA3ABC" "SECTION (QTH-loc): KO85" "QTH: Moscow" \
    "OP1: Ivan" "ADDRESS: Lenina 1" >"$dir/RA3ABC.CBR"
  tm new-session -d -s hold -x 80 -y 25 "sleep 3600" || return 1
  local device
  device=$(tm display-message -p -t hold '#{pane_tty}')
  printf 'COM1=%s\r\n' "$device" >"$dir/Ports.ini"
  local prefix=""
  [ "$rt" = refused ] && prefix=$refuse
  tm new-session -d -s run -x 80 -y 25 \
    "cd '$dir' && exec $prefix env LD_PRELOAD='$shim' MODEM_SHIM_LOG='$log' LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$dir/stderr'" ||
    return 1
  wait_screen "kB of free memory" || return 1
  tm send-keys -t run Space && wait_screen "TEST" || return 1
  tm send-keys -t run C-j && wait_screen "for previous setup" || return 1
  tm send-keys -t run C-j && wait_screen "OK? (Y/N)" || return 1
  tm send-keys -t run y && wait_screen "Alt+H = HELP" || return 1
  sleep 1
  local pid seconds
  pid=$(tm display-message -p -t run '#{pane_pid}')
  seconds=$("$report" /dev/null "$text" "$step" "$ptt_ms" --length)
  : >"$log"
  local busy=0 wall=0 during="" i n0 n1 w0 w1
  for i in $(seq 1 "$count"); do
    n0=$(cpu_ns "$pid")
    w0=$(date +%s%N)
    tm send-keys -t run F1
    sleep "$(awk -v s="$seconds" 'BEGIN {print s / 2}')"
    during=$(policy "$pid")
    sleep "$(awk -v s="$seconds" 'BEGIN {print s / 2 + 0.3}')"
    n1=$(cpu_ns "$pid")
    w1=$(date +%s%N)
    busy=$((busy + n1 - n0))
    wall=$((wall + w1 - w0))
  done
  local after idle0 idle1 iw0 iw1
  after=$(policy "$pid")
  idle0=$(cpu_ns "$pid")
  iw0=$(date +%s%N)
  sleep "$idle_s"
  idle1=$(cpu_ns "$pid")
  iw1=$(date +%s%N)
  tm send-keys -t run M-x && wait_screen "Do you really want to quit?" && tm send-keys -t run y
  sleep 0.5
  tm kill-server >/dev/null 2>&1
  local figures
  figures=$("$report" "$log" "$text" "$step" "$ptt_ms" 2>"$work/late-one") || { echo "$figures"; return 1; }
  [ -s "$work/late-one" ] && sed "s/^/$load $rt step $step: /" "$work/late-one" >>"$late_list"
  [ -n "${KEEP_LOGS:-}" ] && cp "$log" "$KEEP_LOGS/lines-$load-$rt-$step-$(date +%s).log"
  awk -v f="$figures" -v busy="$busy" -v wall="$wall" -v idle="$((idle1 - idle0))" -v iwall="$((iw1 - iw0))" \
    -v during="$during" -v after="$after" 'BEGIN {
      n = split(f, kv, " ")
      for (i = 1; i <= n; i++) { split(kv[i], p, "="); v[p[1]] = p[2] }
      printf "%5d %6d %7.1f %7.1f %7.1f %9.4f %6.2f-%-6.2f %6.2f %7.3f  %-8s %-6s\n",
        v["messages"], v["edges"], v["p50_us"], v["p99_us"], v["max_us"], v["len_err_pct"],
        v["lead_ms_min"], v["lead_ms_max"], 100 * busy / wall, 100 * idle / iwall, during, after
    }'
}

echo "tamrod keying COM1 through a pty and the modem-line shim; $(nproc) cores; $(uname -r); as $(id -un)"
echo "round load  realtime step  msgs  edges p50(us) p99(us) max(us) len_err(%) lead(ms)      cpu(%) idle(%)  sending  after"
for round in $(seq 1 "$rounds"); do
  for load in $loads; do
    [ "$load" = busy ] && start_load
    for rt in $realtime; do
      if [ "$rt" = refused ] && [ "$(id -u)" != 0 ]; then continue; fi
      for step in $steps; do
        case $step in 1) count=6 ;; 25) count=1 ;; *) count=3 ;; esac
        line=$(run_one "$step" "$count" "$rt" 2>"$work/error") || line="failed: $line $(head -c 300 "$work/error")"
        printf '%5d %-5s %-8s %4d %s\n' "$round" "$load" "$rt" "$step" "$line"
      done
      if [ "$floor_s" != 0 ]; then
        prefix=""
        [ "$rt" = refused ] && prefix=$refuse
        line=$($prefix "$report" --floor "$floor_s" 14)
        awk -v f="$line" -v r="$round" -v l="$load" -v rt="$rt" 'BEGIN {
          n = split(f, kv, " ")
          for (i = 1; i <= n; i++) { split(kv[i], p, "="); v[p[1]] = p[2] }
          printf "%5d %-5s %-8s clock     - %6d %7.1f %7.1f %7.1f         -           -      -       -  %-8s\n",
            r, l, rt, v["edges"], v["p50_us"], v["p99_us"], v["max_us"], v["realtime"] ? "FIFO" : "OTHER"
        }'
      fi
    done
    stop_load
  done
done
if [ -s "$late_list" ]; then
  echo "edges more than ${KEYING_LATE_US} us off:"
  cat "$late_list"
fi
