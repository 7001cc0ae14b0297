#!/usr/bin/env bash
# The real tamrod in tmux sends CW in a live contest while ALSA's file plugin
# records the sidetone to a WAV file; an independent decoder built on libcw
# reads the recording back. The setup goes through CW, OPERATING and the
# keying port NONE at the default speed; F1 calls CQ with the own call, a
# call is typed and F5 sends it with a report. The decoded text must be the
# expanded messages, the pitch the sidetone's 544 Hz and the dot the length
# of speed step 14 (28 WpM on the program's scale, 1065/28 ms).
# Usage: cw_sidetone_wav.sh path/to/tamrod  (cw_wav_decode is looked for beside it;
# TAMROD_KEEP_WAV=file keeps a copy of the recording)
set -u

e2e_name=wav
. "$(dirname "$(realpath "$0")")/lib/session.bash"
. "$here/lib/recording.bash"
on_fail() { [ -s "$work/decoded.txt" ] && cat "$work/decoded.txt"; }
# A message has gone out when the recording has grown and then stops growing:
# the sidetone lets the device go a few seconds after the last tone.
wait_sent() { wav_settled_after "$1" || fail "the recording did not settle after the message (size $(wav_size))"; }

cp "$here/../../demo/Stns.lst" "$work/"
printf 'F1:  CQ TEST $\r\nF2:  @ #\r\nF3:  TU $ TEST\r\nF4:  DE $\r\nF5:  @ 73\r\n' >"$work/Texts.lst"

start_recorded
wait_for "kB of free memory"
keys Space

# --- the setup: CW, OPERATING, keying port NONE, the speed as offered -------
setup_cw_station
keys Enter
wait_for "CW port :"
screen | grep -qF "No sound device" && fail "the sidetone found no sound device"
keys End Enter                   # NONE
wait_for "Sent NR :"             # after the speed check
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
wait_for "28 WpM"

# --- CQ, then the other station's call with a report -------------------------
size=$(wav_size)
keys F1
wait_sent "$size"
type_text "ua3tys"
size=$(wav_size)
keys F5
wait_sent "$size"

quit_tamrod

# --- the recording, decoded --------------------------------------------------
[ -s "$wav" ] || fail "no recording"
[ -n "${TAMROD_KEEP_WAV:-}" ] && cp "$wav" "$TAMROD_KEEP_WAV"
"$decoder" "$wav" >"$work/decoded.txt" || fail "the decoder failed"
value() { sed -n "s/^$1=//p" "$work/decoded.txt"; }
text=$(value text)
[ "$text" = "CQ TEST RA3ABC UA3TYS 73" ] || fail "decoded \"$text\""
[ "$(value errors)" = 0 ] || fail "the receiver found $(value errors) faulty characters"
# Every mark is the sidetone, on pitch.
awk -v p="$(value pitch_hz)" -v lo="$(value pitch_min_hz)" -v hi="$(value pitch_max_hz)" \
  'BEGIN { exit !(p > 541 && p < 547 && lo > 539 && hi < 549) }' ||
  fail "pitch $(value pitch_hz) Hz ($(value pitch_min_hz)-$(value pitch_max_hz))"
# Speed step 14 keys a dot of 1065/28 ms (at the measured calibration of a
# three-second delay taking 300 hundredths; 301 would make it 37 ms).
awk -v d="$(value dot_ms)" 'BEGIN { e = 1065 / 28; exit !(d > 0.97 * e && d < 1.03 * e) }' ||
  fail "dot $(value dot_ms) ms, not 1065/28 ms"
echo "decoded \"$text\" at $(value pitch_hz) Hz, dot $(value dot_ms) ms" \
  "($(awk -v d="$(value dot_ms)" 'BEGIN { printf "%.2f", 1065 / d }') WpM as the program counts, $(value wpm) PARIS)"
echo "PASS"
