#!/usr/bin/env bash
# The real tamrod following a real rigctld (Hamlib's dummy rig, model 1) on
# 127.0.0.1, through Rig.ini with the network model 2, while the rig is
# tuned from outside with rigctl: the setup shows the rig, and the line of
# Rig.ini it cannot use on the row below, the band and the shown frequency
# follow it, a contact logged on 14025 kHz carries 14025 and scores on
# 14 MHz, Alt+V and Alt+B tune the rig, a stopped rigctld (SIGSTOP) never
# slows the echo of typed keys and SIGCONT brings the frequency back, and a
# read-back at the next start and the rewrites of a delete and an undelete
# keep the frequency.
# Usage: rig_control.sh path/to/tamrod
set -u

e2e_name=rig
. "$(dirname "$(realpath "$0")")/lib/session.bash"
command -v rigctld >/dev/null 2>&1 && command -v rigctl >/dev/null 2>&1 ||
  skip "rigctld and rigctl not installed (libhamlib-utils)"

# rigctld on a free port: a port another program holds makes it end at once.
rigctld_pid=
port=
for try in $(seq 1 20); do
  candidate=$(random_server_port)
  rigctld -m 1 -T 127.0.0.1 -t "$candidate" >/dev/null 2>&1 &
  rigctld_pid=$!
  for i in $(seq 1 50); do
    kill -0 "$rigctld_pid" 2>/dev/null || break
    if rigctl -m 2 -r "127.0.0.1:$candidate" f >/dev/null 2>&1; then
      port=$candidate
      break 2
    fi
    sleep 0.1
  done
  kill "$rigctld_pid" 2>/dev/null
  wait "$rigctld_pid" 2>/dev/null
