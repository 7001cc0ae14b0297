#!/usr/bin/env bash
# The band's sound of the real tamrod in tmux, recorded through ALSA's file
# plugin: TRAINING with Trainer.ini (CALLERS=6, NOISE=1), then
#   1. the noise at each of its nine levels, stepped with Alt+Z, measured
#      from the recording: 3 dB a step from -54 dBFS, each within 1 dB;
#   2. the strongest noise with the interference switched on (Alt+I), six
#      callers and the sidetone: several stations are heard in the pile-ups,
#      and not one sample of the whole recording reaches full scale;
#   3. the report at the quit names the settings as the keys left them.
# Usage: training_band_sound.sh path/to/tamrod  (cw_wav_decode is looked for beside it;
# TAMROD_KEEP_WAV=file keeps a copy of the recording)
set -u

e2e_name=bandsound
. "$(dirname "$(realpath "$0")")/lib/session.bash"
. "$here/lib/recording.bash"
on_fail() {
  [ -s "$work/levels.log" ] && cat "$work/levels.log"
  [ -n "${TAMROD_KEEP_WAV:-}" ] && cp "$wav" "$TAMROD_KEEP_WAV"
}
list="$work/RA3ABC.ubn"

cp "$here/../../demo/Stns.lst" "$work/"
printf 'F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\nF4:  DE $\r\nF5:  @\r\n' >"$work/Texts.lst"
printf 'CALLERS=6\r\nNOISE=1\r\n' >"$work/Trainer.ini"

start_recorded
wait_for "kB of free memory"
keys Space
setup_cw_station
keys Down Down Enter                # TRAINING
wait_for "Trainer :"
wait_for "CW port :"
keys End Enter                      # NONE
wait_for "Sent NR :"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"

# --- 1. the noise at every level ---------------------------------------------------
# Nobody is called: the recording is the noise alone. Each level sounds for
# 1.6 s; its middle second is measured.
sleep 1
margin=$(wav_bytes_ms 300)
for level in 1 2 3 4 5 6 7 8 9; do
  [ "$level" -gt 1 ] && keys M-z
  [ "$level" -gt 1 ] && { screen | grep -qF "Noise: $level" || fail "the status line does not show noise $level"; }
  from=$(wav_size)
  sleep 1.6
  to=$(wav_size)
  wav_part $((from + margin)) $((to - margin))
  rms=$(decoded rms_dbfs)
  clipped=$(decoded clipped)
  due=$((-57 + 3 * level))
  echo "noise $level: $rms dBFS (due $due), $clipped samples at full scale" >>"$work/levels.log"
  awk -v r="$rms" -v d="$due" 'BEGIN { exit !(r - d <= 1 && d - r <= 1) }' || fail "noise $level is $rms dBFS, not $due +- 1"
  [ "$clipped" = 0 ] || fail "noise $level clips"
done

# --- 2. six callers, the strongest noise, the interference and the sidetone -------
keys M-i
screen | grep -qF "QRM: on" || fail "the status line does not show QRM on"
start=$(wav_size)
heard=0
# CQs until four stations or more call at once. Each pile-up is measured
# from the end of the CQ (TX gone from the sender's label), so that the
# sidetone, far stronger than any caller, does not hide the weak ones; the
# sidetone's own 544 Hz, which the recording may still hold a moment of,
# is not counted as a station.
for cq in $(seq 1 8); do
  keys F1
  for i in $(seq 1 40); do
    screen | grep -qF "FuncKeys sender:" || break
    sleep 0.05
  done
  wait_for "FuncKeys sender:"
  before=$(wav_size)
  sleep 7
  wav_part "$before"
  n=$(decoded tones --tones | tr , '\n' | awk 'NF && ($1 < 530 || $1 > 558)' | grep -c .)
  echo "CQ $cq: tones $(decoded tones --tones)" >>"$work/levels.log"
  [ "$n" -gt "$heard" ] && heard=$n
  [ "$heard" -ge 4 ] && break
done
[ "$heard" -ge 4 ] || fail "at most $heard stations heard at once with six callers"
wav_part "$start"
peak=$(decoded max_abs)
clipped=$(decoded clipped)
echo "six callers, noise 9, QRM and the sidetone: peak $peak of 32767, $clipped samples at full scale" >>"$work/levels.log"
[ "$clipped" = 0 ] || fail "$clipped samples at full scale"

# --- 3. the report --------------------------------------------------------------------
keys M-x
wait_for "Do you really want to quit?"
keys y
wait_for "Any key to finish"
screen | grep -qF "6 callers, noise 9, QRM, own serials " && screen | grep -qF "(changed during the run)" ||
  fail "the summary does not show the settings the keys left"
keys Space
for i in $(seq 1 100); do
  [ -s "$work/exit" ] && break
  sleep 0.1
done
[ "$(cat "$work/exit" 2>/dev/null)" = "0" ] || fail "exit code $(cat "$work/exit" 2>/dev/null)"
tail -n 1 "$list" | grep -qF "CALLERS=6 NOISE=9 QSB=0 QRM=1 LIDS=0 SERIALS=own (changed during the run)" ||
  fail "the mistakes list does not end with the run's line"
[ -n "${TAMROD_KEEP_WAV:-}" ] && cp "$wav" "$TAMROD_KEEP_WAV"
cat "$work/levels.log"
echo "PASS"
