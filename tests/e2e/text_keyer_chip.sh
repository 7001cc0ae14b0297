#!/usr/bin/env bash
# The real tamrod sending through a WinKeyer-compatible keyer chip: Ports.ini
# maps COM2 to the test's emulated chip (winkeyer_emu, beside tamrod) on a
# pty, which keys what it is sent and logs its key and PTT lines. Checked:
# the port step names the chip with its version; F1 is keyed by the chip and
# decodes back to the message; F2 pressed during F1 follows in the same
# transmission; Esc cuts a long message short with Clear Buffer; a chip
# pulled out shows on the status line and is used again when it is back.
# Usage: text_keyer_chip.sh path/to/tamrod
set -u

e2e_name=chip
. "$(dirname "$(realpath "$0")")/lib/session.bash"
emu="$(dirname "$bin")/winkeyer_emu"
lines="$work/chip.lines"
. "$here/lib/keyers.bash"
if [ ! -x "$emu" ] || [ ! -x "$decode" ]; then
  echo "SKIP: winkeyer_emu or keying_decode not built"
  exit 77
fi
emu_pid=
# A chip plugged in starts a log of its own.
start_chip() {
  rm -f "$lines"
  "$emu" "$work/ttyWK" "$lines" "$work/chip.commands" &
  emu_pid=$!
  for i in $(seq 1 50); do [ -L "$work/ttyWK" ] && [ -f "$lines" ] && return 0; sleep 0.1; done
  fail "the emulated chip did not start"
}
stop_chip() { [ -n "$emu_pid" ] && kill "$emu_pid" && wait "$emu_pid" 2>/dev/null; emu_pid=; }
trap 'stop_chip; cleanup' EXIT
on_fail() { tail -n 30 "$work/chip.commands" 2>/dev/null | tr '\n' '|'; echo; }

keyer_messages
printf '# the keyer chip, by a name relative to the folder\r\nCOM2=winkeyer:ttyWK\r\n' >"$work/Ports.ini"
start_chip
start_with_keyer 1 "COM2 = keyer chip on ttyWK" "COM2 = keyer chip on ttyWK, version 23"

expect_keyed "CQ TEST RA3ABC" F1
expect_queued
expect_cut "CQ CQ CQ CQ TEST RA3ABC"
[ "$(tail -n 1 "$work/chip.commands")" = "clear" ] || fail "Esc did not clear the chip's buffer"

# Pulled out and plugged in again.
stop_chip
wait_for "COM2 keyer: unplugged"
start_chip
for i in $(seq 1 100); do screen | grep -q "keyer: unplugged" || break; sleep 0.1; done
screen | grep -q "keyer: unplugged" && fail "the chip plugged in again is still shown away"
expect_keyed "TU RA3ABC" F3
quit_tamrod
echo "PASS"
