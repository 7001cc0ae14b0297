#!/usr/bin/env bash
# The real tamrod in tmux logs contacts into its log file at once: after a
# SIGKILL the log holds every contact logged, and starting again on it,
# killed at random moments during the start-up read-back, never loses one.
# Usage: log_real_binary.sh path/to/tamrod
set -u

e2e_name=log
. "$(dirname "$(realpath "$0")")/lib/session.bash"
# Here a wait tells its caller, which names what is missing.
wait_for() {
  local i
  for i in $(seq 1 100); do
    tm capture-pane -p -t run 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
qso_lines() { grep -c "^QSO: " "$work/RA3ABC.CBR" 2>/dev/null || echo 0; }
wait_qsos() {
  local i
  for i in $(seq 1 100); do
    [ "$(qso_lines)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
start() {
  new_server
  rm -f "$work/pid"
  new_session run 80 25 \
    "cd '$work' && LANG=C.UTF-8 sh -c 'echo \$\$ > pid; exec \"\$0\"' '$bin'; sleep 60" || fail "tmux did not start"
  local i
  for i in $(seq 1 50); do
    [ -s "$work/pid" ] && return 0
    sleep 0.1
  done
  fail "no pid of tamrod"
}
kill_tamrod() {
  kill -KILL "$(cat "$work/pid")" 2>/dev/null
  sleep 0.2
}

# Phone, OPERATING, 7 MHz; the log's header completes the previous setup.
cp "$(dirname "$(realpath "$0")")/../../demo/Texts.lst" "$work/"
printf 'TEST\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n' >"$work/Tamrod.ini"
printf '%s\r\n' "START-OF-LOG: 2.0" "CALLSIGN: RA3ABC" "SECTION (QTH-loc): KO85" "QTH: Moscow" "OP1: Ivan" \
  "ADDRESS: Lenina 1" \
  "QSO:  7000 PH 2026-12-22 1100 RA3ABC        001KO85    UA3XYZ        001KO86   31  KO     111 km" \
  >"$work/RA3ABC.CBR"

# 1. Through the previous setup to the main screen, three contacts, SIGKILL.
# The memory screen, Ctrl+Enter in the title and in the call step, "y".
setup() {
  wait_for "kB of free memory" || fail "no free-memory screen"
  tm send-keys -t run Space
  wait_for "TEST" || fail "no title step"
  tm send-keys -t run C-j
  wait_for "for previous setup" || fail "no previous setup offered"
  tm send-keys -t run C-j
  wait_for "OK? (Y/N)" || fail "no final question"
  tm send-keys -t run y
}
start
setup
wait_for "Final score" || fail "no main screen"
n=1
for contact in "ua3aaa 5ko86+" "ua3bbb 6lo02+" "ua3ccc 7kn97+"; do
  tm send-keys -t run -l "$contact"
  n=$((n + 1))
  wait_qsos $n || fail "contact $n did not reach the log"
done
kill_tamrod
[ "$(qso_lines)" = 4 ] || fail "$(qso_lines) QSO lines after the kill, not 4"
for call in UA3XYZ UA3AAA UA3BBB UA3CCC; do
  grep -q "^QSO: .* $call " "$work/RA3ABC.CBR" || fail "$call is not in the log"
done
tail -c 2 "$work/RA3ABC.CBR" | od -An -c | grep -q '\\r  *\\n' || fail "the log does not end with a line end"

# 2. A long log (3,000 more contacts), so that the read-back takes a while.
for i in $(seq 1 3000); do
  printf 'QSO:  3500 PH 2026-12-22 1300 RA3ABC        %03dKO85    UB%04d        001KO86   31         111 km\r\n' \
    $((i + 4)) "$i"
done >>"$work/RA3ABC.CBR"
calls() { awk '/^QSO: /{print $8}' "$1" | sort; }
calls "$work/RA3ABC.CBR" >"$work/expected"
[ "$(wc -l <"$work/expected")" = 3004 ] || fail "the long log was not made"

# 3. Start again and kill at random moments of the start-up: the log under
# its name always holds every contact, and so does the backup.
for i in $(seq 1 12); do
  start
  setup
  sleep "0.$(printf '%03d' $((RANDOM % 300)))"
  kill_tamrod
  calls "$work/RA3ABC.CBR" | cmp -s - "$work/expected" || fail "contacts lost after a kill in the start-up (run $i)"
  head -c 19 "$work/RA3ABC.CBR" | grep -q "START-OF-LOG: 2.0" || fail "the log lost its header (run $i)"
done
calls "$work/RA3ABC.BAK" | cmp -s - "$work/expected" || fail "no complete backup"

# 4. A log removed from the folder while the program runs is written again
# from memory, header and all, before the next contact is appended.
start
setup
wait_for "Final score" || fail "no main screen after the read-back"
sleep 0.5
rm "$work/RA3ABC.CBR"
tm send-keys -t run -l "ua3ddd 8ko91+"
wait_qsos 3005 || fail "the removed log was not written again with every contact ($(qso_lines) QSO lines)"
head -c 19 "$work/RA3ABC.CBR" | grep -q "START-OF-LOG: 2.0" || fail "the log written again has no header"
grep -q "^QSO: .* UA3DDD " "$work/RA3ABC.CBR" || fail "the new contact is not in the log"
kill_tamrod
echo "PASS: contacts appended at once by the real binary; 12 kills during the start-up of a 3,004-contact log lost" \
  "nothing; a log removed while the program ran was written again with every contact"
