#!/usr/bin/env bash
# The real tamrod in tmux, as an operator in a live CW contest: the whole
# setup with the keying port NONE and the speed check, the speed stepped
# with Alt+F10 and Alt+F9, a run contact in the MIRO style (F1 with the
# call typed while it is sent, Ins queued behind it, the exchange and "+"),
# Shift+Tab to the VOLA style with a run contact on two Enters and a search
# and pounce contact whose first Enter does not log, the automatic CQ
# stopped by a typed letter (the F10 cap keeps its edges), and the keyboard
# sender. The QSO lines of the log are compared with a golden file, the date
# and time masked.
# Usage: cw_operating.sh path/to/tamrod  (TAMROD_UPDATE_GOLDEN=1 rewrites the golden file)
set -u

e2e_name=cw
. "$(dirname "$(realpath "$0")")/lib/session.bash"
log_file="$work/RA3ABC.CBR"
row() { screen | sed -n "${1}p"; }

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"

new_session run 80 25 \
  "cd '$work' && LANG=C.UTF-8 TERM=xterm-256color '$bin'; echo \$? > '$work/exit'; sleep 60" ||
  fail "tmux did not start"
wait_for "kB of free memory"
keys Space

# --- the setup: CW, OPERATING, keying port NONE --------------------------
setup_cw_station
keys Enter                       # OPERATING, as offered
wait_for "CW port :"
wait_for "NONE  nothing is keyed" # a first start without Ports.ini offers NONE
keys End Enter                   # NONE
wait_for "Sent NR :"             # after the three-second speed check
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
wait_for "FuncKeys sender:"
row 25 | grep -qF "MIRO" || fail "the MIRO style is not shown"

# --- speed: Alt+F10 faster to 60 WpM, Alt+F9 one slower and back ---------
for i in $(seq 1 13); do keys M-F10; done
wait_for "60 WpM"
keys M-F9
wait_for "56 WpM"
keys M-F10
wait_for "60 WpM"

# --- MIRO, running: F1, the call typed while it goes out, Ins queued ------
keys F1
sleep 0.5
type_text "ua3tys"
keys IC
row 21 | grep -qF "UA3TYS" || fail "the call typed during F1 is not in the call field"
sleep 8                          # CQ, then the queued call and exchange
type_text "5ko91"
keys +
wait_logged 1

# --- VOLA, running: Enter calls CQ, Enter sends call and exchange, Enter TU
keys BTab
wait_for "VOLA"
wait_for "ENTER"
row 24 | grep -qF "  CQ  " || fail "VOLA does not show the CQ mode"
keys Enter
sleep 5                          # CQ
type_text "rk3awl"
keys Enter
sleep 6                          # call and exchange; then the cursor is in the exchange field
type_text "12ko85"
keys Enter
wait_logged 2

# --- VOLA, search and pounce: the first Enter sends the own call only ----
keys M-c
wait_for "Search"
type_text "ua9xyz"
keys Space
type_text "1234mo06"
keys Enter
sleep 3
[ "$(logged)" -eq 2 ] || fail "the first Enter in search and pounce logged the contact"
keys Enter
wait_logged 3

# --- the automatic CQ, stopped by the first letter of a call -------------
sleep 1
keys F10
wait_for "AUTO"
sleep 1
type_text "r"
sleep 1
row 21 | grep -qF " R " || row 21 | grep -qE "R +[0-9]{3}" || fail "the typed letter did not start the call"
row 24 | grep -qF "│AUTO│" || fail "the F10 cap lost an edge to the AUTO mark"
keys M-w                         # the entry cleared again

# --- the keyboard sender ----------------------------------------------------
keys M-k
wait_for "KeyBoard sender:"
type_text "tu"
keys Space Enter
sleep 3
keys Escape
wait_for "FuncKeys sender:"
row 21 | grep -qF "TU" && fail "the keyboard sender typed into the entry line"

# --- quit and the log --------------------------------------------------------
quit_tamrod
grep -a -q "^END-OF-LOG:" "$log_file" || fail "the log is not closed"

# Date and time come from the clock: masked.
grep -a "^QSO:" "$log_file" | sed -E 's/^(QSO: +[0-9]+ CW) [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{4}/\1 YYYY-MM-DD HHMM/' \
  >"$work/qsos.txt"
if [ "${TAMROD_UPDATE_GOLDEN:-}" = 1 ]; then
  cp "$work/qsos.txt" "$golden/cw_operating_qsos.txt"
else
  cmp -s "$work/qsos.txt" "$golden/cw_operating_qsos.txt" || {
    diff <(cat -A "$golden/cw_operating_qsos.txt") <(cat -A "$work/qsos.txt")
    fail "the QSO lines differ from cw_operating_qsos.txt"
  }
fi
echo "PASS"
