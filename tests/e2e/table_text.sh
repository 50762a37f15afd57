#!/bin/bash
# Text as typed in the table view, and a record another program deletes while
# it is edited, in the real program under Xvfb:
#  1. start, with the trace on, on a user's Agenda of 10,000 items (due items
#     announced at the start) and one Money item whose title and content hold
#     no-break spaces, Arabic and Hebrew text and an emoji;
#  2. the general menu's "Open table for collection..." opens Money;
#  3. F2, " x" at the end of the title, Tab to the content, "y" at its end
#     and F12 save it: every character not typed stays as stored;
#  4. F2 and " z" again; meanwhile another program deletes the item; F12
#     tells the user so (a screenshot of the message is kept) and the trace
#     notes it; Esc, and No in the save question, drop the edit;
#  5. the program ends on SIGTERM with 0; the Agenda is whole, the Money item
#     is not written back, and the file passes the integrity check.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/text.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 10000 > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N
# Réunion, a no-break space and an Arabic word; "Prix", no-break spaces, the
# euro sign, a line break, a Hebrew word and an emoji.
title_sql="'R'||char(233)||'union'||char(160)||char(1575,1580,1578,1605,1575,1593)"
content_sql="'Prix'||char(160)||': 10'||char(160)||char(8364)||char(13,10)||char(1513,1500,1493,1501)||' '||char(128512)"
"$helper" query "$db" "insert into repos (collection, cat, item_title, item_content, seq) values ('Money', 'Bank', $title_sql, $content_sql, '001')"
agenda="$("$helper" query "$db" "select count(*) from repos where collection='Agenda'")"
want="$("$helper" query "$db" "select hex($title_sql||' x'), hex($content_sql||'y')")"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; saved="$5"; trace="$6"
title="Bruvo (text) "
start_traced_program "$db" "$title"
e2e_past_due_notice

# 2. Open table for collection... > Money (the fifth collection).
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - $(printf 'Down %.0s' $(seq 11)) Right Down Down Down Down Return || fail "no keys"
wait_trace "f_gentabx form_load slot=5" || fail "no Money table"
sleep 2

# 3. A change at the end of the title and of the content.
"$helper" keys "$title" F2 End space x Tab Control+End y F12 || fail "no keys"
wait_trace "f_gentabx saved item_nr=" || fail "the change was not saved"
sleep 1
"$helper" query "$db" "select hex(item_title), hex(item_content) from repos where collection='Money'" > "$saved" \
  || fail "could not read the saved item"

# 4. Another program deletes the item being edited.
"$helper" keys "$title" F2 End space z || fail "no keys"
sleep 1
"$helper" query "$db" "delete from repos where collection='Money'" || fail "the other program could not delete"
"$helper" keys "$title" F12 || fail "no F12"
wait_trace "f_gentabx not saved: item_nr=.* was deleted meanwhile" || fail "the deletion was not noticed"
"$helper" wait-title "Veltrano Zedozada Information Manager" 20 || fail "no message"
sleep 1
"$helper" screenshot - "$shot" || fail "no screenshot"
echo "screenshot: $shot"
"$helper" keys "Veltrano Zedozada Information Manager" Return || fail "no keys"
sleep 1
"$helper" keys "$title" Escape || fail "no Esc"
e2e_answer "Saving last changes" n
sleep 1

# 5. The end.
terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$db" "$shot" "$world/saved.txt" "$trace"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
saved="$(tr -d '\r' < "$trace" | grep -c "f_gentabx saved item_nr=")"
[ "$saved" -eq 1 ] || { echo "FAILED: $saved saves in the trace, one expected"; exit 1; }
# The saved texts: the title and content as stored, each with the typed
# characters at its end.
[ "$(cat "$world/saved.txt")" = "$want" ] \
  || { echo "FAILED: the saved texts differ from those typed: $(cat "$world/saved.txt"), expected $want"; exit 1; }
[ "$("$helper" query "$db" "select count(*) from repos where collection='Money'")" = "0" ] \
  || { echo "FAILED: the deleted item was written back"; exit 1; }
[ "$("$helper" query "$db" "select count(*) from repos where collection='Agenda'")" = "$agenda" ] \
  || { echo "FAILED: the Agenda lost items"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
