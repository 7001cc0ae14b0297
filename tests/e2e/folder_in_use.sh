#!/usr/bin/env bash
# Two real tamrods in one folder: the first holds it; the second, started
# while the first waits at its first prompt, says which process has the
# folder and ends with a non-zero exit code before any prompt, leaving every
# file as it was. The first goes on and logs; after it is killed outright
# (the lock goes with the process) a new copy gets the folder.
# Usage: folder_in_use.sh path/to/tamrod
set -u

e2e_name=folder
. "$(dirname "$(realpath "$0")")/lib/session.bash"

cp "$here/../../demo/Texts.lst" "$work/"
printf 'TEST\r\nRA3ABC\r\n3211011\r\n001KO85\r\nT1914040100\r\n' >"$work/Tamrod.ini"
printf '%s\r\n' "START-OF-LOG: 2.0" "CALLSIGN: RA3ABC" "SECTION (QTH-loc): KO85" "QTH: Moscow" "OP1: Ivan" \
  "ADDRESS: Lenina 1" \
  "QSO:  7000 PH 2026-12-22 1100 RA3ABC        001KO86    UA3XYZ        001KO86   31  KO     111 km" \
  >"$work/RA3ABC.CBR"
# Every file but the lock, with its content.
snapshot() { (cd "$work" && for f in *; do [ "$f" = Tamrod.lck ] || echo "$f $(md5sum <"$f")"; done); }

# The first copy, its process id written by the shell it replaces.
new_session run 80 25 \
  "cd '$work' && LANG=C.UTF-8 sh -c 'echo \$\$ > pid; exec \"\$0\"' '$bin'; echo \$? > '$work/exit'; sleep 60" ||
  fail "tmux did not start"
wait_for "kB of free memory"
first=$(cat "$work/pid")
before=$(snapshot)

# The second copy in the same folder.
second() {
  rm -f "$work/exit2"
  tm new-window -d -n second "cd '$work' && LANG=C.UTF-8 '$bin' 2>'$work/err2'; echo \$? > '$work/exit2'; sleep 60"
  wait_file "$work/exit2"
}
second || fail "the second copy did not end"
[ "$(cat "$work/exit2")" != 0 ] || fail "the second copy ended with exit code 0"
grep -q "is in use by another tamrod (process $first)" "$work/err2" ||
  fail "the second copy did not name the first: $(cat "$work/err2")"
grep -qF "($work)" "$work/err2" || grep -qF "($(realpath "$work"))" "$work/err2" ||
  fail "the second copy did not name the folder: $(cat "$work/err2")"
rm -f "$work/err2" "$work/exit2"
[ "$(snapshot)" = "$before" ] || fail "the second copy changed a file"
[ "$(cat "$work/Tamrod.lck")" = "$first" ] || fail "the lock file no longer names the first copy"

# The first copy goes on: the previous setup, and a contact.
previous_setup
log_file="$work/RA3ABC.CBR"
type_text "ua3aaa 5ko86+"
wait_logged 2
# Still refused while the first copy runs.
second || fail "the second copy did not end while the first logs"
[ "$(cat "$work/exit2")" != 0 ] || fail "the second copy ran beside the first"

# Killed outright, the first copy leaves no lock behind.
kill -KILL "$first"
sleep 0.3
rm -f "$work/err2" "$work/exit2"
tm new-window -d -n third "cd '$work' && LANG=C.UTF-8 '$bin' 2>'$work/err3'; echo \$? > '$work/exit3'; sleep 60"
for i in $(seq 1 150); do
  tm capture-pane -p -t run:third 2>/dev/null | grep -qF "kB of free memory" && break
  [ -s "$work/exit3" ] && fail "a copy after the kill did not get the folder: $(cat "$work/err3")"
  sleep 0.1
done
tm capture-pane -p -t run:third | grep -qF "kB of free memory" || fail "no free-memory screen after the kill"
[ "$(logged)" = 2 ] || fail "the log lost a contact"
echo "PASS: the second copy named process $first and the folder, ended non-zero and wrote nothing; after a kill" \
  "the next copy got the folder"
