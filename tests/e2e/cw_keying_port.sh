#!/usr/bin/env bash
# The real tamrod keys a transmitter through its keying port. No serial or
# parallel port is opened: Ports.ini maps COM1 and LPT1 to the pty of a tmux
# pane (COM1 by a stable name, as /dev/serial/by-id/ gives a USB adapter),
# and the test's modem-line shim (preloaded into tamrod) answers the modem
# and ppdev ioctls that a pty refuses, logging every change of the lines
# with its time. Checked from that log: PTT (RTS) goes on a lead time before
# the key (DTR), PARIS keys its dots, dashes and gaps in whole dot units of
# speed step 14, and both lines are down when the program is idle and when
# it ends. An ignored Ports.ini line is named on the setup screen. While it
# sends, tamrod runs with realtime scheduling (the test runs as root), and
# with normal scheduling again afterwards. An adapter pulled out in the
# middle of a message (the pane's pty goes away) does not stop the program:
# the status line says the port is lost, and the next message, once the
# adapter is back (a new pty behind the same name), opens it again and says
# so. On LPT1, tamrod killed in the middle of a message leaves the control
# register at its idle pattern. Refused realtime scheduling (no
# CAP_SYS_NICE, RLIMIT_RTPRIO 0) keys the same PARIS, without a word.
# Usage: cw_keying_port.sh path/to/tamrod  (libmodem_shim.so is looked for beside it)
set -u

e2e_name=keying
. "$(dirname "$(realpath "$0")")/lib/session.bash"
shim="$(dirname "$bin")/libmodem_shim.so"
[ -f "$shim" ] || skip "libmodem_shim.so not built"
log="$work/lines.log"
on_fail() { [ -s "$log" ] && tail -n 20 "$log"; ls -l "$(dirname "$by_id")" 2>/dev/null; }

cp "$here/../../demo/Stns.lst" "$work/"
printf 'F1:  PARIS\r\nF2:  TTTTTTTTTTTTTTTTTT\r\n' >"$work/Texts.lst"

