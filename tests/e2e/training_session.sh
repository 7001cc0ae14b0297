#!/usr/bin/env bash
# The real tamrod in tmux in a TRAINING session, with ALSA's file plugin
# recording the speaker to a WAV file: the whole setup (CW, TRAINING, the
# keying port NONE, serial 1000), the sidetone switched off with Ctrl+S so
# that only the simulated stations are heard, and every answer of a station
# cut out of the recording and read back with the independent libcw decoder.
# What is decoded is typed in, as an operator copies it:
#   1. a run contact: F1, the station's call, Ins, its exchange (zeros sent
#      as cut letters are logged as 0), "+": nothing in the mistakes list;
#   2. the next caller, logged with its serial one too high: one exchange
#      line naming the call and the exchange that were decoded;
#   3. search and pounce: a call typed before F4 is the station, which
#      answers with the own call and its exchange; "-" sends TU with the
#      exchange and logs, the station closes, and the contact is judged.
# Each station has its own pitch (300-699 Hz) and speed (steps 9 to 19 at the
# default setting: 38 to 18 WpM as the program labels its speeds). Then
# Alt+X and the exit code.
# Usage: training_session.sh path/to/tamrod  (cw_wav_decode is looked for beside it;
# TAMROD_KEEP_WAV=file keeps a copy of the recording)
set -u

e2e_name=training
. "$(dirname "$(realpath "$0")")/lib/session.bash"
. "$here/lib/recording.bash"
on_fail() {
  [ -s "$work/heard.log" ] && cat "$work/heard.log"
  [ -s "$list" ] && cat -A "$list"
  [ -n "${TAMROD_KEEP_WAV:-}" ] && cp "$wav" "$TAMROD_KEEP_WAV"
}
list="$work/RA3ABC.ubn"
log_file="$work/RA3ABC.CBR"

# The operator's own messages are silent (no sidetone), so what the recording
# grows by is the station's answer; nothing within 25 s is nobody answering.

# The recording from byte `from` on, behind the file's own header, decoded:
# one answer of one station, at its own pitch and speed. Sets heard, pitch
# and wpm (the program's scale: 1065 / dot in ms, as its speed labels).
decode_since() {
  local from=$1 to
  to=$(wav_size)
  [ "$(dd if="$wav" bs=1 skip=36 count=4 2>/dev/null)" = "data" ] || fail "the recording has no plain WAV header"
  # Whole frames of 16-bit samples.
  local frame=$((2 * $(od -An -tu2 -j22 -N2 "$wav" | tr -d ' ')))
  from=$(((from < 44 ? 44 : from) - ((from < 44 ? 44 : from) - 44) % frame))
  { head -c 44 "$wav"; tail -c +$((from + 1)) "$wav" | head -c $((to - from)); } >"$work/part.wav"
  "$decoder" "$work/part.wav" >"$work/part.txt" || fail "the decoder failed"
  value() { sed -n "s/^$1=//p" "$work/part.txt"; }
  heard=$(value text)
  pitch=$(value pitch_hz)
  wpm=$(awk -v d="$(value dot_ms)" 'BEGIN { printf "%.0f", 1065 / d }')
  echo "heard \"$heard\" at $pitch Hz, $wpm WpM ($(value errors) errors)" >>"$work/heard.log"
  [ "$(value errors)" = 0 ] || fail "the receiver found faulty characters in \"$heard\""
  awk -v p="$pitch" 'BEGIN { exit !(p >= 295 && p <= 704) }' || fail "pitch $pitch Hz outside 300-699"
  awk -v w="$wpm" 'BEGIN { exit !(w >= 17 && w <= 39) }' || fail "speed $wpm WpM outside steps 9 to 19"
}