done
[ -n "$port" ] || fail "rigctld did not start on any port"
stop_rigctld() {
  kill -CONT "$rigctld_pid" 2>/dev/null
  kill "$rigctld_pid" 2>/dev/null
  wait "$rigctld_pid" 2>/dev/null
}
on_exit_rig() {
  stop_rigctld
  cleanup
}
trap on_exit_rig EXIT
rig() { rigctl -m 2 -r "127.0.0.1:$port" "$@"; }
rig_frequency() { rig f 2>/dev/null | head -n 1; }
# Up to 5 s until the rig is on $1 Hz (a band step tuned it).
wait_rig_frequency() {
  local i
  for i in $(seq 1 50); do
    [ "$(rig_frequency)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2 did not tune the rig to $1 Hz: $(rig_frequency)"
}

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"
# CW, OPERATING, 14 MHz, no keying port; the log's header completes the
# previous setup.
printf 'TEST\r\nRA3ABC\r\n4117011\r\n001KO85\r\nT1914040100\r\n' >"$work/Tamrod.ini"
printf '%s\r\n' "START-OF-LOG: 2.0" "CALLSIGN: RA3ABC" "SECTION (QTH-loc): KO85" "QTH: Moscow" "OP1: Ivan" \
  "ADDRESS: Lenina 1" >"$work/RA3ABC.CBR"
# A line that cannot be used is named below the rig's row; the rig is used.
printf '# the dummy rig behind rigctld\nMODEL=2\nDEVICE=127.0.0.1:%s\nSPEED=fast\n' "$port" >"$work/Rig.ini"
log_file="$work/RA3ABC.CBR"
rig F 14025000 || fail "rigctl cannot set the frequency"
rig M CW 500 || fail "rigctl cannot set the mode"

start_tamrod() {
  new_server
  rm -f "$work/exit"
  new_session run 80 25 \
    "cd '$work' && LANG=C.UTF-8 TERM=xterm-256color '$bin'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
  previous_setup_form
}
# The band label of the entry line and the frequency below it.
band_label() {
  local LC_ALL=C.UTF-8 line
  line=$(screen | sed -n 21p)
  echo "${line:3:3}"
}
frequency_edge() { screen | sed -n 22p; }
wait_band() {
  local i
  for i in $(seq 1 100); do
    [ "$(band_label)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the band is not '$1' but '$(band_label)'"
}

start_tamrod
screen | grep -qF "Rig     :  Hamlib NET rigctl, 127.0.0.1:$port  14025.0 kHz" || fail "the setup does not show the rig"
screen | grep -A1 -F "Rig     :" | tail -n 1 | grep -qF "      Rig.ini line 4 ignored: SPEED must be a baud rate" ||
  fail "the line of Rig.ini that cannot be used is not named below the rig"
keys y
wait_for "Alt+H = HELP"
wait_for "14025.0 kHz"
wait_band "14 "

# Tuned from outside: into 7 MHz, outside the bands, back to 14 MHz.
rig F 7012000
wait_for "7012.0 kHz"
wait_band "7  "
rig F 10110000
wait_for "10110.0 kHz outside"
[ "$(band_label)" = "7  " ] || fail "the band left 7 MHz for a frequency outside the bands"
rig F 14025000
wait_for "14025.0 kHz"
wait_band "14 "
# A rig in SSB during a CW run is pointed out.
rig M USB 2400
wait_for "rig in USB, not CW"
rig M CW 500
for i in $(seq 1 50); do
  screen | grep -qF "rig in USB" || break
  sleep 0.1
done
screen | grep -qF "rig in USB" && fail "the mode notice stayed after the rig went back to CW"

# A contact logged on 14025 kHz carries the frequency and scores on 14 MHz.
type_text "ua3abc"
keys Space
type_text "5ko86"
keys C-j
wait_logged 1
grep -a "^QSO:" "$log_file" | grep -qE "^QSO: 14025 CW .* UA3ABC +005KO86 +31  KO" ||
  fail "the contact's line: $(grep -a '^QSO:' "$log_file")"
screen | sed -n 7p | grep -qE "14 +1 +31 +120" || fail "the contact does not score on 14 MHz: $(screen | sed -n 7p)"

# Alt+V: to 7 MHz, where the rig was last; Alt+B back to 14025 kHz.
keys M-v
wait_band "7  "
wait_rig_frequency 7012000 Alt+V
wait_for "7012.0 kHz"
keys M-b
wait_band "14 "
wait_rig_frequency 14025000 Alt+B

# rigctld stopped: every key typed is echoed at once, and the line says the
# rig does not answer; continued, the frequency is back.
kill -STOP "$rigctld_pid"
slowest=0
for c in r k 3 a b c; do
  before=$(screen | sed -n 21p)
  start=$(date +%s%N)
  tm send-keys -t run -l "$c"
  for i in $(seq 1 200); do
    [ "$(screen | sed -n 21p)" != "$before" ] && break
    sleep 0.005
  done
  took=$((($(date +%s%N) - start) / 1000000))
  [ "$took" -gt "$slowest" ] && slowest=$took
  sleep 0.3
done
echo "slowest echo of a key with rigctld stopped: $slowest ms"
screen | sed -n 21p | grep -qF "RK3ABC" || fail "the keys typed with rigctld stopped: $(screen | sed -n 21p)"
# The rig's timeout is 1.5 s: a key loop that waited on the rig would take
# that long.
[ "$slowest" -lt 700 ] || fail "a key took $slowest ms to echo while rigctld was stopped"
wait_for "no rig answer"
[ "$(band_label)" = "14 " ] || fail "the band changed while the rig did not answer"
kill -CONT "$rigctld_pid"
for i in $(seq 1 200); do
  frequency_edge | grep -qF "14025.0 kHz" && break
  sleep 0.1
done
frequency_edge | grep -qF "14025.0 kHz" || fail "the frequency did not come back after SIGCONT: $(frequency_edge)"
keys Escape
quit_tamrod

# The next start reads the log back: the frequency stays, the contact is on
# 14 MHz; a delete and an undelete rewrite the log and keep it.
start_tamrod
keys y
wait_for "Alt+H = HELP"
grep -a "^QSO:" "$log_file" | grep -qE "^QSO: 14025 CW " || fail "the read-back lost the frequency: $(grep -a '^QSO:' "$log_file")"
grep -a "^QSO:" "$work/RA3ABC.BAK" | grep -qE "^QSO: 14025 CW " || fail "the backup lacks the frequency"
screen | sed -n 7p | grep -qE "14 +1 +31 +120" || fail "the read-back contact does not score on 14 MHz: $(screen | sed -n 7p)"
keys M-y
for i in $(seq 1 50); do
  [ "$(logged)" = "0" ] && break
  sleep 0.1
done
[ "$(logged)" = "0" ] || fail "Alt+Y did not delete the contact"
keys M-u
wait_logged 1
grep -a "^QSO:" "$log_file" | grep -qE "^QSO: 14025 CW .* UA3ABC " || fail "the rewrite lost the frequency: $(grep -a '^QSO:' "$log_file")"
quit_tamrod
echo "PASS"
