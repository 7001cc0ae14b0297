#!/usr/bin/env bash
# The real tamrod in a phone run plays the voice messages of its Voice
# folder. No serial port is opened: Ports.ini maps COM1 to the pty of a tmux
# pane and names it with PTT=COM1; the modem-line shim (preloaded) logs the
# RTS line; ALSA's file plugin records the sound. The recordings are made
# here with sox (a sweep for F1, a tone for F2) and espeak-ng (the letters).
# Checked: the setup names the PTT line; F1's sound in the file matches the
# source resampled by sox (cross-correlation), and RTS is on from the lead
# time before it to its end; Esc cuts F1 short and lets RTS go; F2 pressed
# during F1 follows it with RTS kept on; F3 without a file does nothing; Ins
# speaks the call and the exchange from the letters; "+" logs; the lines are
# down at the end. Every way out lets RTS go: Alt+X pressed during F1 (in a
# sequence of its own it waits for the end of F1, as in CW, and then asks to
# quit; as Esc and x in one write, the way most terminals send it, it stops
# F1 at once and asks), SIGHUP and SIGTERM in the middle of F1. Then with
# PTT=RIG, Hamlib's dummy rig behind
# rigctld has its PTT on while F1 plays and off after, and off again once
# SIGTERM or SIGHUP ended the program in the middle of F1.
# Usage: voice_keyer.sh path/to/tamrod
set -u

e2e_name=voice
. "$(dirname "$(realpath "$0")")/lib/session.bash"
command -v sox >/dev/null 2>&1 || skip "sox not installed"
command -v espeak-ng >/dev/null 2>&1 || skip "espeak-ng not installed"
shim="$(dirname "$bin")/libmodem_shim.so"
[ -f "$shim" ] || skip "libmodem_shim.so not built"
matcher="$(dirname "$bin")/wav_match"
[ -x "$matcher" ] || skip "wav_match not built"
. "$here/lib/recording.bash"
log="$work/lines.log"
on_fail() {
  [ -s "$log" ] && tail -n 20 "$log"
  [ -s "$wav" ] && "$matcher" "$wav" "$work/ref.wav"
}

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"
mkdir -p "$work/Voice/letters"
sox -n -r 22050 -c 1 -b 16 "$work/Voice/F1.wav" synth 1.2 sine 300:3000 vol 0.5 || fail "sox"
sox -n -r 44100 -c 2 -b 16 "$work/Voice/F2.wav" synth 0.8 sine 700 vol 0.5 || fail "sox"
sox -n -r 16000 -c 1 -b 16 "$work/Voice/TU.wav" synth 0.4 sine 500 vol 0.5 || fail "sox"
for c in A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 0 1 2 3 4 5 6 7 8 9; do
  espeak-ng -w "$work/Voice/letters/$c.wav" "$c" || fail "espeak-ng"
done
# The reference: F1 at the stream's rate, by sox's own resampler.
sox "$work/Voice/F1.wav" -r 48000 "$work/ref.wav" || fail "sox"

tm new-session -d -s hold -x 80 -y 25 "sleep 300" || fail "tmux did not start"
device=$(tm display-message -p -t hold '#{pane_tty}')
[ -c "$device" ] || fail "no pty for the device ($device)"
printf 'COM1=%s\r\nPTT=COM1\r\n' "$device" >"$work/Ports.ini"
new_session run 80 25 \
  "cd '$work' && LD_PRELOAD='$shim' MODEM_SHIM_LOG='$log' ALSA_CONFIG_PATH='$work/asound.conf' ASAN_OPTIONS=\"\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0\" LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
  fail "tmux did not start"
log_file="$work/RA3ABC.CBR"

wait_for "kB of free memory"
keys Space
setup_station ph
keys Enter                       # OPERATING
wait_for "Sent NR :"
screen | grep -q "PTT     :  COM1 *$" || fail "the PTT line is not shown"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "QSO"
sleep 0.5
[ "$(tail -n 1 "$log" | cut -d' ' -f2-)" = "lines DTR=0 RTS=0" ] || fail "the lines are not down after the setup"

# RTS: the times (ms) it went on and off, one "on off" pair a line.
rts() {
  awk '$2 == "lines" { on = ($4 == "RTS=1"); if (on && !was) t = $1; if (!on && was) printf "%.1f\n", ($1 - t) / 1e6; was = on }' "$log"
}
# The stretches of sound recorded so far: start, length (ms), correlation.
sounds() { "$matcher" "$wav" "$work/ref.wav"; }
settle() { wav_settled_after "$1" 25 || fail "the sound did not settle"; }

# F1 whole: RTS for 40 ms of lead, the 1.2 s message and the stream's few
# milliseconds of delay.
: >"$log"
before=$(wav_size)
keys F1
settle "$before"
read -r ms <<<"$(rts)"
awk -v ms="$ms" 'BEGIN { exit !(ms >= 1240 && ms < 1290) }' || fail "RTS was on for $ms ms around F1"
read -r start length rho <<<"$(sounds | tail -n 1)"
awk -v l="$length" -v r="$rho" 'BEGIN { exit !(l > 1190 && l <= 1201 && r > 0.999) }' ||
  fail "F1 recorded as $length ms, correlation $rho"
