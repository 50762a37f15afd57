#!/bin/bash
# The help contents at a new user's very first start, with the real program
# under Xvfb (the xcb platform, as users run it): no database is remembered
# and none is named on the command line, so the program shows its help
# contents and the file dialog. Once the database typed there is open and the
# main window shows, the help window is in front of it, where the user sees it
# (its white page shows on the screen); closed with Esc, it does not come
# back at the next start, which opens the remembered database.
# Arguments: program, helper.
set -euo pipefail
program="$1"
helper="$2"
source "$(dirname "$0")/common.sh"
e2e_world
mkdir -p "$HOME/data"

db="$HOME/data/first's [own] *db.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"
help="Veltrano Zedozada Information Manager - Help"
title="Bruvo (first's [own] *db) "
"$program" > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Select database file" 30 || fail "no file dialog at the first start"
"$helper" wait-title "$help" 5 || fail "no help contents at the first start"
sleep 1
"$helper" type "Select database file" "$db" || fail "could not type the database"
"$helper" wait-title "$title" 30 || fail "no main window"
sleep 2
# The help page is white; behind the main window nothing of it would show.
"$helper" find-color "$help" 255 255 255 > /dev/null || fail "the help contents are hidden behind the main window"
echo "help contents in front of the main window"
"$helper" keys "$help" Escape || fail "no keys"
"$helper" wait-gone "$help" 10 || fail "the help window stayed"
sleep 0.5
kill -TERM $pid
wait $pid || fail "the first run ended with $?"

# The next start opens the remembered database, without the help.
"$program" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "$title" 30 || fail "the remembered database did not open"
sleep 2
if "$helper" wait-title "$help" 0.5 > /dev/null 2>&1; then fail "the help contents came again"; fi
echo "the next start opens the remembered database without the help"
terminate_program
INNER

status=0
e2e_xvfb 150 "$program" "$helper" "$db" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database"; exit 1; }
echo "ok"
