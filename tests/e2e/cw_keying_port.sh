#!/usr/bin/env bash
# The real tamrod keys a transmitter through its keying port. No serial or
# parallel port is opened: Ports.ini maps COM1 and LPT1 to the pty of a tmux
# pane, and the test's modem-line shim (preloaded into tamrod) answers the
# modem and ppdev ioctls that a pty refuses, logging every change of the
# lines with its time. Checked from that log: PTT (RTS) goes on a lead time
# before the key (DTR), PARIS keys its dots, dashes and gaps in whole dot
# units of speed step 14, and both lines are down when the program is idle
# and when it ends. An ignored Ports.ini line is named on the setup screen.
# An adapter pulled out in the middle of a message does not stop the
# program, which goes on without the port. On LPT1, tamrod killed in the
# middle of a message leaves the control register at its idle pattern.
# Usage: cw_keying_port.sh path/to/tamrod  (libmodem_shim.so is looked for beside it)
set -u

e2e_name=keying
. "$(dirname "$(realpath "$0")")/lib/session.bash"
shim="$(dirname "$bin")/libmodem_shim.so"
[ -f "$shim" ] || skip "libmodem_shim.so not built"
log="$work/lines.log"
unplugged="$work/unplugged"
on_fail() { [ -s "$log" ] && tail -n 20 "$log"; }

cp "$here/../../demo/Stns.lst" "$work/"
printf 'F1:  PARIS\r\nF2:  TTTTTTTTTTTTTTTTTT\r\n' >"$work/Texts.lst"

# A pane whose pty stands for the serial or parallel device, and tamrod with
# the shim in the session "run".
start_tamrod() {
  tm new-session -d -s hold -x 80 -y 25 "sleep 300" || fail "tmux did not start"
  device=$(tm display-message -p -t hold '#{pane_tty}')
  [ -c "$device" ] || fail "no pty for the device ($device)"
  printf '# the keying lines\r\n%s=%s\r\nCOM2 /dev/ttyUSB0\r\n' "$1" "$device" >"$work/Ports.ini"
  rm -f "$work/exit"
  new_session run 80 25 \
    "cd '$work' && LD_PRELOAD='$shim' MODEM_SHIM_LOG='$log' MODEM_SHIM_UNPLUG='$unplugged' ASAN_OPTIONS=\"\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0\" LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
}
# The states of the lines one after the other, each with its length: I idle,
# P PTT with the key up, K key down; the first P in milliseconds, the others
# in dot units of 38 ms (speed step 14), rounded, so that a late wake-up of
# a loaded machine does not count. Serial: DTR is the key and
# RTS PTT; parallel: the control bytes over the upper bits 0xC0.
states() {
  awk '
    $2 == "lines" { s = ($3 == "DTR=1") ? "K" : ($4 == "RTS=1") ? "P" : "I" }
    $2 == "control" { s = ($3 == 197) ? "K" : ($3 == 205) ? "P" : ($3 == 200) ? "I" : "?" $3 }
    $2 != "lines" && $2 != "control" { next }
    s != last {
      if (last != "") {
        ms = ($1 - since) / 1e6
        if (last == "I") out = out "I "
        else if (last == "P" && !lead) {
          # The 40 ms lead time, allowing for a late wake-up on a busy machine.
          out = out ((ms >= 39 && ms < 50) ? "P40ms " : sprintf("P%.1fms ", ms))
          lead = 1
        }
        else out = out sprintf("%s%d ", last, ms / 38 + 0.5)
      }
      last = s; since = $1
    }
    END { print out last }' "$log"
}
# Until the log has not grown for a second (a message has been sent).
wait_quiet() {
  local i size last=-1
  for i in $(seq 1 200); do
    size=$(stat -c %s "$log" 2>/dev/null || echo 0)
    [ "$size" = "$last" ] && return 0
    last=$size
    sleep 1
  done
  fail "the keying lines did not settle"
}

# --- COM1 --------------------------------------------------------------------
start_tamrod COM1
wait_for "kB of free memory"
keys Space
setup_cw_station
keys Enter
wait_for "CW port :"
wait_for "COM1 $device"          # offered (Ports.ini is there), with its device
keys Home Enter                  # COM1
wait_for "Sent NR :"
screen | grep -qF "CW port :  COM1 $device" || fail "COM1 did not open (or its device is not shown)"
screen | grep -qF "Ports.ini line 3 ignored: NAME=DEVICE expected" || fail "the ignored line is not named"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "28 WpM"
[ "$(tail -n 1 "$log" | cut -d' ' -f2-)" = "lines DTR=0 RTS=0" ] || fail "the lines are not down after the setup"

# PARIS: P 1331, A 13, R 131, I 11, S 111, three units after each character.
: >"$log"
keys F1
wait_quiet
got=$(states)
want="I P40ms K1 P1 K3 P1 K3 P1 K1 P3 K1 P1 K3 P3 K1 P1 K3 P1 K1 P3 K1 P1 K1 P3 K1 P1 K1 P1 K1 P3 I"
[ "$got" = "$want" ] || fail "PARIS keyed as: $got"

# The adapter is pulled out while a message is sent: the program goes on,
# sends without the port and takes the next call; the port stays dropped.
: >"$log"
keys F2
sleep 0.5
touch "$unplugged"
wait_quiet
grep -q " eio$" "$log" || fail "the shim did not fail the port"
rm -f "$unplugged"
: >"$log"
type_text "ua3tys"
wait_for "UA3TYS"
keys F1
sleep 5                          # the rest of F2, then F1
[ ! -s "$log" ] && echo "COM1 dropped after the adapter was pulled out; the program went on"
[ -s "$log" ] && fail "the dropped port was written again"
quit_tamrod

# --- LPT1, killed in the middle of a message ----------------------------------
new_server
: >"$log"
rm -f "$work/"*.CBR "$work/"*.BAK "$work/Tamrod.ini"
start_tamrod LPT1
wait_for "kB of free memory"
keys Space
setup_cw_station
keys Enter
wait_for "CW port :"
keys Home Right Right Right Right Enter   # LPT1
wait_for "Sent NR :"
screen | grep -qF "CW port :  LPT1 $device" || fail "LPT1 did not open (or its device is not shown)"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "28 WpM"
keys F2
sleep 1
tamrod_pid=$(pgrep -P "$(tm display-message -p -t run '#{pane_pid}')" -x tamrod)
[ -n "$tamrod_pid" ] || fail "tamrod's process not found"
kill -TERM "$tamrod_pid"
for i in $(seq 1 50); do
  [ -s "$work/exit" ] && break
  sleep 0.1
done
[ "$(cat "$work/exit" 2>/dev/null)" = "143" ] || fail "tamrod did not end on SIGTERM ($(cat "$work/exit" 2>/dev/null))"
grep -q "control 197" "$log" || fail "LPT1 did not key"
[ "$(grep " control " "$log" | tail -n 1 | cut -d' ' -f2-)" = "control 200" ] ||
  fail "LPT1 left keyed: $(grep " control " "$log" | tail -n 1)"
echo "PARIS on COM1: $got"
echo "PASS"
