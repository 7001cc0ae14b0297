#!/usr/bin/env bash
# The real tamrod in a real terminal (tmux): it starts on the free-memory
# screen, leaves on Alt+X with exit code 0 and gives the terminal back as it
# was, also when killed by a signal; a window below 80 x 25 shows the size message until it is enlarged;
# without a terminal on standard input it refuses to start.
# Usage: free_memory_screen.sh path/to/tamrod
set -u

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux not installed"
  exit 77  # ctest's SKIP_RETURN_CODE
fi
[ $# -ge 1 ] && [ -x "$1" ] || { echo "usage: $0 path/to/tamrod"; exit 2; }
bin=$(realpath "$1")
texts="$(dirname "$(realpath "$0")")/../../demo/Texts.lst"
work=$(mktemp -d)
sock="tamrod-e2e-$$-$RANDOM"

tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

screen_of() { tm capture-pane -p -t "$1" 2>/dev/null; }
fail() {
  echo "FAIL: $1"
  if [ $# -ge 2 ]; then
    echo "--- screen of $2:"
    screen_of "$2"
  fi
  exit 1
}
# wait_for SESSION TEXT: up to 10 s for the text to appear on the pane.
wait_for() {
  local i
  for i in $(seq 1 100); do
    screen_of "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
# wait_file FILE: up to 10 s for the file to be written.
wait_file() {
  local i
  for i in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# The command a pane runs: tamrod in its own directory, then its exit code
# and the tty modes before and after, written to files (and its pid).
pane_command() {
  local name=$1
  mkdir -p "$work/$name"
  cp "$texts" "$work/$name/"
  echo "cd '$work/$name' && stty -g > before && LANG=C.UTF-8 sh -c 'echo \$\$ > pid; exec \"\$0\"' '$bin';" \
    "echo \$? > rc; stty -g > after; sleep 60"
}
# restored NAME: the tty modes are back and the alternate screen is left.
restored() {
  wait_file "$work/$1/after" || fail "the shell did not go on after tamrod" "$1"
  cmp -s "$work/$1/before" "$work/$1/after" ||
    fail "tty modes not restored: $(cat "$work/$1/before") -> $(cat "$work/$1/after")"
  [ "$(tm display -p -t "$1" '#{alternate_on}')" = 0 ] || fail "still on the alternate screen after the end" "$1"
  screen_of "$1" | grep -qF "kB of free memory" && fail "the program's screen is left behind" "$1"
  return 0
}

# 1. 80 x 25: the free-memory screen, then Alt+X.
tm new-session -d -s full -x 80 -y 25 "$(pane_command full)" || fail "tmux did not start"
wait_for full " Checking free memory..." || fail "no free-memory check on the screen" full
wait_for full "kB of free memory" || fail "no free-memory figure on the screen" full
wait_for full "\"Alt+X\" to EXIT" || fail "no Alt+X hint on the screen" full
[ "$(tm display -p -t full '#{alternate_on}')" = 1 ] || fail "tamrod does not use the alternate screen" full
tm send-keys -t full M-x
wait_file "$work/full/rc" || fail "tamrod did not end on Alt+X" full
[ "$(cat "$work/full/rc")" = 0 ] || fail "exit code $(cat "$work/full/rc") after Alt+X, not 0" full
restored full

# 2. 70 x 20: the size message, then the screen once the window is 80 x 25.
tm new-session -d -s small -x 70 -y 20 "$(pane_command small)" || fail "tmux did not start"
wait_for small "tamrod needs a terminal of at least 80 x 25; this one is 70 x 20" ||
  fail "no message on a 70 x 20 terminal" small
screen_of small | grep -qF "kB of free memory" && fail "the screen was drawn on a too small terminal" small
tm resize-window -t small -x 80 -y 25
wait_for small "kB of free memory" || fail "no screen after enlarging the terminal to 80 x 25" small
screen_of small | grep -qF "tamrod needs a terminal" && fail "the size message stays after enlarging" small
tm send-keys -t small Escape x
wait_file "$work/small/rc" || fail "tamrod did not end on Esc x" small
[ "$(cat "$work/small/rc")" = 0 ] || fail "exit code $(cat "$work/small/rc") after Alt+X, not 0" small
restored small

# 3. Killed by SIGTERM or SIGHUP: the terminal is given back all the same.
for sig in TERM HUP; do
  name=sig$sig
  tm new-session -d -s $name -x 80 -y 25 "$(pane_command $name)" || fail "tmux did not start"
  wait_for $name "kB of free memory" || fail "no free-memory screen" $name
  wait_file "$work/$name/pid" || fail "no pid of tamrod" $name
  kill -$sig "$(cat "$work/$name/pid")"
  wait_file "$work/$name/rc" || fail "tamrod did not end on SIG$sig" $name
  [ "$(cat "$work/$name/rc")" -gt 128 ] || fail "exit code $(cat "$work/$name/rc") after SIG$sig" $name
  restored $name
done

# 4. Standard input not a terminal: a clear refusal, a non-zero exit code.
"$bin" </dev/null >"$work/out" 2>"$work/err"
rc=$?
[ $rc -ne 0 ] || fail "tamrod started without a terminal"
grep -qF "tamrod: standard input and output must be a terminal" "$work/err" ||
  fail "no message without a terminal: $(cat "$work/err")"
mkdir -p "$work/pipe"
tm new-session -d -s pipe -x 80 -y 25 \
  "cd '$work/pipe' && echo | '$bin' 2>err; echo \$? > rc; sleep 60" || fail "tmux did not start"
wait_file "$work/pipe/rc" || fail "tamrod waited with a pipe on standard input" pipe
[ "$(cat "$work/pipe/rc")" != 0 ] || fail "tamrod ran with a pipe on standard input"
grep -qF "standard input and output must be a terminal" "$work/pipe/err" ||
  fail "no message with a pipe on standard input"

echo "PASS: free-memory screen, Alt+X, terminal restored (also after SIGTERM, SIGHUP), size message, no-terminal refusal"
