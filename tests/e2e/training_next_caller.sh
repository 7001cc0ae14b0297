#!/usr/bin/env bash
# The real tamrod in tmux in a TRAINING session with a stations list that
# holds UU1ABC alone, the speaker recorded through ALSA's file plugin and the
# stations' answers read back with the libcw decoder:
#   1. search and pounce on UA9XYZ typed before F4, and Alt+W while it
#      answers: the station is gone, so the CQ that follows brings UU1ABC
#      from the list, not UA9XYZ again;
#   2. four run contacts miscopied as UU1ABD, UU1ABE, UU1ABF and UU1ABG:
#      Ins, the exchange typed five seconds into the station's answer and "+"
#      (so "+" often comes while the station still sends); the next caller,
#      at once as in a pile-up, is UU1ABC every time, never one of the
#      miscopied calls the log now holds, and each contact is judged against
#      UU1ABC in the mistakes list.
# Usage: training_next_caller.sh path/to/tamrod  (cw_wav_decode is looked for beside it)
set -u

e2e_name=nextcaller
. "$(dirname "$(realpath "$0")")/lib/session.bash"
. "$here/lib/recording.bash"
list="$work/RA3ABC.ubn"
log_file="$work/RA3ABC.CBR"
on_fail() {
  [ -s "$work/heard.log" ] && cat "$work/heard.log"
  [ -s "$list" ] && cat -A "$list"
}

# The sidetone is off: the recording grows only while a station sounds (and
# for a few seconds after, while the speaker keeps the device).

# True when the recording grows past byte $1 within $2 s.
grows_after() {
  local i
  for i in $(seq 1 $(($2 * 20))); do
    [ "$(wav_size)" -gt "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
# The recording from byte $1 on, decoded: one answer of one station. Sets
# heard.
decode_since() {
  local from=$1 frame
  frame=$((2 * $(od -An -tu2 -j22 -N2 "$wav" | tr -d ' ')))
  from=$(((from < 44 ? 44 : from) - ((from < 44 ? 44 : from) - 44) % frame))
  { head -c 40 "$wav"; printf '\0\0\0\0'; tail -c +$((from + 1)) "$wav"; } >"$work/part.wav"
  "$decoder" "$work/part.wav" >"$work/part.txt" || fail "the decoder failed"
  heard=$(sed -n 's/^text=//p' "$work/part.txt")
  echo "heard \"$heard\" ($(sed -n 's/^errors=//p' "$work/part.txt") errors)" >>"$work/heard.log"
}
# Presses the keys until a station answers (one time in 15 nobody does) and
# sets heard to the whole answer.
answer_to() {
  local i before
  for i in 1 2 3 4 5; do
    before=$(wav_size)
    keys "$@"
    if wav_settled_after "$before"; then
      decode_since "$before"
      return 0
    fi
  done
  fail "no station answered $*"
}
# The caller in what was heard ("DE UU1ABC" or "UU1ABC") must be UU1ABC.
expect_uu1abc() {
  case "$heard" in
    "UU1ABC" | "DE UU1ABC") ;;
    *) fail "$1: the caller sent \"$heard\", not UU1ABC" ;;
  esac
}

printf 'UU1ABC\r\n' >"$work/Stns.lst"
cp "$here/../../demo/Texts.lst" "$work/"

start_recorded
wait_for "kB of free memory"
keys Space
setup_cw_station
keys Down Down Enter             # TRAINING
wait_for "CW port :"
screen | grep -qF "No sound device" && fail "the speaker found no sound device"
keys End Enter                   # NONE
wait_for "Sent NR :"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
keys C-s                         # the sidetone off: only the stations are heard

# --- 1. Alt+W while the station answers ends it --------------------------------
type_text "ua9xyz"
answered=
for i in 1 2 3 4 5; do
  before=$(wav_size)
  keys F4
  if grows_after "$before" 20; then
    answered=1
    break
  fi
done
[ -n "$answered" ] || fail "UA9XYZ never answered F4"
sleep 0.3
keys M-w
wav_settled_after "$before" || fail "the recording did not settle after Alt+W"
decode_since "$before"
screen | sed -n 21p | grep -qF "UA9XYZ" && fail "Alt+W left the call in the entry line"
answer_to F1
expect_uu1abc "the CQ after Alt+W"

# --- 2. run contacts miscopied, "+" five seconds into the answer -------------
n=0
for call in uu1abd uu1abe uu1abf uu1abg; do
  n=$((n + 1))
  type_text "$call"
  before=$(wav_size)
  keys IC
  grows_after "$before" 20 || fail "contact $n: no answer to Ins"
  sleep 5
  type_text "1kn74"
  keys +
  # A station still sending was cut off at once, and the TU takes over 3 s:
  # what the recording gets from here on is the next caller.
  sleep 0.8
  mark=$(wav_size)
  wait_logged "$n" 20
  heard=
  wav_settled_after "$mark" 15 && decode_since "$mark"
  [ -n "$heard" ] || answer_to F1 # nobody called this time: CQ
  expect_uu1abc "the caller after contact $n"
done
[ "$(grep -a "^QSO:" "$log_file" | grep -c " UU1AB[D-G] ")" = 4 ] || fail "the log does not hold the four miscopied calls"
[ "$(grep -a -c "Station: UU1ABC" "$list")" = 4 ] || fail "not every contact was judged against UU1ABC"
grep -a -q "UA9XYZ" "$list" && fail "a contact was judged against UA9XYZ"

quit_tamrod
cat "$work/heard.log"
echo "PASS"
