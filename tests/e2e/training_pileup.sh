#!/usr/bin/env bash
# The real tamrod in tmux in a TRAINING session on a band (Trainer.ini:
# CALLERS=3), its sound recorded through ALSA's file plugin, and every
# station heard apart in the recording: the decoder lists the tones of each
# answer and reads each caller through a narrow filter at its own pitch with
# libcw's receiver. What is heard is typed in, as an operator copies it:
#   1. CQs until three stations call at once: each is read at its pitch, a
#      call of the stations list;
#   2. the second caller's whole call and Ins: that station alone answers
#      with its exchange, which is logged with "+"; then the stations still
#      waiting call again (new ones may join), never the one worked;
#   3. a part of a call ("UA3?") and Ins: the one station it fits sends its
#      call whole and its exchange, and the contact logged with the whole
#      call is right;
#   4. with the sidetone on, the first sample of a station's answer comes
#      the operator's PTT lead after his message ends (within 20 ms);
#   5. the quit shows the run's summary until a key and adds its line to the
#      mistakes list, which holds no mistake.
# Usage: training_pileup.sh path/to/tamrod  (cw_wav_decode is looked for beside it;
# TAMROD_KEEP_WAV=file keeps a copy of the recording, and on a failure
# file.part.wav the answer read last)
set -u

e2e_name=pileup
. "$(dirname "$(realpath "$0")")/lib/session.bash"
. "$here/lib/recording.bash"
on_fail() {
  [ -s "$work/heard.log" ] && cat "$work/heard.log"
  [ -s "$list" ] && cat -A "$list"
  [ -n "${TAMROD_KEEP_WAV:-}" ] && cp "$wav" "$TAMROD_KEEP_WAV"
  [ -n "${TAMROD_KEEP_WAV:-}" ] && [ -f "$work/part.wav" ] && cp "$work/part.wav" "$TAMROD_KEEP_WAV.part.wav"
}
list="$work/RA3ABC.ubn"
log_file="$work/RA3ABC.CBR"

cp "$here/../../demo/Stns.lst" "$work/"
printf 'F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\nF4:  DE $\r\nF5:  @\r\n' >"$work/Texts.lst"
printf '# three callers at most, no noise\r\nCALLERS=3\r\n' >"$work/Trainer.ini"