# Presses the keys and waits for the station's answer; a station that did
# not answer (one time in 15) is called again with the keys. Sets heard.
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
# Ins until the exchange comes, not "?" or "NR ?".
exchange_after_ins() {
  local i
  for i in 1 2 3 4 5; do
    answer_to IC
    case "$heard" in
      "?" | "NR ?") continue ;;
    esac
    return 0
  done
  fail "the station kept asking for a repeat"
}
# The exchange as logged from what was heard ("NR T45 KO8T" and the like):
# the last two words, the cut letters T and O of the digits read as 0.
# Sets serial and locator.
copy_exchange() {
  local words=($heard)
  [ ${#words[@]} -ge 2 ] || fail "no exchange in \"$heard\""
  local s=${words[${#words[@]} - 2]} l=${words[${#words[@]} - 1]}
  serial=$(echo "$s" | tr 'TO' '00')
  locator="${l:0:2}$(echo "${l:2:2}" | tr 'TO' '00')"
  [[ "$serial" =~ ^[0-9]{3,4}$ ]] || fail "serial \"$s\" in \"$heard\""
  [[ "$locator" =~ ^[A-R]{2}[0-9]{2}$ ]] || fail "locator \"$l\" in \"$heard\""
  # Operator serial 1000 to 1002: the station's is within half of it.
  [ "$((10#$serial))" -ge 500 ] && [ "$((10#$serial))" -le 1502 ] || fail "serial $serial out of range"
}
# The call of a caller's answer ("DE UA3XYZ" or "UA3XYZ").
copy_call() {
  call=${heard#DE }
  [[ "$call" =~ ^[A-Z0-9/]{3,10}$ ]] && [[ "$call" =~ [0-9] ]] || fail "no call in \"$heard\""
}

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"

start_recorded
wait_for "kB of free memory"
keys Space

# --- the setup: CW, TRAINING, keying port NONE, serial 1000 -------------------
setup_cw_station
keys Down Down Enter             # TRAINING
wait_for "CW port :"
screen | grep -qF "No sound device" && fail "the speaker found no sound device"
keys End Enter                   # NONE
wait_for "Sent NR :"             # after the speed check
keys Home
type_text "1000"                 # four digits: the stations' serials are 500 to 1500
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
[ -s "$list" ] || fail "no mistakes list after the setup"
header=$(cat "$list")
keys C-s                         # the sidetone off: only the stations are heard

# --- 1. a run contact copied right ------------------------------------------------
answer_to F1
copy_call
call1=$call
type_text "$call1"
exchange_after_ins
copy_exchange
type_text "$serial$locator"
answer_to +                      # the next caller answers at once, as in a pile-up
wait_logged 1 15
grep -a "^QSO:" "$log_file" | grep -qF " $call1 " || fail "$call1 is not in the log"
[ "$(cat "$list")" = "$header" ] || fail "a contact copied right left a mistake"

# --- 2. the next caller, its serial logged one too high -------------------------
copy_call
call2=$call
type_text "$call2"
exchange_after_ins
copy_exchange
true_exchange="$serial$locator"
wrong=$(printf '%03d' $((10#$serial + 1)))
type_text "$wrong$locator"
before=$(wav_size)
keys +
wait_logged 2 15
# 7 MHz as the setup left it; the sent exchange of the second contact.
expected=$(printf '7   CW %s %-10s %-8s %-8s   %s sent %-8s' "[0-9][0-9]:[0-9][0-9]" "$call2" "1001KO85" \
  "${wrong}${locator}" "$call2" "$true_exchange")
tail -n +6 "$list" | tr -d '\r' | grep -qx -- "$expected" || fail "no exchange line for $call2 sent $true_exchange"
[ "$(tail -n +6 "$list" | wc -l)" -eq 1 ] || fail "the mistakes list holds other lines"
# The next caller (if any) has finished before the entry is cleared.
wav_settled_after "$before" || true
keys M-w

# --- 3. search and pounce with the call typed before F4 -------------------------------
keys M-c                         # S&P
type_text "ua9xyz"
for i in 1 2 3; do
  answer_to F4
  [[ "$heard" == QRZ?* ]] || break
done
words=($heard)
[ "${words[0]}" = "RA3ABC" ] || fail "the S&P answer does not begin with the own call: \"$heard\""
copy_exchange
keys Space
type_text "$serial$locator"
before=$(wav_size)
keys -                           # the exchange with TU, logged at once; the station closes
wait_logged 3
heard=
wav_settled_after "$before" && decode_since "$before"
grep -a "^QSO:" "$log_file" | tail -n 1 | grep -qF " UA9XYZ " || fail "UA9XYZ is not in the log"
case "$heard" in
  # The station asked for a repeat instead of closing: it never confirmed
  # the contact, which the list says.
  "?" | "NR ?")
    [ "$(tail -n +6 "$list" | wc -l)" -eq 2 ] && tail -n 1 "$list" | tr -d '\r' | grep -q "   UA9XYZ asked for a repeat$" ||
      fail "the S&P contact the station did not confirm is not listed as such" ;;
  *) [ "$(tail -n +6 "$list" | wc -l)" -eq 1 ] || fail "the S&P contact copied right left a mistake" ;;
esac

# --- quit ----------------------------------------------------------------------------
quit_tamrod
[ -n "${TAMROD_KEEP_WAV:-}" ] && cp "$wav" "$TAMROD_KEEP_WAV"
cat "$work/heard.log"
echo "PASS"
