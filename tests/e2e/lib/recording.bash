# Shared by the end-to-end scripts that listen to what tamrod sends: ALSA's
# file plugin records the sound to a WAV file, which the libcw-based decoder
# beside the binary reads back. Sourced after session.bash.

decoder="$(dirname "$bin")/cw_wav_decode"
[ -x "$decoder" ] || skip "cw_wav_decode not built (needs libcw-dev)"
wav="$work/out.wav"
wav_size() { stat -c %s "$wav" 2>/dev/null || echo 0; }

# The file plugin stands in for the whole ALSA configuration, so no sound
# server or card can take the default device. Where it cannot be opened
# (tamrod built without sound, the plugin missing) nothing can be recorded.
cat >"$work/asound.conf" <<EOF
pcm.!default { type file; slave.pcm { type null }; file "$wav"; format "wav" }
EOF
probe="$(dirname "$bin")/sound_probe"
[ -x "$probe" ] || skip "sound_probe not built"
why=$(ALSA_CONFIG_PATH="$work/asound.conf" "$probe") || skip "no sound can be recorded here: $why"
rm -f "$wav"

# The real tamrod in the tmux session "run", its sound going into the WAV.
# The exit code goes to $work/exit, standard error to $work/stderr.
start_recorded() {
  new_session run 80 25 \
    "cd '$work' && ALSA_CONFIG_PATH='$work/asound.conf' LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
}

# True once the recording has grown past byte $1 and then stopped growing
# (the speaker lets the device go a few seconds after the last tone); false
# when that has not happened within ${2:-25} s.
wav_settled_after() {
  local before=$1 last now i same=0
  last=$(wav_size)
  for i in $(seq 1 $((${2:-25} * 10))); do
    sleep 0.1
    now=$(wav_size)
    if [ "$now" -gt "$before" ] && [ "$now" -eq "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 5 ] && return 0
    else
      same=0
    fi
    last=$now
  done
  return 1
}

# The recording so far (set_mark); what comes after it is the next
# situation's, which heard decodes.
mark=44
set_mark() {
  mark=$(wav_size)
  [ "$mark" -lt 44 ] && mark=44
  mark=$((mark / 2 * 2))
}
# Until the recording has grown past the mark and then stopped growing: the
# sidetone lets the device go a few seconds after the last tone.
wait_sent() { wav_settled_after "$mark" 30 || fail "the recording did not settle (size $(wav_size))"; }
# The text keyed since the mark: the header of the recording (its data size
# left 0, which the decoder reads to the end) and the samples after the mark.
heard() {
  { head -c 40 "$wav"; printf '\0\0\0\0'; tail -c +$((mark + 1)) "$wav"; } >"$work/part.wav"
  "$decoder" "$work/part.wav" >"$work/decoded.txt" || fail "the decoder failed"
  sed -n 's/^text=//p' "$work/decoded.txt"
}
# heard_is SITUATION TEXT: waits for the message and compares what was keyed.
heard_is() {
  wait_sent
  local text
  text=$(heard)
  [ "$text" = "$2" ] || fail "$1: heard \"$text\", not \"$2\""
}
dot_ms() { sed -n 's/^dot_ms=//p' "$work/decoded.txt"; }

# The recording from byte $1 to byte $2 (default: its end) as a WAV file of
# its own in $3 (default $work/part.wav), in whole frames behind the file's
# header.
wav_part() {
  local from=$1 to=${2:-$(wav_size)} out=${3:-$work/part.wav} frame
  [ "$(dd if="$wav" bs=1 skip=36 count=4 2>/dev/null)" = "data" ] || fail "the recording has no plain WAV header"
  frame=$((2 * $(od -An -tu2 -j22 -N2 "$wav" | tr -d ' ')))
  [ "$from" -lt 44 ] && from=44
  from=$((from - (from - 44) % frame))
  { head -c 44 "$wav"; tail -c +$((from + 1)) "$wav" | head -c $((to - from)); } >"$out"
}
# The bytes of $1 milliseconds of the recording (16-bit samples, whole
# frames).
wav_bytes_ms() {
  local rate channels
  rate=$(od -An -tu4 -j24 -N4 "$wav" | tr -d ' ')
  channels=$(od -An -tu2 -j22 -N2 "$wav" | tr -d ' ')
  echo $((rate * $1 / 1000 * 2 * channels))
}
# A value the decoder printed for the part: decoded NAME [ARGS...]
decoded() {
  local name=$1
  shift
  "$decoder" "$@" "$work/part.wav" | sed -n "s/^$name=//p"
}
