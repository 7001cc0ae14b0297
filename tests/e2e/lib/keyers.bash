# Shared by the end-to-end scripts of the keyers that take text: their
# messages, tamrod set up with the keyer's port, and the key and PTT lines a
# keyer made, logged as line changes ($lines), decoded at 28 WpM by
# keying_decode (beside tamrod). Sourced after session.bash.
decode="$(dirname "$bin")/keying_decode"

keyer_messages() {
  cp "$here/../../demo/Stns.lst" "$work/"
  printf 'F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU $\r\nF9:  CQ CQ CQ CQ TEST $\r\n' >"$work/Texts.lst"
}
# tamrod started in the session "run" and set up for RA3ABC with the port $1
# places right of COM1: $2 shown beside it while it is the choice, $3 the
# port's line once chosen.
start_with_keyer() {
  local i
  new_session run 80 25 \
    "cd '$work' && LANG=C.UTF-8 TERM=xterm-256color '$bin' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
  wait_for "kB of free memory"
  keys Space
  setup_cw_station
  keys Enter
  wait_for "CW port :"
  keys Home
  for ((i = 0; i < $1; i++)); do keys Right; done
  wait_for "$2"
  keys Enter
  wait_for "Sent NR :"
  screen | grep -q "CW port :  $3 *\$" || fail "the port step does not show \"$3\""
  keys Enter
  wait_for "OK? (Y/N)"
  keys y
  wait_for "28 WpM"
}
# F1 for the call UA3ABC, and F2 pressed during it: one transmission.
expect_queued() {
  local before got
  type_text "ua3abc"
  wait_for "UA3ABC"
  before=$(transmissions)
  keys F1
  sleep 0.8
  keys F2
  wait_transmission $((before + 1))
  got=$(keyed_after "$before")
  [ "$got" = "CQ TEST RA3ABC 5NN TT1 KO85" ] || fail "F1 and the queued F2 keyed as \"$got\""
}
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