echo "F1: RTS $ms ms, sound $length ms, correlation with the source $rho"

# Esc half way: the sound and RTS end at once.
: >"$log"
before=$(wav_size)
keys F1
sleep 0.5
keys Escape
settle "$before"
read -r ms <<<"$(rts)"
read -r start length rho <<<"$(sounds | tail -n 1)"
awk -v l="$length" -v ms="$ms" 'BEGIN { exit !(l > 300 && l < 1000 && ms < l + 100) }' ||
  fail "after Esc: sound $length ms, RTS $ms ms"
echo "F1 stopped by Esc: sound $length ms, RTS $ms ms"

# F2 pressed during F1 follows it: one stretch of RTS around both.
: >"$log"
before=$(wav_size)
keys F1
sleep 0.3
keys F2
settle "$before"
[ "$(rts | wc -l)" = 1 ] || fail "RTS let go between F1 and F2: $(rts | tr '\n' ' ')"
read -r ms <<<"$(rts)"
awk -v ms="$ms" 'BEGIN { exit !(ms >= 2080 && ms < 2150) }' || fail "RTS was on for $ms ms around F1 and F2"
echo "F1 then F2: RTS $ms ms"

# F3 has no file: nothing at all.
: >"$log"
before=$(wav_size)
keys F3
sleep 1
[ -s "$log" ] && fail "F3 without a file keyed the transmitter"
[ "$(wav_size)" = "$before" ] || fail "F3 without a file made a sound"

# Ins speaks the call and the exchange (10 letters and digits), "+" plays TU
# and logs.
: >"$log"
type_text "ua3abc"
keys Space
type_text "ko93"
before=$(wav_size)
keys IC
settle "$before"
read -r ms <<<"$(rts)"
awk -v ms="$ms" 'BEGIN { exit !(ms > 3000) }' || fail "Ins spoke for $ms ms only"
echo "Ins: RTS $ms ms for UA3ABC 001KO85"
keys +
wait_logged 1
quit_tamrod
[ "$(grep " lines " "$log" | tail -n 1 | cut -d' ' -f2-)" = "lines DTR=0 RTS=0" ] || fail "the lines were left on"

# --- Every way out in the middle of F1 lets RTS go ----------------------------
tamrod_pid() { pgrep -P "$(tm display-message -p -t run '#{pane_pid}')" -x tamrod; }
rts_now() { grep " lines " "$log" | tail -n 1 | cut -d' ' -f2-; }
# The previous setup, taken as it was.
again() {
  wait_for "kB of free memory"
  keys Space
  wait_for "Удачи"
  keys C-j
  wait_for "for previous setup"
  keys C-j
  wait_for "OK? (Y/N)"
  keys y
  wait_for "QSO"
}
# tamrod again with the previous setup, F1 half played.
start_in_f1() {
  new_server
  rm -f "$work/exit"
  tm new-session -d -s hold -x 80 -y 25 "sleep 300" || fail "tmux did not start"
  device=$(tm display-message -p -t hold '#{pane_tty}')
  printf 'COM1=%s\r\nPTT=COM1\r\n' "$device" >"$work/Ports.ini"
  new_session run 80 25 \
    "cd '$work' && LD_PRELOAD='$shim' MODEM_SHIM_LOG='$log' ALSA_CONFIG_PATH='$work/asound.conf' ASAN_OPTIONS=\"\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0\" LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
  again
  : >"$log"
  keys F1
  sleep 0.4
  [ "$(rts_now)" = "lines DTR=0 RTS=1" ] || fail "RTS is not on while F1 plays: $(rts_now)"
}
ended_with() {
  local i
  for i in $(seq 1 100); do
    [ -s "$work/exit" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/exit" 2>/dev/null)" = "$1" ] || fail "tamrod ended with $(cat "$work/exit" 2>/dev/null), not $1"
}

# Alt+X while F1 plays, in a sequence of its own (kitty's CSI u), waits for
# the end of F1 (as in CW): F1 plays whole, RTS goes down, then the quit
# dialogue, declined.
start_in_f1
tm send-keys -t run -H 1b 5b 31 32 30 3b 33 75
sleep 0.3
[ "$(rts_now)" = "lines DTR=0 RTS=1" ] || fail "Alt+X cut F1 short: $(rts_now)"
screen | grep -q "Do you really want to quit?" && fail "Alt+X did not wait for the end of F1"
wait_for "Do you really want to quit?"
[ "$(rts_now)" = "lines DTR=0 RTS=0" ] || fail "RTS is on under the quit dialogue"
keys n
wait_for "Alt+H = HELP"
echo "Alt+X (CSI u) during F1: the quit dialogue after it, RTS off"
# Alt+X as Esc and x in one write stops F1 as the Esc it may have been and
# asks at once; the quit leaves RTS down.
: >"$log"
keys F1
sleep 0.4
[ "$(rts_now)" = "lines DTR=0 RTS=1" ] || fail "RTS is not on while F1 plays: $(rts_now)"
tm send-keys -t run -H 1b 78
for i in $(seq 1 10); do
  screen | grep -q "Do you really want to quit?" && break
  sleep 0.1
