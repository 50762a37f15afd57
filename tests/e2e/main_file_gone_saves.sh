#!/bin/bash
# Another program deletes, or replaces, the database file while the real
# program (under Xvfb) works on it, and the user goes on saving: a user's
# collection of about 10,000 items in a file whose name holds a quote and
# brackets.
#  1. the pad's first line is saved (F12); the file is deleted; the next key
#     writes the items again at the file's name and says so once; the second
#     line is saved, then a third, with no other message (no engine error);
#  2. another program puts a file of its own in place: within a few seconds,
#     with no key pressed, the program says once where the items were
#     written; a fourth line is saved with no other message; Ctrl+Q ends the
#     program with 0, asking nothing.
# The other program's file is untouched; the items and the four lines are in
# "<name> recovered.zuk", which passes the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

e2e_file_gone_stores

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; other="$4"; trace="$5"
title="Bruvo ("
e2e_start_to_pad

# No message may come: a window titled as the program's messages within the
# seconds given fails the run.
no_message() {
  if "$helper" wait-title "Veltrano Zedozada" "$1" >/dev/null 2>&1; then
    fail "$2"
  fi
}
save_line() {
  "$helper" type "$title" "$1" || fail "no typing"
  sleep 0.3
  "$helper" keys "$title" F12 || fail "no keys"
  sleep 0.5
}

# 1. Deleted: the next key writes the items again, before the save.
save_line "first line "
no_message 1 "a message at the first save"
rm -- "$db"
"$helper" keys "$title" F12 || fail "no keys"
e2e_answer "Veltrano Zedozada" Return
save_line "second line "
no_message 2 "another message after the items were written again"
save_line "third line "
no_message 2 "a message at a later save"

# 2. Replaced: the program finds it by itself.
mv -- "$other" "$db"
e2e_answer "Veltrano Zedozada" Return
save_line "fourth line "
no_message 2 "a message at the save after the replacement"
"$helper" keys "$title" Control+q || fail "no keys"
ended || fail "the program did not end"
exit_with_program
INNER

e2e_road "saves after the file was gone" 240 "$program" "$helper" "$db" "$other" "$trace"
grep -q "3027" <(tr -d '\r' < "$trace") && { echo "FAILED: an engine error was shown"; exit 1; }
[ "$(grep -c "have been written again" <(tr -d '\r' < "$trace"))" = 2 ] || { echo "FAILED: not told once for each change"; exit 1; }
[ "$("$helper" query "$db" "select count(*) from repos")" = 1 ] || { echo "FAILED: the other program's file was changed"; exit 1; }
[ "$("$helper" integrity "$kept")" = "ok" ] || { echo "FAILED: the kept file is damaged"; exit 1; }
[ "$("$helper" query "$kept" "select count(*) from repos where collection <> 'pad'")" = "$items" ] || { echo "FAILED: items lost at the replacement"; exit 1; }
pad="$("$helper" query "$kept" "select item_content from repos where collection='pad'")"
[ "$("$helper" query "$kept" "select count(*) from repos where collection='pad' and item_content like '*first line*second line*third line*fourth line*'")" = 1 ] \
  || { echo "FAILED: the pad holds '$pad'"; exit 1; }
echo "ok"
