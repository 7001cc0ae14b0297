#!/usr/bin/env bash
# Lists the tests that ctest reported as skipped, from the JUnit files that
# `ctest --output-junit` wrote: one line per test with the reason it gave
# (an end-to-end script's "SKIP: ..." line, or the message after a
# GoogleTest "Skipped"). Usage: list_skipped.sh LABEL=FILE...
set -euo pipefail
for arg in "$@"; do
  label=${arg%%=*} file=${arg#*=}
  [ -f "$file" ] || continue
  awk -v label="$label" '
    function unescape(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
      gsub(/&amp;/, "\\&", s); return s
    }
    function report() {
      if (name != "" && skipped) printf "  %-6s %s: %s\n", label, name, reason == "" ? message : reason
      name = ""; skipped = 0; reason = ""; message = ""; after = 0
    }
    /<testcase / {
      report()
      if (match($0, /name="[^"]*"/)) name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
      skipped = $0 ~ /status="notrun"/
      next
    }
    /<skipped message=/ {
      if (match($0, /message="[^"]*"/)) message = unescape(substr($0, RSTART + 9, RLENGTH - 10))
      next
    }
    skipped && reason == "" {
      line = unescape($0); sub(/^[ \t]*(<system-out>)?/, "", line)
      if (line ~ /^SKIP: /) { reason = substr(line, 7); next }
      if (after && line != "" && line !~ /^\[/) { reason = line; next }
      after = line ~ /: Skipped$/
    }
    END { report() }
  ' "$file"
done
