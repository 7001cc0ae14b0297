#!/usr/bin/env bash
# The real tamrod in tmux, a CW contest with serial numbers past 100: in the
# log editor an erased call deletes its contact (the exchanges never move up
# into the call) and Alt+U puts it back in its place; a time with a digit
# deleted is refused with its notice until it is mended; and a next caller
# typed while TU goes out after "+" becomes the next contact, the one closed
# being logged as it stood.
# Usage: log_edit_typing_ahead.sh path/to/tamrod
set -u

e2e_name=edit
. "$(dirname "$(realpath "$0")")/lib/session.bash"
log_file="$work/RA3ABC.CBR"
row() { screen | sed -n "${1}p"; }
qso() { grep -a "^QSO:" "$log_file" | sed -n "${1}p"; }

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"
# 14 MHz, CW, OPERATING, no keying port, a known speed calibration.
printf 'TEST\r\nRA3ABC\r\n4117011\r\n108KO85\r\nT1914040100\r\n' >"$work/Tamrod.ini"
printf '%s\r\n' "START-OF-LOG: 2.0" "CALLSIGN: RA3ABC" "SECTION (QTH-loc): KO85" "QTH: Moscow" "OP1: Ivan" \
  "ADDRESS: Lenina 1" \
  "QSO: 14000 CW 2026-12-22 1100 RA3ABC        105KO85    UA3AAA        001KO86   31  KO     111 km" \
  "QSO: 14000 CW 2026-12-22 1102 RA3ABC        106KO85    UA3BBB        002KO93   31         257 km" \
  "QSO: 14000 CW 2026-12-22 1104 RA3ABC        107KO85    UA3CCC        003LO02   31  LO     424 km" \
  >"$log_file"

new_session run 80 25 \
  "cd '$work' && LANG=C.UTF-8 TERM=xterm-256color '$bin'; echo \$? > '$work/exit'; sleep 60" ||
  fail "tmux did not start"
previous_setup
wait_for "108KO85"

# --- an erased call deletes the contact, whatever its serial -----------------
keys M-e Up DC DC DC DC DC DC Enter
for i in $(seq 1 50); do [ "$(logged)" = 2 ] && break; sleep 0.1; done
[ "$(logged)" = 2 ] || fail "the contact with the erased call was not deleted ($(logged) contacts)"
grep -a "^QSO:" "$log_file" | grep -q "106KO85 *00" && fail "an exchange moved into the call"
grep -aq " UA3BBB " "$log_file" && fail "UA3BBB is still in the log"
qso 2 | grep -q "107KO85    UA3CCC" || fail "the log after the delete: $(qso 2)"
wait_for "108KO85"

# --- Alt+U brings it back to its place ------------------------------------------
keys M-u
for i in $(seq 1 50); do [ "$(logged)" = 3 ] && break; sleep 0.1; done
qso 2 | grep -q "1102 RA3ABC        106KO85    UA3BBB        002KO93" || fail "UA3BBB not back in its place: $(qso 2)"

# --- a time the log cannot carry is refused until it is mended --------------------
cp "$log_file" "$work/before-edit"
keys M-e Up Left Left Left DC Enter
wait_for "TIME?"
row 19 | grep -qF "14  CW 1:02    UA3BBB" || fail "the cursor left the refused line: $(row 19)"
cmp -s "$log_file" "$work/before-edit" || fail "the refused line was written"
keys Down
sleep 0.3
row 19 | grep -qF "14  CW 1:02    UA3BBB" || fail "Down left the refused line"
type_text "5"
keys Enter
for i in $(seq 1 50); do qso 2 | grep -q " 1502 RA3ABC" && break; sleep 0.1; done
qso 2 | grep -q " 1502 RA3ABC        106KO85    UA3BBB" || fail "the mended time was not stored: $(qso 2)"
row 21 | grep -qF "TIME?" && fail "the notice stayed after the line was stored"

# --- typing the next caller while TU goes out ---------------------------------------
type_text "ua3ddd 5ko91+"
type_text "ua3eee"
wait_logged 4
qso 4 | grep -q "108KO85    UA3DDD        005KO91" || fail "the closed contact was not logged as it stood: $(qso 4)"
sleep 3
row 21 | grep -qE "UA3EEE +109KO85" || fail "the call typed during TU is not the next contact's: $(row 21)"
type_text " 6ko92+"
wait_logged 5
qso 5 | grep -q "109KO85    UA3EEE        006KO92" || fail "the next contact: $(qso 5)"

quit_tamrod
echo "PASS: an erased call deleted its contact at serial 106 and Alt+U put it back; a mangled time was refused" \
  "until mended; a call typed during TU became the next contact"
