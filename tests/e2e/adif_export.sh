#!/usr/bin/env bash
# The real tamrod as a Linux program: --version (the CMake project's
# version), --help and a wrong option without a terminal; --adif writes the
# log of Tamrod.ini's callsign, or a log named by its path, as CALL.adi
# beside it, which an independent ADIF parser (the npm package
# adif-parser-ts, installed into the build tree) reads back and checks
# against every contact of the log. Then a contest run in tmux logs one more
# contact and quits: the quit lines on the terminal name the log, the
# contacts, the score, the ADIF file and the address of Address.ini, and the
# ADIF file written at the quit holds the new contact too. Alt+X in the setup
# of the next run leaves a line saying the log is as it was.
# Usage: adif_export.sh path/to/tamrod
set -u

e2e_name=adif
. "$(dirname "$(realpath "$0")")/lib/session.bash"
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || skip "node and npm not installed"
fixture="$here/../adif"

# The parser, once per build tree, exactly as the lock file names it.
parser="$(dirname "$bin")/adif-check"
if [ ! -f "$parser/node_modules/adif-parser-ts/package.json" ] ||
  ! cmp -s "$fixture/package-lock.json" "$parser/package-lock.json"; then
  rm -rf "$parser"
  mkdir -p "$parser"
  cp "$fixture/package.json" "$fixture/package-lock.json" "$parser/"
  out=$(cd "$parser" && npm ci --no-audit --no-fund 2>&1) || {
    rm -rf "$parser"
    skip "adif-parser-ts could not be installed: $(echo "$out" | tail -n 3)"
  }
fi
check_adif() { NODE_PATH="$parser/node_modules" node "$fixture/check_adif.js" "$@"; }

version=$(sed -n 's/^project(tamrod VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# --- no terminal: --version, --help, a wrong option ----------------------
[ "$("$bin" --version </dev/null | head -n 1)" = "tamrod $version" ] || fail "--version: $("$bin" --version </dev/null)"
"$bin" --help </dev/null >"$work/help" || fail "--help ended with $?"
grep -q "^Usage: tamrod" "$work/help" || fail "--help: $(head -n 3 "$work/help")"
"$bin" --frobnicate </dev/null >"$work/out" 2>"$work/err"
rc=$?
[ $rc = 2 ] || fail "a wrong option ended with $rc, not 2"
grep -q "unknown option '--frobnicate'" "$work/err" || fail "a wrong option: $(cat "$work/err")"
# Output that cannot be written is an error, not a silent success.
for option in --version --help; do
  "$bin" $option </dev/null >/dev/full 2>"$work/err" && fail "$option to a full disk ended with 0"
  grep -q "standard output: No space left on device" "$work/err" || fail "$option to a full disk: $(cat "$work/err")"
done

# --- --adif in a contest folder ------------------------------------------
# A folder named in Russian, as an operator here names one: the lines that
# name the files give it as it is named.
contest="$work/Соревнования 2027"
mkdir -p "$contest"
cp "$fixture/RA3ABC.CBR" "$contest/"
# Phone, OPERATING on 14 MHz: a previous setup taken with Ctrl+Enter.
printf 'TEST\r\nRA3ABC\r\n4217011\r\n008KO85\r\nT1914040100\r\n' >"$contest/Tamrod.ini"
out=$("$bin" -C "$contest" --adif </dev/null 2>&1) || fail "--adif ended with $?: $out"
[ "$out" = "tamrod: 7 contacts of $contest/RA3ABC.CBR written to $contest/RA3ABC.adi" ] || fail "--adif said: $out"
check_adif "$contest/RA3ABC.CBR" "$contest/RA3ABC.adi" "$version" || fail "the ADIF file does not match the log"

# A log named by its path, from another folder: the same records.
cp "$contest/RA3ABC.adi" "$work/first.adi"
(cd "$work" && "$bin" --adif "Соревнования 2027/RA3ABC.CBR" </dev/null >/dev/null) || fail "--adif LOG ended with $?"
cmp -s <(grep -v CREATED_TIMESTAMP "$work/first.adi") <(grep -v CREATED_TIMESTAMP "$contest/RA3ABC.adi") ||
  fail "--adif LOG wrote another file than --adif"

# Nothing to export: a clear message and exit code 1.
mkdir -p "$work/empty"
"$bin" -C "$work/empty" --adif </dev/null 2>"$work/err"
rc=$?
[ $rc = 1 ] || fail "--adif without a log ended with $rc, not 1"
grep -q "names no callsign" "$work/err" || fail "--adif without a log: $(cat "$work/err")"

# --- a contest run and its quit ------------------------------------------
cp "$here/../../demo/Stns.lst" "$here/../../demo/Texts.lst" "$contest/"
printf 'CW=cwlog@contest.example\r\nPH=phlog@contest.example\r\n' >"$contest/Address.ini"
new_session run 80 25 \
  "cd '$contest' && LANG=C.UTF-8 TERM=xterm-256color '$bin'; echo \$? > '$work/exit'; sleep 60" ||
  fail "tmux did not start"
wait_for "kB of free memory"
keys Space
wait_for "ТАМРОД"
keys C-j                          # the previous setup
wait_for "участника :"
keys C-j
wait_for "OK? (Y/N)"
keys y
wait_for "Alt+H = HELP"
type_text "ua3eee"
keys Space
type_text "009KO91"
keys C-j                          # logged without sending
log_file="$contest/RA3ABC.CBR"
wait_logged 8
quit_tamrod
# The lines as printed, joined where the terminal wrapped them.
said=$(tm capture-pane -p -J -t run)
grep -qF "tamrod: 8 contacts in $contest/RA3ABC.CBR, final score " <<<"$said" || fail "no line on the log"
grep -qF "ADIF for a logbook: $contest/RA3ABC.adi; send the log to phlog@contest.example" <<<"$said" ||
  fail "no line on the ADIF file and the address"
grep -q "<CALL:6>UA3EEE " "$contest/RA3ABC.adi" || fail "the new contact is not in the ADIF file"
check_adif "$contest/RA3ABC.CBR" "$contest/RA3ABC.adi" "$version" || fail "the ADIF file of the quit does not match the log"

# --- Alt+X in the setup of the next run ----------------------------------
rm -f "$work/exit"
cp "$contest/RA3ABC.CBR" "$work/before.CBR"
new_server
new_session run 80 25 \
  "cd '$contest' && LANG=C.UTF-8 TERM=xterm-256color '$bin'; echo \$? > '$work/exit'; sleep 60" ||
  fail "tmux did not start"
wait_for "kB of free memory"
keys Space
wait_for "ТАМРОД"
keys M-x
wait_file "$work/exit" || fail "Alt+X in the setup did not end the program"
[ "$(cat "$work/exit")" = 0 ] || fail "Alt+X in the setup ended with $(cat "$work/exit")"
tm capture-pane -p -J -t run |
  grep -qF "tamrod: left before the contest began; the log $contest/RA3ABC.CBR (8 contacts) is as it was" ||
  fail "no line on the log after Alt+X in the setup"
cmp -s "$work/before.CBR" "$contest/RA3ABC.CBR" || fail "Alt+X in the setup changed the log"
echo "PASS"
