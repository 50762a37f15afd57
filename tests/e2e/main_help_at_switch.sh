#!/bin/bash
# The help contents at a database switch, with the real program under Xvfb
# (the xcb platform, as users run it), driven by mouse and keyboard: the
# program starts on a database named on its command line, so none is
# remembered; "Change database" then shows the help contents before its file
# dialog. Once the next database is chosen and its main window shows, the
# help window is in front of it, where the user sees it (its white page shows
# on the screen), and the program still ends with 0.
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
"$program" "$first" > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Bruvo (first) " 30 || fail "no main window on the first database"
sleep 1

# The general menu by a right click; Help, Quit, Lock, Change database.
"$helper" click "Bruvo (first) " 300 300 3 || fail "no click"
"$helper" keys - Down Down Down Down Return || fail "no keys"
e2e_help_in_front_after_pick "$help" "$second" "Bruvo (second) " "at the switch"
terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$first" "$second"
"$helper" integrity "$second" | grep -qx ok || { echo "FAILED: the next database"; exit 1; }
echo "ok"