# A pane (session $1) whose pty stands for the serial or parallel device,
# reached through the stable name $by_id.
by_id="$work/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
plug() {
  tm new-session -d -s "$1" -x 80 -y 25 "sleep 300" || fail "tmux did not start"
  device=$(tm display-message -p -t "$1" '#{pane_tty}')
  [ -c "$device" ] || fail "no pty for the device ($device)"
  mkdir -p "$(dirname "$by_id")"
  ln -sfn "$device" "$by_id"
}
# tamrod with the shim in the session "run", port $1 on the device pane;
# $2 a command that tamrod is run under.
start_tamrod() {
  plug hold
  printf '# the keying lines\r\n%s=%s\r\nCOM2 /dev/ttyUSB0\r\n' "$1" "$by_id" >"$work/Ports.ini"
  rm -f "$work/exit"
  new_session run 80 25 \
    "cd '$work' && ${2:-} env LD_PRELOAD='$shim' MODEM_SHIM_LOG='$log' ASAN_OPTIONS=\"\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0\" LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
}
tamrod_pid() { pgrep -P "$(tm display-message -p -t run '#{pane_pid}')" -x tamrod; }
# The scheduling policy of tamrod's main thread: 0 normal, 1 SCHED_FIFO.
policy() { awk '{print $41}' "/proc/$(tamrod_pid)/stat"; }
status_line() { screen | sed -n 21p | sed 's/.*│//'; }
# F1 (PARIS) sent: the lines it keyed in $got, the scheduling policy seen
# while it was sent in $sending_policy.
send_paris() {
  : >"$log"
  keys F1
  sleep 0.5
  sending_policy=$(policy)
  wait_quiet
  got=$(states)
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
# The device as the port step shows it: the long by-id name's end.
shown=${by_id: -30}
wait_for "$shown"                # offered (Ports.ini is there), with its device
keys Home Enter                  # COM1
wait_for "Sent NR :"
screen | grep -F "CW port :  COM1 " | grep -qF "$shown" || fail "COM1 did not open (or its device is not shown)"
screen | grep -qF "Ports.ini line 3 ignored: NAME=DEVICE expected" || fail "the ignored line is not named"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "28 WpM"
[ "$(tail -n 1 "$log" | cut -d' ' -f2-)" = "lines DTR=0 RTS=0" ] || fail "the lines are not down after the setup"

# PARIS: P 1331, A 13, R 131, I 11, S 111, three units after each character.
paris="P40ms K1 P1 K3 P1 K3 P1 K1 P3 K1 P1 K3 P3 K1 P1 K3 P1 K1 P3 K1 P1 K1 P3 K1 P1 K1 P1 K1 P3 I"
[ "$(policy)" = 0 ] || fail "realtime scheduling before sending"
send_paris
[ "$got" = "$paris" ] || fail "PARIS keyed as: $got"
[ "$sending_policy" = 1 ] || fail "no realtime scheduling while sending (policy $sending_policy)"
[ "$(policy)" = 0 ] || fail "realtime scheduling kept after sending"

# The adapter is pulled out while a message is sent (its pty goes away): the
# program goes on, says so and takes the next call.
: >"$log"
keys F2
sleep 0.5
tm kill-session -t hold
wait_quiet
grep -q " eio$" "$log" || fail "the shim did not fail the port"
status_line | grep -q "COM1 lost: keying off" || fail "no notice of the lost port: $(status_line)"
sleep 3                          # the rest of F2, keyed on no port
type_text "ua3tys"
wait_for "UA3TYS"
# Plugged back in, it is another device behind the same name; the next
# message opens it and is keyed on it whole.
plug hold2
: >"$log"
keys F1
wait_quiet
grep -q " open $by_id " "$log" || fail "the port was not opened again"
grep -q " lines " "$log" || fail "the port opened again was not keyed"
got=$(states)
# Opened with both lines down at once, then the whole message.
[ "$got" = "I $paris" ] || fail "PARIS after the adapter came back keyed as: $got"
status_line | grep -q "COM1 back: keying on" || fail "no notice of the port back: $(status_line)"
keys F1
wait_quiet
[ -z "$(status_line | tr -d ' ')" ] || fail "the notice stayed after the next message: $(status_line)"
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
screen | grep -F "CW port :  LPT1 " | grep -qF "$shown" || fail "LPT1 did not open (or its device is not shown)"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "28 WpM"
keys F2
sleep 1
pid=$(tamrod_pid)
[ -n "$pid" ] || fail "tamrod's process not found"
kill -TERM "$pid"
for i in $(seq 1 50); do
  [ -s "$work/exit" ] && break
  sleep 0.1
done
[ "$(cat "$work/exit" 2>/dev/null)" = "143" ] || fail "tamrod did not end on SIGTERM ($(cat "$work/exit" 2>/dev/null))"
grep -q "control 197" "$log" || fail "LPT1 did not key"
[ "$(grep " control " "$log" | tail -n 1 | cut -d' ' -f2-)" = "control 200" ] ||
  fail "LPT1 left keyed: $(grep " control " "$log" | tail -n 1)"

# --- COM1 with realtime scheduling refused --------------------------------------
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && command -v prlimit >/dev/null; then
  new_server
  : >"$log"
  rm -f "$work/"*.CBR "$work/"*.BAK "$work/Tamrod.ini"
  start_tamrod COM1 "setpriv --inh-caps=-all --bounding-set=-sys_nice,-ipc_lock prlimit --rtprio=0 --"
  wait_for "kB of free memory"
  keys Space
  setup_cw_station
  keys Enter
  wait_for "CW port :"
  keys Home Enter
  wait_for "Sent NR :"
  keys Enter
  wait_for "OK? (Y/N)"
  keys y
  wait_for "28 WpM"
  before=$(screen)
  send_paris
  [ "$got" = "$paris" ] || fail "PARIS without realtime scheduling keyed as: $got"
  [ "$sending_policy" = 0 ] || fail "realtime scheduling granted against the limits (policy $sending_policy)"
  [ -z "$(status_line | tr -d ' ')" ] && [ "$(screen | sed -n 22,25p)" = "$(echo "$before" | sed -n 22,25p)" ] ||
    fail "the refusal showed on the screen"
  quit_tamrod
  echo "realtime refused: the same PARIS"
else
  echo "realtime refusal not tried (needs root, setpriv and prlimit)"
fi

echo "PARIS on COM1: $got"
echo "PASS"
