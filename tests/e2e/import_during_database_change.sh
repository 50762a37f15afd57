#!/bin/bash
# The user picks a command of the general menu that closes the open database
# (another database, a new password) while a long CSV import runs in the real
# program (under Xvfb):
#  1. database A holds a few items of its own; a CSV file of another 200,000
#     items (contents over two lines, dates past and future) is beside it;
#  2. "Import data from CSV file" of that file on A;
#  3. while the import runs, the user opens the general menu and picks its
#     fifth entry;
#  4. the click and the keys wait until the import is over: the program does
#     not end, nor close the database under the import (no question for
#     another database or a new password comes); the user answers the end
#     message; the program ends on SIGTERM with 0;
#  5. A passes the integrity check and holds its own items and all the
#     file's items.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

a="$HOME/data/local a.zuk"
csv="$HOME/data/many items.csv"
"$helper" make-store "$a"
"$helper" user-collection "$a" Agenda 200
own="$("$helper" query "$a" "select count(*) from repos")"
awk 'BEGIN {
  printf "\"item_nr\",\"collection\",\"cat\",\"mark\",\"item_id\",\"seq\",\"item_title\",\"item_content\",\"date_expiry\",\"date_remind\",\"date_notified\",\"date_ref\",\r\n"
  for (i = 1; i <= 200000; i++)
    printf "\"%d\",\"Contacts\",\"Friends %d\",\"\",\"\",\"001\",\"Item %d\",\"line one of %d\r\nline two\",\"\",\"\",\"\",\"%04d-03-01 00:00:00\",\r\n", 100000 + i, i % 50, i, i, 1900 + i % 300
}' > "$csv"
e2e_set_params "$a" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N date_last_cleanup 2999/01/01

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; csv="$4"; trace="$5"; shots="$6"
title="Bruvo (local a) "
start_traced_program "$db" "$title"
e2e_past_due_notice
sleep 1
# 2. The import.
e2e_general_menu 9
"$helper" wait-title "Open" 30 || fail "no file dialog"
"$helper" keys "Open" Control+a || fail "no keys"
"$helper" type "Open" "$csv" || fail "no typing"
sleep 0.3
# 3. The fifth entry of the general menu while the import runs.
"$helper" click "$title" 15 300 3 || true
sleep 0.5
"$helper" keys - Down Down Down Down Down Return || true
sleep 0.5
[ -n "$shots" ] && "$helper" screenshot - "$shots/during.png"
# The import's end is told and answered (the first message since the import
# began, however long a busy machine takes over it); neither another database
# nor a new password is asked for, during the import or after it.
answered=0
quiet=0
deadline=$((SECONDS + 300))
while [ $answered -eq 0 ] || [ $quiet -lt 2 ]; do
  kill -0 $pid 2>/dev/null || fail "the program ended"
  [ $SECONDS -lt $deadline ] || fail "the import's end was never told"
  if "$helper" wait-title "Bruvo - Enter the database password" 0.2 > /dev/null 2>&1; then
    fail "the database was closed for another one under the import"
  elif "$helper" wait-title "Enter new password" 1 > /dev/null 2>&1; then
    fail "the password was changed under the import"
  elif "$helper" wait-title "Veltrano Zedozada" 1 > /dev/null 2>&1; then
    "$helper" keys "Veltrano Zedozada" Return || true
    answered=1
  else
    quiet=$((quiet + 1))
    continue
  fi
  quiet=0
  sleep 0.5
done
[ -n "$shots" ] && "$helper" screenshot - "$shots/after.png"
kill -0 $pid 2>/dev/null || fail "the program ended"
terminate_program
INNER

status=0
e2e_xvfb 400 "$program" "$helper" "$a" "$csv" "$trace" "${3:-}" || status=$?
tr -d '\r' < "$trace" | grep -iE "error|closed|import" | tail -20 || true
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
"$helper" integrity "$a" | grep -qx ok || { echo "FAILED: A does not open whole"; exit 1; }
n="$("$helper" query "$a" "select count(*) from repos")"
[ "$n" -eq $((own + 200000)) ] || { echo "FAILED: A holds $n items, not its $own and the file's 200000"; exit 1; }
dated="$("$helper" query "$a" "select count(*) from repos where item_nr > 100000 and date_ref like '*-03-01 00:00:00'")"
[ "$dated" -eq 200000 ] || { echo "FAILED: $dated of the file's items keep their date"; exit 1; }
echo ok
