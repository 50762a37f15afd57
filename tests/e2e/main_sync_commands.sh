#!/bin/bash
# The general menu's "Quit the program" and "Rename database" while a long
# synchronisation runs in the real program (under Xvfb), on two drifted
# copies of a user's collection of about 20,000 items:
#  1. local A and foreign B hold the same collection; B's titles are changed
#     behind the program's back, and B holds two more collections, so the
#     run looks up every item of both;
#  2. on A: "Synchronize local database with foreign database" (B already
#     chosen, only the two overwrite options on), space on "Synchronize";
#  3. while it runs, "Quit the program": the program says the synchronisation
#     runs, and goes on;
#  4. "Rename database" with a new name: said the same way; nothing is
#     renamed;
#  5. the run ends with "Synchronization terminated."; "Quit the program"
#     then ends the program with 0;
#  6. A, under its own name, and B pass the integrity check with all their
#     items.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

a="$HOME/data/local a.zuk"
b="$HOME/data/foreign b.zuk"
e2e_drifted_sync_pair "$a" "$b"
items_a="$("$helper" query "$a" "select count(*) from repos")"
items_b="$("$helper" query "$b" "select count(*) from repos")"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (local a) "
kept() { grep -c "f_sync kept open: the synchronization is running" <(tr -d '\r' < "$trace") || true; }
start_traced_program "$db" "$title"
e2e_past_due_notice

# 2. The synchronisation.
e2e_general_menu 10
sleep 3
"$helper" keys - space || fail "no keys"
sleep 0.5

# 3. Quit while it runs: told, the program goes on.
e2e_general_menu 2
wait_trace "f_sync kept open" || fail "quit during the run said nothing"
e2e_answer "Veltrano Zedozada" Return
kill -0 $pid 2>/dev/null || fail "the program ended"

# 4. Rename while it runs: told, nothing renamed.
e2e_general_menu 6
"$helper" type "Renaming the current database" "renamed.zuk" || fail "no question for the new name"
for _ in $(seq 100); do [ "$(kept)" -ge 2 ] && break; sleep 0.1; done
[ "$(kept)" -ge 2 ] || fail "the rename during the run said nothing"
e2e_answer "Veltrano Zedozada" Return
kill -0 $pid 2>/dev/null || fail "the program ended"

# 5. The run's messages are answered up to its end (the first message since
#    the rename's, however long a busy machine takes over the run, then 20 s
#    without one); then the quit ends the program.
answered=0
quiet=0
deadline=$((SECONDS + 300))
while [ $answered -eq 0 ] || [ $quiet -lt 20 ]; do
  kill -0 $pid 2>/dev/null || fail "the program ended"
  [ $SECONDS -lt $deadline ] || fail "the run's end was never told"
  if "$helper" wait-title "Veltrano Zedozada" 1 > /dev/null 2>&1; then
    sleep 0.5
    "$helper" keys "Veltrano Zedozada" Return || true
    answered=1
    quiet=0
  else
    quiet=$((quiet + 1))
  fi
done
sleep 1
kill -0 $pid 2>/dev/null || fail "the program ended"
e2e_general_menu 2
ended || fail "quit after the run did not end the program"
exit_with_program
INNER

status=0
e2e_xvfb 400 "$program" "$helper" "$a" "$trace" || status=$?
tr -d '\r' < "$trace" | grep -iE "error|f_sync|rename" | tail -20 || true
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
[ -e "$HOME/data/renamed.zuk" ] && { echo "FAILED: the database was renamed under the run"; exit 1; }
"$helper" integrity "$a" | grep -qx ok || { echo "FAILED: A does not open whole"; exit 1; }
"$helper" integrity "$b" | grep -qx ok || { echo "FAILED: B does not open whole"; exit 1; }
[ "$("$helper" query "$a" "select count(*) from repos")" -eq "$items_a" ] || { echo "FAILED: A lost items"; exit 1; }
[ "$("$helper" query "$b" "select count(*) from repos")" -eq "$items_b" ] || { echo "FAILED: B lost items"; exit 1; }
echo ok