# The stations of the answer recorded since byte $1: the arrays pitches and
# texts, one entry per station, read at its pitch. A weak station beside one
# at least 8 dB stronger within 75 Hz cannot be told from the clicks of the
# other's keying in the receiver's narrow filter (nor always by ear): it is
# heard but not read, counted in unread, and takes no part in what follows.
# Every other station must read without a faulty character.
pitches=()
texts=()
unread=0
read_answer() {
  wav_part "$1"
  pitches=()
  texts=()
  unread=0
  local hz i j out
  local -a tone peak text errors
  tone=($(decoded tones --tones | tr , ' '))
  for i in "${!tone[@]}"; do
    out=$("$decoder" --band "${tone[i]}" "$work/part.wav")
    peak[i]=$(sed -n 's/^peak=//p' <<<"$out")
    text[i]=$(sed -n 's/^text=//p' <<<"$out")
    errors[i]=$(sed -n 's/^errors=//p' <<<"$out")
  done
  for i in "${!tone[@]}"; do
    hz=${tone[i]}
    for j in "${!tone[@]}"; do
      if [ "$j" != "$i" ] && near "${tone[j]}" "$hz" 75 &&
        awk -v a="${peak[j]}" -v b="${peak[i]}" 'BEGIN { exit !(a >= 2.5 * b) }'; then
        echo "unread \"${text[i]}\" at $hz Hz (peak ${peak[i]}) beside ${tone[j]} Hz (peak ${peak[j]})" >>"$work/heard.log"
        unread=$((unread + 1))
        continue 2
      fi
    done
    echo "heard \"${text[i]}\" at $hz Hz (${errors[i]} errors, peak ${peak[i]})" >>"$work/heard.log"
    [ "${errors[i]}" = 0 ] || fail "faulty characters in \"${text[i]}\" at $hz Hz"
    pitches+=("$hz")
    texts+=("${text[i]}")
  done
  echo "--" >>"$work/heard.log"
}
# Presses the keys and reads the answer once the recording has settled
# (the sound stops a few seconds after the last station); false when
# nobody answered.
answer_to() {
  local before
  before=$(wav_size)
  keys "$@"
  wav_settled_after "$before" || return 1
  read_answer "$before"
}
in_list() { grep -qx "$1" <(tr -d '\r' <"$work/Stns.lst"); }
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !((a - b) <= d && (b - a) <= d) }'; }
# The exchange of a heard answer (the last two words, cut letters read as
# 0): sets serial and locator.
copy_exchange() {
  local words=($1)
  [ ${#words[@]} -ge 2 ] || fail "no exchange in \"$1\""
  local s=${words[${#words[@]} - 2]} l=${words[${#words[@]} - 1]}
  serial=$(echo "$s" | tr 'TO' '00')
  locator="${l:0:2}$(echo "${l:2:2}" | tr 'TO' '00')"
  [[ "$serial" =~ ^[0-9]{3,4}$ ]] || fail "serial \"$s\" in \"$1\""
  [[ "$locator" =~ ^[A-R]{2}[0-9]{2}$ ]] || fail "locator \"$l\" in \"$1\""
}
# Ins until the one station answers with its exchange rather than "?".
exchange_from() {
  local hz=$1 i
  for i in 1 2 3 4 5; do
    answer_to IC || continue
    [ $((${#pitches[@]} + unread)) -eq 1 ] || fail "$((${#pitches[@]} + unread)) stations answered the call instead of one"
    near "${pitches[0]}" "$hz" 8 || fail "the answer came at ${pitches[0]} Hz, not at the station's $hz Hz"
    case "${texts[0]}" in "?" | "NR ?") continue ;; esac
    answer=${texts[0]}
    return 0
  done
  fail "the station kept asking for a repeat"
}
mistakes() { tail -n +6 "$list" | tr -d '\r' | grep -v '^RUN ' || true; }

start_recorded
wait_for "kB of free memory"
keys Space
setup_cw_station
keys Down Down Enter                # TRAINING
wait_for "Trainer :"
screen | grep -qF "Trainer :  3 callers, no noise, own serials" || fail "the setup does not show Trainer.ini's settings"
wait_for "CW port :"
keys End Enter                      # NONE
wait_for "Sent NR :"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
keys C-s                            # the sidetone off: only the stations are heard

# --- 1. three stations calling at once ------------------------------------------
# The pile grows by chance (a new caller joins two waiting ones one CQ in
# two, and callers give up), so a run of ten CQs at two callers is no rarity.
for try in $(seq 1 24); do
  answer_to F1 || continue
  [ ${#pitches[@]} -eq 3 ] && [ $unread -eq 0 ] && break
done
[ ${#pitches[@]} -eq 3 ] && [ $unread -eq 0 ] || fail "never three callers at once"
calls=()
for i in 0 1 2; do
  call=${texts[i]#DE }
  in_list "$call" || fail "\"${texts[i]}\" at ${pitches[i]} Hz is no call of the stations list"
  calls+=("$call")
done
[ "${calls[0]}" != "${calls[1]}" ] && [ "${calls[1]}" != "${calls[2]}" ] && [ "${calls[0]}" != "${calls[2]}" ] ||
  fail "one station twice in the pile-up: ${calls[*]}"

# --- 2. the second by its whole call ------------------------------------------------
worked=${calls[1]}
type_text "$worked"
exchange_from "${pitches[1]}"
copy_exchange "$answer"
type_text "$serial$locator"
answer_to + || fail "nobody called after the contact"
wait_logged 1
grep -a "^QSO:" "$log_file" | grep -qF " $worked " || fail "$worked is not in the log"
[ -z "$(mistakes)" ] || fail "a contact copied right left a mistake"
after=()
for t in "${texts[@]}"; do
  call=${t#DE }
  [ "$call" != "$worked" ] || fail "$worked calls again after its contact was logged"
  in_list "$call" || fail "\"$t\" is no call of the stations list"
  after+=("$call")
done

# --- 3. a part of a call: the station it fits sends its call whole --------------
# The shortest part of a call (three characters or more, never the whole)
# that fits one caller alone: callers of one call area share the first three.
pick=""
part=""
for len in 3 4 5; do
  for c in "${after[@]}"; do
    [ ${#c} -gt "$len" ] || continue
    n=0
    for d in "${after[@]}"; do [ "${d:0:len}" = "${c:0:len}" ] && n=$((n + 1)); done
    [ $n -eq 1 ] && { pick=$c; part=${c:0:len}; break 2; }
  done
done
[ -n "$pick" ] || fail "no caller with a part of its call of its own among ${after[*]}"
for i in "${!after[@]}"; do [ "${after[i]}" = "$pick" ] && hz=${pitches[i]}; done
type_text "$part?"
exchange_from "$hz"
words=($answer)
[ "${words[0]}" = "$pick" ] || fail "the station picked by $part? sent \"$answer\", not its call first"
copy_exchange "$answer"
type_text "$serial$locator"
keys Space Escape                   # back in the call field, emptied
type_text "$pick"
before=$(wav_size)
keys +
wait_logged 2
grep -a "^QSO:" "$log_file" | tail -n 1 | grep -qF " $pick " || fail "$pick is not the last contact of the log"
[ -z "$(mistakes)" ] || fail "the contact picked by a part of its call left a mistake"
pitches=()
texts=()
wav_settled_after "$before" && read_answer "$before"

# --- 4. the answer's first sample after the PTT lead ------------------------------------
# A station of the answer well away from the sidetone's 544 Hz, and not one
# worked already that calls again: Ins answers a dupe with the dupe message,
# which no station answers.
logged() { grep -a "^QSO:" "$log_file" | grep -qF " $1 "; }
usable() { ! near "${pitches[$1]}" 544 100 && ! logged "${texts[$1]#DE }"; }
target=""
for i in "${!texts[@]}"; do
  if usable "$i"; then target=${texts[i]#DE }; hz=${pitches[i]}; break; fi
done
# Half the stations' range lies within 100 Hz of the sidetone and two CQs in
# three draw no new caller, so this may take a few CQs (as many as the
# test's time allows).
if [ -z "$target" ]; then
  for try in $(seq 1 12); do
    [ $SECONDS -lt 480 ] || break
    answer_to F1 || continue
    for i in "${!texts[@]}"; do
      if usable "$i"; then target=${texts[i]#DE }; hz=${pitches[i]}; break 2; fi
    done
  done
fi
[ -n "$target" ] || fail "no caller away from the sidetone's pitch that is not worked yet"
keys C-s                            # the sidetone on
type_text "$target"
before=$(wav_size)
keys IC
wav_settled_after "$before" || fail "no answer to Ins"
wav_part "$before"
station_start=$(decoded first_mark_ms --band "$hz")
# Only the sidetone before the answer: a caller near its pitch may call
# again once the answer is over.
own_end=$(decoded last_mark_ms --band 544 --before "$station_start")
# After the message's last element: its gap and the character's end (3 dots
# of 38 ms at 28 WpM), then the 40 ms PTT lead.
gap=$(awk -v a="$station_start" -v b="$own_end" 'BEGIN { printf "%.1f", a - b }')
echo "the answer at $hz Hz began $gap ms after the message's last element (154 ms due)" >>"$work/heard.log"
near "$gap" 154 20 || fail "the answer began $gap ms after the message's last element, not 154 +- 20 ms"
keys M-w

# --- 5. the quit and the run's report --------------------------------------------------
keys M-x
wait_for "Do you really want to quit?"
keys y
wait_for "Any key to finish"
screen | grep -qF "2 contacts:" || fail "the summary does not count the two contacts"
screen | grep -qF "Call mistakes 0 (0%), exchange mistakes 0 (0%)" || fail "the summary counts mistakes"
keys Space
for i in $(seq 1 100); do
  [ -s "$work/exit" ] && break
  sleep 0.1
done
[ "$(cat "$work/exit" 2>/dev/null)" = "0" ] || fail "exit code $(cat "$work/exit" 2>/dev/null)"
run=$(tail -n 1 "$list" | tr -d '\r')
[[ "$run" == "RUN "*": 2 QSOs, "*"call mistakes 0 (0%), exchange mistakes 0 (0%); CALLERS=3 NOISE=0 "* ]] ||
  fail "the mistakes list does not end with the run's line: $run"
[ -z "$(mistakes)" ] || fail "mistakes in the list: $(mistakes)"
[ -n "${TAMROD_KEEP_WAV:-}" ] && cp "$wav" "$TAMROD_KEEP_WAV"
cat "$work/heard.log"
echo "PASS"
