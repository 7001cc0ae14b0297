#!/usr/bin/env bash
# The real tamrod in tmux: through the previous setup to the main screen,
# a partly typed callsign shows its matches in the partial-call panel, Tab
# completes the one match, the entry line is drawn in its colours, and the
# keypad is in application mode while the program runs, also with TERM=linux,
# whose description has no keypad string.
# Usage: main_screen_entry.sh path/to/tamrod
set -u

e2e_name=entry
. "$(dirname "$(realpath "$0")")/lib/session.bash"

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"
# Phone, OPERATING, 14 MHz; the log's header completes the previous setup.
printf 'TEST\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n' >"$work/Tamrod.ini"
printf '%s\r\n' "START-OF-LOG: 2.0" "CALLSIGN: RA3ABC" "SECTION (QTH-loc): KO85" "QTH: Moscow" "OP1: Ivan" \
  "ADDRESS: Lenina 1" >"$work/RA3ABC.CBR"

# start_to_main_screen TERM: through the previous setup. The keypad is then
# in application mode, so that tmux sends its Enter as ESC O M (Enter) and
# not as LF (Ctrl+Enter, which logs without sending).
start_to_main_screen() {
  rm -f "$work/exit"
  new_session run 80 25 \
    "cd '$work' && LANG=C.UTF-8 TERM=$1 '$bin'; echo \$? > '$work/exit'; sleep 60" || fail "tmux did not start"
  wait_for "kB of free memory" || fail "no free-memory screen"
  tm send-keys -t run Space
  wait_for "TEST" || fail "no title step"
  tm send-keys -t run C-j
  wait_for "for previous setup" || fail "no previous setup offered"
  tm send-keys -t run C-j
  wait_for "OK? (Y/N)" || fail "no final question"
  tm send-keys -t run y
  wait_for "Alt+H = HELP" || fail "no main screen"
  [ "$(tm display -p -t run '#{keypad_flag}')" = "1" ] || fail "keypad not in application mode (TERM=$1)"
}
# Alt+X opens the quit question; "y" ends the program with exit code 0, and
# the keypad mode and the alternate screen are left.
quit_and_check() {
  tm send-keys -t run M-x
  sleep 0.5
  tm send-keys -t run y
  for i in $(seq 1 50); do
    [ -s "$work/exit" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/exit" 2>/dev/null)" = "0" ] || fail "exit code $(cat "$work/exit" 2>/dev/null)"
  [ "$(tm display -p -t run '#{keypad_flag}#{alternate_on}')" = "00" ] || fail "keypad mode or alternate screen left on"
}

start_to_main_screen xterm-256color

# "UA3" matches six stations of the list; "UA3T" two; "UA3TY" one.
tm send-keys -t run U A 3
wait_for "UA3TOA" || fail "partial-call panel does not show UA3TOA"
for call in UA3TYS UA3FQR UA3JGQ UA3NC UA3ABC/P; do
  screen | grep -qF "$call" || fail "partial-call panel lacks $call"
done
tm send-keys -t run T Y
sleep 0.5
screen | grep -qF "UA3TOA" && fail "UA3TOA still shown after UA3TY"
tm send-keys -t run Tab
sleep 0.5
row21=$(screen | sed -n 21p)
echo "$row21" | grep -qF "UA3TYS" || fail "Tab did not complete the call: $row21"

# Colours: the entry line is blue on light grey (inverse video).
row21c=$(tm capture-pane -p -e -t run | sed -n 21p)
echo "$row21c" | grep -qE $'\e\\[(0;)?34;47m|\e\\[34m\e\\[47m|\e\\[47m\e\\[34m|\e\\[34;47m' ||
  echo "$row21c" | grep -qE '34.*47|47.*34' || fail "entry line not drawn blue on light grey: $row21c"

quit_and_check

new_server
start_to_main_screen linux
quit_and_check
echo "PASS"
