#!/usr/bin/env bash
# The sending mark and the keys carried out after a message, in the real
# tamrod in tmux: while F1 goes out ("CQ TEST RA3ABC RA3ABC TEST", 9 s at 28
# WpM) TX stands in the place of the sender's label, F2 pressed meanwhile is
# named as the key that follows (TX → F2), and Shift+Tab pressed during it
# waits behind F2 and switches to the VOLA style once the sending is over.
# Then Alt+X in a sequence of its own (kitty's CSI u) during F1 is named on
# the mark and asks to quit only when F1 has ended; "n" declines. Alt+X as
# most terminals send it, Esc and x in one write (the bytes of Esc and x
# typed quickly too), stops F1 at once and asks; "y" ends tamrod with exit
# code 0.
# Usage: cw_sending_mark.sh path/to/tamrod
set -u

e2e_name=mark
. "$(dirname "$(realpath "$0")")/lib/session.bash"
row() { screen | sed -n "${1}p"; }
# Columns 57-72 of row 22, counted in characters.
mark() {
  local LC_ALL=C.UTF-8 line
  line=$(row 22)
  printf '%s' "${line:56:16}"
}
asked() { screen | grep -qF "Do you really want to quit?"; }

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"

new_session run 80 25 \
  "cd '$work' && LANG=C.UTF-8 TERM=xterm-256color '$bin'; echo \$? > '$work/exit'; sleep 60" ||
  fail "tmux did not start"
wait_for "kB of free memory"
keys Space
setup_cw_station
keys Enter                       # OPERATING
wait_for "CW port :"
keys End Enter                   # NONE
wait_for "Sent NR :"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "FuncKeys sender:"

# --- F1, F2 queued behind it, Shift+Tab waiting for the end ------------------
keys F1
sleep 0.5
[ "$(mark)" = "TX              " ] || fail "no TX mark while F1 is sent: \"$(mark)\""
keys F2
wait_for "TX → F2"
keys BTab
[ "$(mark)" = "TX → F2         " ] || fail "the queued F2 is not the key shown next: \"$(mark)\""
row 25 | grep -qF "MIRO" || fail "Shift+Tab switched the style while F1 was sent"
# F2 follows F1; then Shift+Tab is the key that waits.
wait_for "TX → Shift+Tab"
wait_for "VOLA"
wait_for "FuncKeys sender:"

# --- Alt+X (CSI u) during F1 ------------------------------------------------------
keys F1
sleep 0.8
tm send-keys -t run -H 1b 5b 31 32 30 3b 33 75
wait_for "TX → Alt+X"
asked && fail "asked to quit while F1 was sent"
wait_for "Do you really want to quit?"
row 22 | grep -qF "FuncKeys sender:" || fail "the mark stayed after F1: $(row 22)"
row 21 | grep -qE "CW [0-9:]{8} +[0-9]{3}KO85" || fail "the x reached the entry line: $(row 21)"
keys n
wait_for "Alt+H = HELP"

# --- Esc and x in one write during F1: F1 stops, the question comes at once ----
keys F1
sleep 0.8
tm send-keys -t run -H 1b 78
for i in $(seq 1 10); do
  asked && break
  sleep 0.1
done
asked || fail "Esc and x during F1 did not stop F1 and ask at once"
row 21 | grep -qE "CW [0-9:]{8} +[0-9]{3}KO85" || fail "the x reached the entry line: $(row 21)"
keys y
for i in $(seq 1 100); do
  [ -s "$work/exit" ] && break
  sleep 0.1
done
[ "$(cat "$work/exit" 2>/dev/null)" = "0" ] || fail "exit code $(cat "$work/exit" 2>/dev/null)"
echo "PASS"
