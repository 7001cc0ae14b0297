#!/usr/bin/env bash
# The sidetone on the sound device Ports.ini names: with SOUND=sidetone the
# real tamrod in tmux opens that ALSA device (a file plugin of its own) and
# never the default one, the port step shows "Sound: sidetone", and the F1
# message is heard back from that device's recording. A device that does not
# exist is named on the port step with the reason.
# Usage: sound_device.sh path/to/tamrod  (cw_wav_decode and sound_probe beside it)
set -u

e2e_name=sound
. "$(dirname "$(realpath "$0")")/lib/session.bash"
. "$here/lib/recording.bash"

# Two devices: the default one and the one Ports.ini names.
cat >"$work/asound.conf" <<EOF
pcm.!default { type file; slave.pcm { type null }; file "$work/default.wav"; format "wav" }
pcm.sidetone { type file; slave.pcm { type null }; file "$wav"; format "wav" }
EOF
cp "$here/../../demo/Stns.lst" "$work/"
printf 'F1:  TEST $\r\n' >"$work/Texts.lst"
printf '# the USB sound card\r\nSOUND=sidetone\r\n' >"$work/Ports.ini"

# Up to the port step of a fresh CW station.
to_port_step() {
  start_recorded
  wait_for "kB of free memory"
  keys Space
  setup_cw_station
  keys Enter
  wait_for "CW port :"
}

to_port_step
wait_for "Sound: sidetone"
keys End Enter                   # NONE
wait_for "Sent NR :"
keys Enter
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
size=$(wav_size)
keys F1
wav_settled_after "$size" || fail "nothing was heard on the named device (size $(wav_size))"
quit_tamrod
[ -e "$work/default.wav" ] && fail "the default device was opened as well"
"$decoder" "$wav" >"$work/decoded.txt" || fail "the decoder failed"
[ "$(sed -n 's/^text=//p' "$work/decoded.txt")" = "TEST RA3ABC" ] || fail "decoded: $(cat "$work/decoded.txt")"

# --- a device that does not exist ------------------------------------------
rm -f "$work/Tamrod.ini" "$work/RA3ABC."* "$work/exit"
printf 'SOUND=nosuchcard\r\n' >"$work/Ports.ini"
new_server
to_port_step
wait_for "No sound device nosuchcard ("
keys M-x
for i in $(seq 1 50); do
  [ -s "$work/exit" ] && break
  sleep 0.1
done
[ "$(cat "$work/exit" 2>/dev/null)" = 0 ] || fail "Alt+X at the port step ended with $(cat "$work/exit" 2>/dev/null)"
echo "PASS"
