#!/usr/bin/env bash
# The real tamrod in tmux, as an operator typing a paper log: a fresh start
# through every step of the setup to the main screen in WRITELOG phone,
# contacts with typed times logged with "+", Alt+X and "y"; the log and
# Tamrod.ini are compared byte for byte with golden files. Then a second
# start takes the previous setup with Ctrl+Enter, reads the log back and
# logs one more contact.
# Usage: writelog_session.sh path/to/tamrod  (TAMROD_UPDATE_GOLDEN=1 rewrites the golden files)
set -u

e2e_name=writelog
. "$(dirname "$(realpath "$0")")/lib/session.bash"
start() {
  new_server
  rm -f "$work/exit"
  new_session run 80 25 \
    "cd '$work' && LANG=C.UTF-8 TERM=xterm-256color '$bin'; echo \$? > '$work/exit'; sleep 60" ||
    fail "tmux did not start"
  wait_for "kB of free memory"
  keys Space
}
# The date editor at start-up: the typed date of the paper log.
type_date() {
  wait_for "Date :"
  local i
  for i in $(seq 1 10); do keys BSpace; done
  type_text "2026-12-20"
  keys Enter
}
# The time entry starts in the minute with the previous contact's hour.
type_hour_and_minute() {
  keys BSpace BSpace BSpace
  type_text "$1"
}
log_contact() {
  type_text "$1"
  keys Space
  type_text "$2"
  keys +
}
compare() {
  local file=$1 name=$2
  if [ "${TAMROD_UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$work/$file" "$golden/$name"
    return
  fi
  cmp -s "$work/$file" "$golden/$name" || {
    diff <(cat -A "$golden/$name") <(cat -A "$work/$file")
    fail "$file differs from $name"
  }
}

cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$work/"

# --- first start: every step of the setup -------------------------------
start
setup_station ph "op@example.org" "Radio club"
wait_for "WRITELOG"
keys Down Enter                  # WRITELOG; phone has no keying port step
wait_for "Sent NR :"
keys Enter                       # 001 as offered
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
type_date

type_hour_and_minute 1230
log_contact UA3TYS 005KO91       # a new field on 7 MHz
wait_for "464 km"
type_text 35
log_contact RK3AWL 12KO85        # two-digit serial, own square
type_text 41
log_contact UA3TYS 007           # again on 7 MHz: its locator is offered, no points
type_text 50
keys M-b                         # to 14 MHz
log_contact UA9XYZ 1234MO06      # four-digit serial, a field far away
sleep 0.3
quit_tamrod
compare RA3ABC.CBR writelog_first.CBR
compare Tamrod.ini writelog_first.ini

# --- second start: the previous setup, the log read back ------------------
start
wait_for "ТАМРОД"
keys C-j
wait_for "for previous setup"
keys C-j
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
type_date
screen | grep -qF "UA9XYZ" || fail "the read-back contacts are not in the QSO list"
screen | grep -qF "005KO85" || fail "the next serial number is not 005"
type_text 55
log_contact RZ3AA 3KO85
sleep 0.3
quit_tamrod
[ -f "$work/RA3ABC.BAK" ] || fail "no backup of the previous log"
compare RA3ABC.CBR writelog_second.CBR
compare RA3ABC.BAK writelog_first.CBR
compare Tamrod.ini writelog_second.ini
echo "PASS"