done
screen | grep -q "Do you really want to quit?" || fail "Esc and x during F1 did not stop F1 and ask at once"
[ "$(rts_now)" = "lines DTR=0 RTS=0" ] || fail "RTS is on under the quit dialogue after Esc and x"
read -r ms <<<"$(rts)"
awk -v ms="$ms" 'BEGIN { exit !(ms < 1000) }' || fail "F1 was not stopped by Esc and x: RTS on for $ms ms"
keys y
ended_with 0
[ "$(rts_now)" = "lines DTR=0 RTS=0" ] || fail "the quit after Alt+X during F1 left RTS on"
echo "Alt+X (Esc and x) during F1: F1 stopped after $ms ms of RTS, the quit dialogue at once, RTS off"

for sig in HUP TERM; do
  start_in_f1
  kill -"$sig" "$(tamrod_pid)"
  ended_with $((128 + $(kill -l "$sig")))
  [ "$(rts_now)" = "lines DTR=0 RTS=0" ] || fail "SIG$sig in the middle of F1 left RTS on"
  echo "SIG$sig in the middle of F1: RTS off"
done

# --- PTT=RIG: Hamlib's dummy rig behind rigctld keys PTT around F1 ----------
if ! command -v rigctld >/dev/null 2>&1 || ! command -v rigctl >/dev/null 2>&1; then
  echo "PASS (PTT=RIG not checked: rigctld and rigctl not installed)"
  exit 0
fi
rigctld_pid=
port=
for try in $(seq 1 20); do
  candidate=$(random_server_port)
  # The dummy rig keys PTT through its CAT (-P RIG), as a real one does.
  rigctld -m 1 -P RIG -T 127.0.0.1 -t "$candidate" >/dev/null 2>&1 &
  rigctld_pid=$!
  for i in $(seq 1 50); do
    kill -0 "$rigctld_pid" 2>/dev/null || break
    rigctl -m 2 -r "127.0.0.1:$candidate" f >/dev/null 2>&1 && { port=$candidate; break 2; }
    sleep 0.1
  done
  kill "$rigctld_pid" 2>/dev/null
  wait "$rigctld_pid" 2>/dev/null
done
[ -n "$port" ] || fail "rigctld did not start on any port"
trap 'kill "$rigctld_pid" 2>/dev/null; wait "$rigctld_pid" 2>/dev/null; cleanup' EXIT
ptt() { rigctl -m 2 -r "127.0.0.1:$port" t 2>/dev/null | head -n 1; }
printf 'PTT=RIG\r\n' >"$work/Ports.ini"
printf 'MODEL=2\r\nDEVICE=127.0.0.1:%s\r\n' "$port" >"$work/Rig.ini"
rm -f "$work/"*.CBR "$work/"*.BAK "$work/Tamrod.ini" "$work/exit"
new_server
new_session run 80 25 \
  "cd '$work' && ALSA_CONFIG_PATH='$work/asound.conf' LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
  fail "tmux did not start"
wait_for "kB of free memory"
keys Space
setup_station ph
keys Enter                       # OPERATING
wait_for "Sent NR :"
screen | grep -q "PTT     :  rig *$" || fail "PTT through the rig is not shown"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "QSO"
[ "$(ptt)" = 0 ] || fail "the rig's PTT is on before any message"
keys F1
sleep 0.6
[ "$(ptt)" = 1 ] || fail "the rig's PTT is not on while F1 plays"
sleep 1.5
[ "$(ptt)" = 0 ] || fail "the rig's PTT is still on after F1"
echo "PTT=RIG: the rig's PTT on while F1 played, off after"
quit_tamrod

# Killed in the middle of F1: the rig's PTT goes off before the program ends.
for sig in TERM HUP; do
  new_server
  rm -f "$work/exit"
  new_session run 80 25 \
    "cd '$work' && ALSA_CONFIG_PATH='$work/asound.conf' LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
  again
  keys F1
  sleep 0.5
  [ "$(ptt)" = 1 ] || fail "the rig's PTT is not on while F1 plays"
  kill -"$sig" "$(tamrod_pid)"
  ended_with $((128 + $(kill -l "$sig")))
  [ "$(ptt)" = 0 ] || fail "SIG$sig in the middle of F1 left the rig's PTT on"
  echo "PTT=RIG, SIG$sig in the middle of F1: the rig's PTT off"
done
echo "PASS"
