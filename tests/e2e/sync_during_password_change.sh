#!/bin/bash
# The password of the local database is changed from the general menu while
# a long synchronisation runs in the real program (under Xvfb), on two
# drifted copies of a user's collection of about 20,000 items:
#  1. local A and foreign B hold the same collection; B's titles are changed
#     behind the program's back, and B holds two more collections, so the
#     run looks up every item of both;
#  2. on A: "Synchronize local database with foreign database" (B already
#     chosen, only the two overwrite options on), space on "Synchronize";
#  3. while it runs, "Change database password" gives A a password (asked
#     twice) and says it is set;
#  4. the run stops with its message that the local database was closed
#     under it, then "Synchronization terminated."; the program goes on and
#     ends on SIGTERM with 0;
#  5. A opens with the new password and passes the integrity check with all
#     its items; B passes it with all of its own.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

a="$HOME/data/local [a].zuk"
b="$HOME/data/foreign 'b'.zuk"
e2e_drifted_sync_pair "$a" "$b"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"; shots="$5"
title="Bruvo (local [a]) "
pw='sync "pw" 1'
start_traced_program "$db" "$title"
e2e_past_due_notice

# 2. The synchronisation.
e2e_general_menu 10
sleep 1
sleep 2
"$helper" keys - space || fail "no keys"
sleep 0.5

# 3. The password change from the general menu while the run goes on (the
#    program answers between its steps).
"$helper" click "$title" 15 300 3 || fail "no click"
sleep 1.5
[ -n "$shots" ] && "$helper" screenshot - "$shots/menu.png"
"$helper" keys - Down Down Down Down Down Return || fail "no keys"
"$helper" type "Enter new password" "$pw" || fail "no question for the new password"
sleep 1
"$helper" type "Repeat new password" "$pw" || fail "no question to repeat it"
sleep 1
[ -n "$shots" ] && "$helper" screenshot - "$shots/changed.png"
e2e_answer "Veltrano Zedozada" Return

# 4. The run's own end.
sleep 2
[ -n "$shots" ] && "$helper" screenshot - "$shots/stopped.png"
kill -0 $pid 2>/dev/null || fail "the program ended"
wait_trace "f_sync stopped: the local database was closed" || fail "no message that the run stopped"
e2e_answer "Veltrano Zedozada" Return
sleep 1
e2e_answer "Veltrano Zedozada" Return
sleep 1
kill -0 $pid 2>/dev/null || fail "the program ended"
terminate_program
INNER

status=0
e2e_xvfb 400 "$program" "$helper" "$a" "$trace" "${3:-}" || status=$?
tr -d '\r' < "$trace" | grep -iE "error|closed|terminated" | tail -20 || true
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
"$helper" integrity "$a" 'sync "pw" 1' | grep -qx ok || { echo "FAILED: the new password does not open A whole"; exit 1; }
"$helper" integrity "$b" | grep -qx ok || { echo "FAILED: B fails the integrity check"; exit 1; }
echo ok
