#!/usr/bin/env bash
# The real tamrod sending through the real cwdaemon of Debian: Ports.ini
# maps COM3 to the daemon on 127.0.0.1, which keys the pty of a tmux pane
# through the test's modem-line shim (preloaded into the daemon), so its DTR
# and RTS changes are logged with their times. Checked: the port step names
# the daemon; F1 decodes back from the DTR edges; F2 pressed during F1
# follows in the same transmission (PTT never let go between them); Esc
# cuts a long message short; a daemon that stops shows on the status line
# and is used again when it runs again.
# Usage: text_keyer_daemon.sh path/to/tamrod
set -u

e2e_name=daemon
. "$(dirname "$(realpath "$0")")/lib/session.bash"
shim="$(dirname "$bin")/libmodem_shim.so"
lines="$work/daemon.lines"
. "$here/lib/keyers.bash"
cwdaemon=$(command -v cwdaemon || ls /usr/sbin/cwdaemon 2>/dev/null)
if [ -z "$cwdaemon" ] || [ ! -f "$shim" ] || [ ! -x "$decode" ]; then
  echo "SKIP: cwdaemon not installed, or the shim or keying_decode not built"
  exit 77
fi
port=$(random_server_port)
on_fail() { tail -n 5 "$work/daemon.out" 2>/dev/null; }
tm new-session -d -s hold -x 80 -y 25 "sleep 300" || fail "tmux did not start"
device=$(tm display-message -p -t hold '#{pane_tty}')
start_daemon() {
  tm new-session -d -s daemon "LD_PRELOAD='$shim' MODEM_SHIM_LOG='$lines' '$cwdaemon' -n -x n -d '${device#/dev/}' -p $port >>'$work/daemon.out' 2>&1" ||
    fail "the daemon did not start"
}
start_daemon

keyer_messages
printf 'COM3=cwdaemon:127.0.0.1:%s\r\n' "$port" >"$work/Ports.ini"
start_with_keyer 2 "COM3 = cwdaemon at 127.0.0.1:$port" "COM3 = cwdaemon at 127.0.0.1:$port"

expect_keyed "CQ TEST RA3ABC" F1
expect_queued
expect_cut "CQ CQ CQ CQ TEST RA3ABC"

# The daemon stops and runs again.
tm kill-session -t daemon
keys F3
wait_for "COM3 keyer: not running"
start_daemon
for i in $(seq 1 100); do screen | grep -q "keyer: not running" || break; sleep 0.1; done
screen | grep -q "keyer: not running" && fail "the daemon running again is still shown away"
expect_keyed "TU RA3ABC" F3
quit_tamrod
echo "PASS"
