#!/bin/bash
# Another program deletes, or replaces, the database file while the real
# program (under Xvfb) works on it: a user's collection of about 10,000 items
# in a file whose name holds a quote and brackets.
#  1. the pad gets a line; the file is deleted; a logout (SIGTERM) ends the
#     program with 0, and the file is there again with every item, the pad's
#     line, and passes the integrity check;
#  2. the program starts on it again; the pad gets another line; another
#     program puts a file of its own in its place; the program says once,
#     within a second, where the items were written; at Ctrl+Q the pad's
#     question is answered Yes, the program ends with 0; the other program's file is untouched, and the items and both
#     lines are in "<name> recovered.zuk".
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

e2e_file_gone_stores

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; other="$4"; trace="$5"
title="Bruvo ("
start_with_pad() {
  e2e_start_to_pad
  "$helper" type "$title" "$1" || fail "no typing"
  sleep 0.5
}

# 1. Deleted, then a logout.
start_with_pad "typed before the delete"
rm -- "$db"
kill -TERM $pid
ended || fail "the program did not end at the logout"
wait $pid || fail "the program ended with $?"
[ -f "$db" ] || fail "the items were not written again"

# 2. Replaced, then Ctrl+Q.
start_with_pad "typed before the other file came"
mv -- "$other" "$db"
e2e_answer "Veltrano Zedozada" Return
"$helper" keys "$title" Control+q || fail "no keys"
e2e_answer "Bruvo - Pad" Return
ended || fail "the program did not end"
exit_with_program
INNER

e2e_road "the file gone" 240 "$program" "$helper" "$db" "$other" "$trace"
[ "$("$helper" query "$db" "select count(*) from repos")" = 1 ] || { echo "FAILED: the other program's file was changed"; exit 1; }
[ "$("$helper" integrity "$kept")" = "ok" ] || { echo "FAILED: the kept file is damaged"; exit 1; }
[ "$("$helper" query "$kept" "select count(*) from repos where collection <> 'pad'")" = "$items" ] || { echo "FAILED: items lost"; exit 1; }
pad="$("$helper" query "$kept" "select replace(replace(item_content, char(13), '<CR>'), char(10), '<LF>') from repos where collection='pad'")"
# The pad opens with its cursor at the start: the second line comes first.
[ "$pad" = "typed before the other file came<CR><LF>typed before the delete<CR><LF>" ] || { echo "FAILED: the pad holds '$pad'"; exit 1; }
echo "ok"
