#!/usr/bin/env bash
# tamrod --record and --play in a real terminal (tmux). ALSA's file plugin
# stands for the sound card both ways: capture reads a sine that sox made,
# playing writes a WAV. Checked: --record F1 shows a level meter, ends on
# Enter and writes Voice/F1.wav, a well-formed 16-bit mono WAV (soxi) that
# holds the captured sound; --record a creates Voice/letters/A.wav; --play
# F1 plays the file (the recording matched against it by cross-correlation);
# --record SF1 and TU from a null capture device write WAVs of silence; a
# wrong name and a missing file end with their messages.
# Usage: voice_record.sh path/to/tamrod
set -u

e2e_name=record
. "$(dirname "$(realpath "$0")")/lib/session.bash"
command -v sox >/dev/null 2>&1 || skip "sox not installed"
matcher="$(dirname "$bin")/wav_match"
[ -x "$matcher" ] || skip "wav_match not built"
probe="$(dirname "$bin")/sound_probe"
[ -x "$probe" ] || skip "sound_probe not built"

sox -n -r 48000 -c 1 -b 16 -e signed "$work/in.raw" synth 30 sine 440 vol 0.5 || fail "sox"
sox -r 48000 -c 1 -b 16 -e signed "$work/in.raw" "$work/in.wav" || fail "sox"
cat >"$work/asound.conf" <<CONF
pcm.!default { type file; slave.pcm { type null }; file "$work/out.wav"; infile "$work/in.raw"; format "wav" }
CONF
why=$(ALSA_CONFIG_PATH="$work/asound.conf" "$probe") || skip "no sound can be recorded here: $why"
rm -f "$work/out.wav"
run() {
  new_server
  rm -f "$work/exit"
  new_session run 80 25 \
    "cd '$work' && ALSA_CONFIG_PATH='$work/asound.conf' LANG=C.UTF-8 TERM=xterm-256color '$bin' $* 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
}
ended() {
  local i
  for i in $(seq 1 100); do
    [ -s "$work/exit" ] && return 0
    sleep 0.1
  done
  fail "tamrod did not end"
}

run --record F1
wait_for "Recording Voice/F1.wav: speak, then press Enter."
sleep 1.5
screen | grep -q '\[#\{20,\}\.*\]  *-6 dB' || fail "no level meter for a sine at half scale"
keys Enter
ended
[ "$(cat "$work/exit")" = 0 ] || fail "--record ended with $(cat "$work/exit"): $(cat "$work/stderr")"
wait_for "Wrote Voice/F1.wav:"
[ "$(soxi -t "$work/Voice/F1.wav")" = wav ] && [ "$(soxi -r "$work/Voice/F1.wav")" = 48000 ] &&
  [ "$(soxi -c "$work/Voice/F1.wav")" = 1 ] && [ "$(soxi -b "$work/Voice/F1.wav")" = 16 ] ||
  fail "Voice/F1.wav is not 16-bit mono at 48 kHz: $(soxi "$work/Voice/F1.wav" 2>&1)"
seconds=$(soxi -D "$work/Voice/F1.wav")
awk -v s="$seconds" 'BEGIN { exit !(s > 1.4 && s < 3) }' || fail "recorded $seconds s for about 1.7 s"
read -r start length rho <<<"$("$matcher" "$work/Voice/F1.wav" "$work/in.wav" | head -n 1)"
awk -v r="$rho" 'BEGIN { exit !(r > 0.999) }' || fail "the recording does not hold the captured sine ($rho)"
echo "--record F1: $seconds s, correlation with the captured sound $rho"

run --record a
wait_for "Recording Voice/letters/A.wav"
keys Enter
ended
[ -s "$work/Voice/letters/A.wav" ] || fail "Voice/letters/A.wav not written"

rm -f "$work/out.wav"
run --play f1
wait_for "Playing Voice/F1.wav:"
ended
[ "$(cat "$work/exit")" = 0 ] || fail "--play ended with $(cat "$work/exit"): $(cat "$work/stderr")"
sox "$work/Voice/F1.wav" "$work/ref.wav" trim 0 1 || fail "sox"
read -r start length rho <<<"$("$matcher" "$work/out.wav" "$work/ref.wav" | head -n 1)"
awk -v r="$rho" -v l="$length" -v s="$seconds" 'BEGIN { exit !(r > 0.999 && l > 1000 * s - 20) }' ||
  fail "--play F1 sounded $length ms, correlation $rho"
echo "--play F1: $length ms played, correlation $rho"

# A null capture device (silence) and Enter from a pipe: SF1 and TU are
# written as well-formed WAVs of that silence, the meter at its floor.
printf 'pcm.!default { type null }\n' >"$work/null.conf"
for name in SF1 TU; do
  (sleep 0.6; echo) | (cd "$work" && ALSA_CONFIG_PATH="$work/null.conf" "$bin" --record "$name" >"$work/null.out" 2>"$work/stderr") ||
    fail "--record $name from a null device: $(cat "$work/stderr")"
  grep -q -- "-99 dB" "$work/null.out" || fail "no meter at its floor for silence: $(tr '\r' '\n' <"$work/null.out" | tail -n 2)"
  [ "$(soxi -t "$work/Voice/$name.wav")" = wav ] && [ "$(soxi -b "$work/Voice/$name.wav")" = 16 ] ||
    fail "Voice/$name.wav is not a 16-bit WAV: $(soxi "$work/Voice/$name.wav" 2>&1)"
  awk -v s="$(soxi -D "$work/Voice/$name.wav")" 'BEGIN { exit !(s > 0.3 && s < 2) }' || fail "Voice/$name.wav is $(soxi -D "$work/Voice/$name.wav") s long"
  [ "$(sox "$work/Voice/$name.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')" = 0.000000 ] || fail "Voice/$name.wav is not silent"
done

"$bin" --record F11 >/dev/null 2>"$work/stderr" && fail "--record F11 was taken"
grep -q "needs a message" "$work/stderr" || fail "no message for a wrong name: $(cat "$work/stderr")"
(cd "$work" && "$bin" --play SF9 >/dev/null 2>"$work/stderr") && fail "--play of a missing file succeeded"
grep -q "Voice/SF9.wav: no such file" "$work/stderr" || fail "no message for a missing file: $(cat "$work/stderr")"
echo "PASS"
