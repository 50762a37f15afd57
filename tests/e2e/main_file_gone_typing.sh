#!/bin/bash
# Another program deletes the database file while the user types in the pad
# of the real program (under Xvfb), on a collection of about 10,000 items.
# The user goes on typing a sentence, blanks included: the program writes the
# items again at the file's name and says so, but not in the middle of the
# typing. Every key typed reaches the pad, and the message waits until the
# user answers it (it is still up seconds after the typing stopped); then
# F12 saves, and Ctrl+Q ends the program with 0.
# The items and the whole sentence are in "<name> recovered.zuk", which
# passes the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

e2e_file_gone_stores

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo ("
e2e_start_to_pad

"$helper" type "$title" "first line " || fail "no typing"
sleep 0.3
"$helper" keys "$title" F12 || fail "no keys"
sleep 1
rm -- "$db"
# Typed at once, as a user who did not see anything happen.
"$helper" type "$title" "the quick brown fox jumps over the lazy dog" || fail "no typing"
sleep 3
"$helper" wait-title "Veltrano Zedozada" 0.5 >/dev/null 2>&1 || fail "the message was answered by the typing"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
sleep 1
"$helper" keys "$title" F12 || fail "no keys"
sleep 1
"$helper" keys "$title" Control+q || fail "no keys"
ended || fail "the program did not end"
exit_with_program
INNER

e2e_road "typing while the file was gone" 240 "$program" "$helper" "$db" "$trace"
[ "$(grep -c "have been written again" <(tr -d '\r' < "$trace"))" = 1 ] || { echo "FAILED: not told once"; exit 1; }
[ "$("$helper" integrity "$db")" = "ok" ] || { echo "FAILED: the kept file is damaged"; exit 1; }
[ "$("$helper" query "$db" "select count(*) from repos where collection <> 'pad'")" = "$items" ] || { echo "FAILED: items lost"; exit 1; }
pad="$("$helper" query "$db" "select item_content from repos where collection='pad'")"
[ "$("$helper" query "$db" "select count(*) from repos where collection='pad' and item_content like '*first line*the quick brown fox jumps over the lazy dog*'")" = 1 ] \
  || { echo "FAILED: the pad holds '$pad'"; exit 1; }
echo "ok"
