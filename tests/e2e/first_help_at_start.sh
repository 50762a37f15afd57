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
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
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
e2e_help_in_front_after_pick "$help" "$db" "$title" "at the first start"
e2e_end_on_sigterm "the first run did not end with 0"

# The next start opens the remembered database, without the help.
"$program" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "$title" 30 || fail "the remembered database did not open"
sleep 2
if "$helper" wait-title "$help" 0.5 > /dev/null 2>&1; then fail "the help contents came again"; fi
echo "the next start opens the remembered database without the help"
terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$db"
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database"; exit 1; }
echo "ok"
