#!/bin/bash
# A database switch after a start on a database named on the command line,
# with the real program under Xvfb (the xcb platform, as users run it), driven
# by mouse and keyboard. No database is remembered then, yet this is no first
# start: "Change database" shows its file dialog alone, without the help
# contents of a new user's first start, and the next database's windows come
# up with nothing of the help in front of them. The program still ends with 0.
# (A real first start shows the help: first_help_at_start.sh.)
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

first="$HOME/data/first.zuk"
second="$HOME/data/second.zuk"
for db in "$first" "$second"; do
  "$helper" make-store "$db"
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 show_tips_on_startup N
done

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; first="$3"; second="$4"
help="Veltrano Zedozada Information Manager - Help"
# No help window is up (none may come within the seconds given).
no_help() {
  if "$helper" wait-title "$help" "$1" > /dev/null 2>&1; then fail "the help contents came $2"; fi
}
"$program" "$first" > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Bruvo (first) " 30 || fail "no main window on the first database"
sleep 1
no_help 0.5 "at the start on the command line's database"

# The general menu by a right click; Help, Quit, Lock, Change database.
"$helper" click "Bruvo (first) " 300 300 3 || fail "no click"
"$helper" keys - Down Down Down Down Return || fail "no keys"
"$helper" wait-title "Select database file" 30 || fail "no file dialog at the switch"
no_help 2 "with the file dialog of the switch"
"$helper" type "Select database file" "$second" || fail "could not type the database"
"$helper" wait-title "Bruvo (second) " 30 || fail "no main window on the next database"
no_help 3 "after the switch"
echo "the switch showed no help"
terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$first" "$second"
"$helper" integrity "$second" | grep -qx ok || { echo "FAILED: the next database"; exit 1; }
echo "ok"
