#!/usr/bin/env bash
# A CW contest worked in the real tamrod, with what goes on the air heard
# back: ALSA's file plugin records the sidetone, and each situation's part of
# the recording is decoded with the libcw-based decoder. The demo messages,
# the keying port NONE, 44 WpM. MIRO running with a call typed and F2 queued
# during F1, Esc during F1, MIRO search and pounce with F4, F2 and "-",
# Shift+Tab to VOLA with a search and pounce contact on two Enters (the first
# does not log) and a run contact on three, a duplicate answered on Enter,
# the automatic CQ with "*" pressed in a call and a letter that starts the
# next call, the keyboard sender alone and closing a contact with "+", and
# Alt+F9 and Alt+F10 heard in the dot length. The log's contacts are checked.
# Usage: cw_operating_heard.sh path/to/tamrod  (cw_wav_decode is looked for beside it)
set -u

e2e_name=heard
. "$(dirname "$(realpath "$0")")/lib/session.bash"
. "$here/lib/recording.bash"
log_file="$work/RA3ABC.CBR"
on_fail() { [ -s "$work/decoded.txt" ] && cat "$work/decoded.txt"; }
row() { screen | sed -n "${1}p"; }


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
keys M-s Delete Delete 4 4 Enter
wait_for "44 WpM"

# --- MIRO, running: the call typed during F1, F2 queued behind it ----------
set_mark
keys F1
sleep 0.5
type_text "ua3tys"
keys F2
heard_is "F1 with F2 queued" "CQ TEST RA3ABC RA3ABC TEST UA3TYS TT1 KO85"
keys Space
type_text "5ko91"
set_mark
keys +
heard_is "+" "TU RA3ABC"
[ "$(logged)" = 1 ] || fail "\"+\" did not log the contact"

# --- Esc in the middle of F1; the next F1 starts afresh ----------------------
set_mark
keys F1
sleep 0.6
keys Escape
sleep 0.3
keys F1
wait_sent
text=$(heard)
case "$text" in
  "CQ TEST RA3ABC RA3ABC TEST") fail "Esc did not stop the first F1" ;;
  CQ*" CQ TEST RA3ABC RA3ABC TEST") ;;
  *) fail "Esc during F1: heard \"$text\"" ;;
esac

# --- MIRO, search and pounce: F4, F2 and "-" ---------------------------------
type_text "rk3awl"
set_mark
keys F4
heard_is "F4" "DE RA3ABC"
keys Space
type_text "123ko85"
set_mark
keys F2
heard_is "F2" "RK3AWL TT2 KO85"
set_mark
keys -
heard_is "-" "TU TT2 KO85"
[ "$(logged)" = 2 ] || fail "\"-\" did not log the contact"

# --- VOLA, search and pounce ("-" left S&P): two Enters ----------------------
keys BTab
wait_for "VOLA"
row 24 | grep -qF "Search" || fail "VOLA does not show search and pounce"
type_text "ua1abc"
keys Space
type_text "045ko59"
set_mark
keys Enter
heard_is "the first Enter in S&P" "DE RA3ABC"
[ "$(logged)" = 2 ] || fail "the first Enter in S&P logged the contact"
set_mark
keys Enter
heard_is "the second Enter in S&P" "UA1ABC TT3 KO85"
[ "$(logged)" = 3 ] || fail "the second Enter in S&P did not log the contact"

# --- VOLA, running: CQ, call and exchange, TU on three Enters ---------------
keys M-c
wait_for "  CQ  "
set_mark
keys Enter
heard_is "Enter on an empty CQ entry" "CQ TEST RA3ABC RA3ABC TEST"
type_text "rz3dx"
set_mark
keys Enter
heard_is "Enter on the caller's call" "RZ3DX RZ3DX TT4 KO85"
type_text "77ko95"
set_mark
keys Enter
heard_is "Enter on the caller's exchange" "TU RA3ABC"
[ "$(logged)" = 4 ] || fail "the run contact was not logged"

# --- VOLA, running: a duplicate -----------------------------------------------
type_text "ua1abc"
wait_for "DUPE"
set_mark
keys Enter
heard_is "Enter on a duplicate" "UA1ABC QSO B4 TU"
[ "$(logged)" = 4 ] || fail "the duplicate was logged"
keys M-w

# --- the automatic CQ: "*" in a call, then a letter starts the next call ----
set_mark
keys F10
wait_for "AUTO"
sleep 1
keys '*'
wait_for "Half-baud sending"
sleep 6                          # the rest of the call, the 2 s pause, into a second call
type_text "u"
sleep 0.5
row 21 | grep -qE "CW [0-9:]{8} U " || fail "the letter did not start the call"
wait_sent
text=$(heard)
case "$text" in
  # The first call whole, then the second until the letter cut it off.
  "CQ TEST RA3ABC RA3ABC TEST "?*) ;;
  *) fail "the automatic CQ did not go on after \"*\": heard \"$text\"" ;;
esac
keys '*'
sleep 0.3
row 21 | grep -qF "Half-baud sending" && fail "\"*\" did not switch half-baud sending off"
keys M-w

# --- the keyboard sender: typed text, space, Enter, Esc ---------------------
set_mark
keys M-k
wait_for "KeyBoard sender:"
type_text "qrl?"
keys Space Enter
sleep 3
keys Escape
wait_for "FuncKeys sender:"
heard_is "the keyboard sender" "QRL? DE RA3ABC"
row 21 | grep -qF "QRL" && fail "the keyboard sender typed into the entry line"

# --- the keyboard sender closes a contact with "+" --------------------------
type_text "rw3ab"
keys Space
type_text "12ko86"
set_mark
keys M-k
type_text "r"
keys F2
sleep 3
keys +
wait_for "FuncKeys sender:"
heard_is "the keyboard sender's \"+\"" "R RW3AB TT5 KO85 TU RA3ABC"
[ "$(logged)" = 5 ] || fail "\"+\" in the keyboard sender did not log the contact"

# --- Alt+F9 and Alt+F10 heard in the dot length --------------------------
keys M-F9 M-F9
wait_for "40 WpM"
set_mark
keys S-F1
heard_is "Shift+F1 at 40 WpM" "RA3ABC"
awk -v d="$(dot_ms)" 'BEGIN { e = 1065 / 40; exit !(d > 0.95 * e && d < 1.05 * e) }' ||
  fail "dot $(dot_ms) ms at 40 WpM"
keys M-F10 M-F10 M-F10 M-F10
wait_for "48 WpM"
set_mark
keys S-F1
heard_is "Shift+F1 at 48 WpM" "RA3ABC"
awk -v d="$(dot_ms)" 'BEGIN { e = 1065 / 48; exit !(d > 0.95 * e && d < 1.05 * e) }' ||
  fail "dot $(dot_ms) ms at 48 WpM"

# --- quit and the log ----------------------------------------------------------
quit_tamrod
calls=$(grep -a "^QSO:" "$log_file" | awk '{ print $7, $8, $9 }' | tr '\n' ',')
[ "$calls" = "001KO85 UA3TYS 005KO91,002KO85 RK3AWL 123KO85,003KO85 UA1ABC 045KO59,004KO85 RZ3DX 077KO95,005KO85 RW3AB 012KO86," ] ||
  fail "the log holds: $calls"
echo "PASS"
