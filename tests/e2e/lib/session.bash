# Shared by the end-to-end scripts: the real tamrod in a detached tmux
# session named "run" at 80 x 25, driven by keys and read back from the pane,
# in a temporary working directory removed at the end. A script sets
# e2e_name, then sources this with the tamrod binary as $1.

# A test that cannot run here says why and ends with the code that ctest
# reports as skipped (SKIP_RETURN_CODE), never as passed.
skip() {
  echo "SKIP: $1"
  exit 77
}
command -v tmux >/dev/null 2>&1 || skip "tmux not installed"
[ $# -ge 1 ] && [ -x "$1" ] || { echo "usage: $0 path/to/tamrod"; exit 2; }
bin=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
golden="$here/golden"
work=$(mktemp -d)
sock_base="tamrod-${e2e_name:-e2e}-$$-$RANDOM"
sock_n=0
sock="$sock_base-0"

tm() { tmux -L "$sock" -f /dev/null "$@"; }
# A port at random for a server the script starts (rigctld, cwdaemon), below
# the range the kernel hands out to outgoing sockets: from that range a
# client reconnecting while the server is away may be given the server's own
# port and connect to itself, and the server could not come back on it.
random_server_port() {
  local low
  low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null)
  [ "${low:-0}" -gt 11000 ] 2>/dev/null || low=32768
  echo $((10000 + RANDOM % (low - 10000)))
}
# A server that was just killed may still hold its socket for a moment, and a
# client reaching it then fails with "server exited unexpectedly". So every
# start of a script that starts tamrod more than once gets a server of its
# own, and a start that fails anyway is tried again on a fresh server.
new_server() {
  tm kill-server >/dev/null 2>&1
  sock_n=$((sock_n + 1))
  sock="$sock_base-$sock_n"
}
# new_session NAME COLUMNS ROWS COMMAND
new_session() {
  local try
  for try in 1 2 3; do
    tm new-session -d -s "$1" -x "$2" -y "$3" "$4" && return 0
    sleep 0.5
    new_server
  done
  return 1
}
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
# A script may redefine it to show more when it fails.
on_fail() { :; }
fail() {
  echo "FAIL: $1"
  tm capture-pane -p -t run 2>/dev/null
  on_fail
  exit 1
}
screen() { tm capture-pane -p -t run; }
# Up to 15 s for the text to appear on the pane.
wait_for() {
  local i
  for i in $(seq 1 150); do
    screen 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited in vain for: $1"
}
# Sends keys one call at a time and lets the program take them.
keys() {
  local k
  for k in "$@"; do
    tm send-keys -t run "$k"
    sleep 0.05
  done
  sleep 0.2
}
type_text() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do
    tm send-keys -t run -l "${text:i:1}"
    sleep 0.03
  done
  sleep 0.2
}

# A fresh start's setup for RA3ABC (SOAB LP, Moscow, KO85, one operator and
# one address line) in CW or PH ($1), with the e-mail $2 and the club $3 (none
# when not given), up to the operating-mode list.
setup_station() {
  wait_for "ТАМРОД"
  keys Enter                       # contest title as offered
  wait_for "CW   PH"
  if [ "$1" = cw ]; then
    keys Left Enter
  else
    keys Enter                     # phone, as offered
  fi
  wait_for "участника :"
  type_text "ra3abc"
  keys Enter
  wait_for "log is not found. OK?"
  keys Enter
  wait_for "CHECK LOG"
  keys Enter                       # SOAB
  wait_for "LOW POWER"
  keys Down Enter                  # low power
  wait_for "QTH     :"
  type_text "Moscow"
  keys Enter
  wait_for "Y/N"
  keys N
  type_text "ko85"
  keys Enter
  wait_for "Name 1  :"
  type_text "Ivan Petrov"
  keys Enter Enter                 # one operator
  wait_for "Address :"
  type_text "Lenina 1"
  keys Enter Enter                 # one address line
  wait_for "E-Mail  :"
  [ -n "${2:-}" ] && type_text "$2"
  keys Enter
  wait_for "Club    :"
  [ -n "${3:-}" ] && type_text "$3"
  keys Enter
  wait_for "OPERATING"
}
setup_cw_station() { setup_station cw; }

# From the free-memory screen through the previous setup (Tamrod.ini and the
# log's header complete it) to the main screen: Ctrl+Enter at the title and
# at the call, then "y". previous_setup_form stops at the final question.
previous_setup_form() {
  wait_for "kB of free memory"
  keys Space
  wait_for "TEST"
  keys C-j
  wait_for "for previous setup"
  keys C-j
  wait_for "OK? (Y/N)"
}
previous_setup() {
  previous_setup_form
  keys y
  wait_for "Final score"
}

# Up to 10 s until the file $1 is there and not empty.
wait_file() {
  local i
  for i in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Alt+X and "y": tamrod ends, and the pane's command writes its exit code,
# which must be 0.
quit_tamrod() {
  keys M-x
  wait_for "Do you really want to quit?"
  keys y
  local i
  for i in $(seq 1 100); do
    [ -s "$work/exit" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/exit" 2>/dev/null)" = "0" ] || fail "exit code $(cat "$work/exit" 2>/dev/null)"
}

# The contacts in the log a script names as $log_file.
logged() { grep -a -c "^QSO:" "$log_file" 2>/dev/null || true; }
# Up to ${2:-20} s (messages take seconds) until the log holds $1 contacts.
wait_logged() {
  local i
  for i in $(seq 1 $((${2:-20} * 10))); do
    [ "$(logged)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the log does not hold $1 contacts"
}
