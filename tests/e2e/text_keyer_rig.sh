#!/usr/bin/env bash
# The real tamrod sending through the rig's own keyer: Rig.ini names
# Hamlib's network rig on 127.0.0.1, where rigctld runs its dummy rig in its
# most verbose mode, and Ports.ini maps COM4 to the rig. Checked from
# rigctld's log: the port step names the rig's keyer; F1 goes to the rig as
# send_morse requests that spell the message, with the keyer speed set;
# Esc sends stop_morse and cuts the message; a rig that stops answering
# shows on the status line and is used again when it answers.
# Usage: text_keyer_rig.sh path/to/tamrod
set -u

e2e_name=rigkeyer
. "$(dirname "$(realpath "$0")")/lib/session.bash"
if ! command -v rigctld >/dev/null 2>&1; then
  echo "SKIP: rigctld not installed (libhamlib-utils)"
  exit 77
fi
log="$work/rigctld.log"
on_fail() { sent; }
port=$(random_server_port)
start_rigctld() {
  tm new-session -d -s rigctld "rigctld -m 1 -T 127.0.0.1 -t $port -vvvvv 2>>'$log' >/dev/null" ||
    fail "rigctld did not start"
  sleep 0.5
}
# The text of the send_morse requests rigctld logged, from line $1 on.
sent() { tail -n +"${1:-1}" "$log" | grep -a -o "rigctl(d): b 'currVFO' ' [^']*'" | sed "s/^[^']*'currVFO' ' //; s/'$//" | tr -d '\n'; }
log_lines() { wc -l <"$log"; }
start_rigctld
. "$here/lib/keyers.bash"

keyer_messages
printf 'COM4=rig\r\n' >"$work/Ports.ini"
printf 'MODEL=2\r\nDEVICE=127.0.0.1:%s\r\n' "$port" >"$work/Rig.ini"
start_with_keyer 3 "COM4 = the rig's keyer" "COM4 = the rig's keyer"

from=$(log_lines)
keys F1
for i in $(seq 1 100); do [ "$(sent "$from")" = "CQ TEST RA3ABC" ] && break; sleep 0.1; done
[ "$(sent "$from")" = "CQ TEST RA3ABC" ] || fail "the rig was sent \"$(sent "$from")\""
tail -n +"$from" "$log" | grep -a -q "KEYSPD' '28'" || fail "the keyer speed was not set"
sleep 6                           # the rig's keying of it, by the program's estimate

from=$(log_lines)
keys F9
sleep 1.5
keys Escape
sleep 1
got=$(sent "$from")
tail -n +"$from" "$log" | grep -a -q "stop_morse" || fail "Esc did not stop the rig's Morse"
[ -n "$got" ] && [ ${#got} -lt 10 ] || fail "Esc did not cut the message: \"$got\""

tm kill-session -t rigctld
wait_for "COM4 keyer: no answer"
start_rigctld
for i in $(seq 1 150); do screen | grep -q "keyer: no answer" || break; sleep 0.1; done
screen | grep -q "keyer: no answer" && fail "the rig answering again is still shown away"
from=$(log_lines)
keys F3
for i in $(seq 1 100); do [ "$(sent "$from")" = "TU RA3ABC" ] && break; sleep 0.1; done
[ "$(sent "$from")" = "TU RA3ABC" ] || fail "the rig back was sent \"$(sent "$from")\""
sleep 4
quit_tamrod
echo "PASS"
