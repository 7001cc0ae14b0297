# Shared by the end-to-end scripts of the keyers that take text: the key and
# PTT lines a keyer made, logged as line changes ($lines), decoded at 28 WpM
# by keying_decode (beside tamrod). Sourced after session.bash.
decode="$(dirname "$bin")/keying_decode"
# Transmissions so far (one PTT on-off each).
transmissions() { "$decode" "$lines" 28 | sed -n 's/^ptt=//p'; }
# The text keyed after the first $1 transmissions.
keyed_after() { "$decode" "$lines" 28 "$1" | sed -n 's/^text=//p'; }
# Up to 30 s until transmission $1 is over (PTT let go).
wait_transmission() {
  local i
  for i in $(seq 1 300); do
    if [ "$(transmissions)" -ge "$1" ] && [ "$("$decode" "$lines" 28 | sed -n 's/^on=//p')" = 0 ]; then
      return 0
    fi
    sleep 0.1
  done
  fail "transmission $1 did not end (keyed: $(keyed_after 0))"
}
# Sends the keys and checks that the next transmission keys the text.
expect_keyed() {
  local text=$1 before
  shift
  before=$(transmissions)
  keys "$@"
  wait_transmission $((before + 1))
  [ "$(keyed_after "$before")" = "$text" ] || fail "keyed \"$(keyed_after "$before")\", not \"$text\""
}
# F9 (a long message) cut with Esc after 1.5 s: only its start keyed.
expect_cut() {
  local before full=$1 got
  before=$(transmissions)
  keys F9
  sleep 1.5
  keys Escape
  wait_transmission $((before + 1))
  got=$(keyed_after "$before")
  # The letter Esc came in is cut off, and may read as another.
  local whole=${got%?}
  [ ${#got} -ge 2 ] && [ "${full#"$whole"}" != "$full" ] && [ ${#got} -lt $((${#full} / 2)) ] ||
    fail "Esc did not cut the message short: \"$got\""
}
