#!/bin/bash
# A key typed on a question of the synchronisation answers that question
# only, never the next one before it is up. One item differs between the
# local and the foreign database, synchronised in the real program under
# Xvfb, overwriting allowed both ways ("Synchronize local database with
# foreign database" from the general menu, space on "Synchronize"):
#  1. on "copy item FROM FOREIGN TO LOCAL?": Tab to No, then Return, and
#     Return again before the screen changed (the X server serves the keys
#     first, then the program);
#  2. "copy item FROM LOCAL TO FOREIGN?" still comes up; Escape (Cancel) ends
#     the run, OK to "Synchronization terminated.": neither file changed;
#  3. the program ends on SIGTERM with 0 and both files pass the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_meeting_twins
for db in "$a" "$b"; do
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N date_last_cleanup 2999/01/01
done
e2e_set_params "$a" - sync_foreign_database "$b" sync_overwrite_local 1 sync_overwrite_foreign 1

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"
title="Bruvo ($(basename "$db" .zuk)) "
question="Synchronizing local and foreign databases"
e2e_start_program "$db"
e2e_general_menu 10
sleep 2
"$helper" keys - space || fail "no keys"
"$helper" wait-title "$question" 20 || fail "no first question"
sleep 1
"$helper" keys "$question" Tab || fail "no keys"
sleep 1
"$helper" keys-before-redraw "$question" Return Return || fail "no keys"
sleep 3
"$helper" wait-title "$question" 20 || fail "the second question was answered before it was up"
e2e_answer "$question" Escape
e2e_answer "Veltrano Zedozada" Return
sleep 1
terminate_program
INNER

e2e_road "the run" 150 "$program" "$helper" "$a"
e2e_meeting_twins_kept
echo "ok"
