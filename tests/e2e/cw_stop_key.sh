#!/usr/bin/env bash
# Esc, the STOP key, in the real tamrod in tmux, with the sidetone recorded
# through ALSA's file plugin and decoded with the libcw decoder. Esc and R
# reach the program in ONE write (the bytes of Alt+R, which is also what tmux
# and SSH hand over for Esc and R typed quickly) while F1, the automatic CQ,
# the keyboard sender and F1 sent from the keyboard sender send: each stops
# at once, and the R is typed in the call field. Esc and w in one write
# (also Alt+W's bytes) stops F1 as well, and the fields are emptied as Alt+W
# empties them. Then the window is made smaller than 80 x 25: Esc pressed
# unseen still stops F1 (and a letter typed unseen is dropped), and the
# automatic CQ ends by itself after the call it is in.
# Usage: cw_stop_key.sh path/to/tamrod  (cw_wav_decode is looked for beside it)
set -u

e2e_name=stopkey
. "$(dirname "$(realpath "$0")")/lib/session.bash"
. "$here/lib/recording.bash"
on_fail() { [ -s "$work/decoded.txt" ] && cat "$work/decoded.txt"; }
row() { screen | sed -n "${1}p"; }

# Esc and r as one write to the terminal.
esc_r_at_once() { tm send-keys -t run -H 1b 72; }
# What was heard since the mark is the message cut off in its first word.
cut_short() {
  wait_sent
  local text
  text=$(heard)
  case "$text" in
    C | C? | "C "?) ;;
    *) fail "$1: heard \"$text\", not the first word's beginning" ;;
  esac
}
typed_r() { row 21 | grep -qE "CW [0-9:]{8} R " || fail "$1: the R is not in the call field: $(row 21)"; }

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"

start_recorded
wait_for "kB of free memory"
keys Space
setup_cw_station
keys Enter                       # OPERATING
wait_for "CW port :"
screen | grep -qF "No sound device" && fail "the sidetone found no sound device"
keys End Enter                   # NONE
wait_for "Sent NR :"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"

# --- F1 ("CQ TEST RA3ABC RA3ABC TEST", 9 s at 28 WpM) -------------------------
set_mark
keys F1
sleep 0.8
esc_r_at_once
cut_short "F1"
typed_r "F1"
keys M-w

# --- F1 with a call typed, Esc and w in one write -------------------------------
type_text "ua3abc"
set_mark
keys F1
sleep 0.8
tm send-keys -t run -H 1b 77
cut_short "F1, Esc and w"
row 21 | grep -qF "UA3ABC" && fail "Esc and w left the call: $(row 21)"
row 21 | grep -qE "CW [0-9:]{8} W" && fail "Esc and w typed a W: $(row 21)"

# --- the automatic CQ: no call follows -----------------------------------------
set_mark
keys F10
wait_for "AUTO"
sleep 0.6
esc_r_at_once
cut_short "the automatic CQ"
typed_r "the automatic CQ"
keys M-w

# --- the keyboard sender ------------------------------------------------------------
set_mark
keys M-k
wait_for "KeyBoard sender:"
type_text "e"
esc_r_at_once
wait_for "FuncKeys sender:"
heard_is "the keyboard sender" "E"
typed_r "the keyboard sender"
keys M-w

# --- F1 sent from the keyboard sender ------------------------------------------------
keys M-k
wait_for "KeyBoard sender:"
set_mark
keys F1
sleep 0.8
esc_r_at_once
wait_for "FuncKeys sender:"
cut_short "F1 from the keyboard sender"
typed_r "F1 from the keyboard sender"
keys M-w

# --- the window too small ------------------------------------------------------------
set_mark
keys F1
sleep 0.8
tm resize-window -t run -x 70 -y 20
wait_for "needs a terminal of at least 80 x 25"
keys Escape x
cut_short "Esc with the screen hidden"
tm resize-window -t run -x 80 -y 25
wait_for "Alt+H = HELP"
row 21 | grep -qE "CW [0-9:]{8} +[0-9]{3}KO85" || fail "a key typed unseen reached the entry line: $(row 21)"

set_mark
keys F10
wait_for "AUTO"
sleep 1
tm resize-window -t run -x 70 -y 20
wait_for "needs a terminal of at least 80 x 25"
heard_is "the automatic CQ with the screen hidden" "CQ TEST RA3ABC RA3ABC TEST"
tm resize-window -t run -x 80 -y 25
wait_for "Alt+H = HELP"

quit_tamrod
echo "PASS"
