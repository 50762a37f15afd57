#!/bin/bash
# A content of one paragraph of 20 MB of words without a line end, in the real
# program under Xvfb:
#  1. start, with the trace on, on an Agenda of 10,000 items and one Money
#     item holding the paragraph;
#  2. the general menu's "Open table for collection..." opens Money;
#  3. F2, " x" at the end of the title, Tab to the content, "y" at its end
#     and F12 save it, all within a bound (the table was held for more than a
#     minute before);
#  4. the program ends on SIGTERM with 0; the content is the paragraph with
#     "y" at its end, with no line end added.
# Arguments: program, helper.
set -euo pipefail
program="$1"
helper="$2"
source "$(dirname "$0")/common.sh"
e2e_traced_world

db="$HOME/data/paragraph.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 10000 > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N
# 1,000,000 times "the lazy dog's words " (21 characters), ending in a word.
paragraph_sql="replace(hex(zeroblob(1000000)),'00','the lazy dog''s words ')||'end'"
"$helper" query "$db" "insert into repos (collection, cat, item_title, item_content, seq) values ('Money', 'Bank', 'page', $paragraph_sql, '001')"
want="$("$helper" query "$db" "select length($paragraph_sql||'y'), hex(substr($paragraph_sql, -40)||'y')")"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (paragraph) "
start_traced_program "$db" "$title"
e2e_past_due_notice

# 2. and 3. Open table for collection... > Money, then a change saved.
start=$(date +%s)
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - $(printf 'Down %.0s' $(seq 11)) Right Down Down Down Down Return || fail "no keys"
wait_trace "f_gentabx form_load slot=5" || fail "no Money table"
"$helper" keys "$title" F2 End space x Tab Control+End y F12 || fail "no keys"
wait_trace "f_gentabx saved item_nr=" || fail "the change was not saved"
echo "opened and saved in $(( $(date +%s) - start )) s"
[ $(( $(date +%s) - start )) -le 30 ] || fail "opening and saving took more than 30 s"

# 4. The end.
terminate_program
INNER

status=0
e2e_xvfb 300 "$program" "$helper" "$db" "$trace" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
got="$("$helper" query "$db" "select length(item_content), hex(substr(item_content, -41)) from repos where collection='Money'")"
[ "$got" = "$want" ] || { echo "FAILED: the saved content differs: $got, expected $want"; exit 1; }
[ "$("$helper" query "$db" "select instr(item_content, char(10)) + instr(item_content, char(13)) from repos where collection='Money'")" = "0" ] \
  || { echo "FAILED: a line end was added to the content"; exit 1; }
[ "$("$helper" query "$db" "select item_title from repos where collection='Money'")" = "page x" ] \
  || { echo "FAILED: the title was not saved"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
