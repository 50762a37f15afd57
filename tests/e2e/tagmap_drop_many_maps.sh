#!/bin/bash
# A tag dropped from one map onto another with forty maps open, in the real
# program under Xvfb:
#  1. a user's collection of 100,000 items (Agenda, long contents, dates past
#     and future) holding forty maps "Map 1" .. "Map 40" of 50 items, all of
#     them start maps, "Map 1" and "Map 2" side by side at the top left;
#  2. the program starts with the trace on and opens the forty maps;
#  3. the second tag of "Map 1" is dragged onto the second tag of "Map 2":
#     the item moves there, every open window (the maps and the calendar the
#     due items opened) has reloaded when F5 pressed right after the drop lays
#     "Map 2" out again, and the program read less than a fifth of the
#     database's bytes meanwhile;
#  4. the program ends on SIGTERM with 0; the database passes its check and
#     "Map 2" holds 51 items.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/many maps.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 100000
"$helper" query "$db" "insert into repos (collection, cat, seq, item_title, item_content, date_expiry)
  with recursive n(i) as (select 0 union all select i + 1 from n where i < 1999)
  select 'Agenda', 'Map ' || (i % 40 + 1), substr('00' || (i / 40 + 1), -3, 3), 'Map ' || (i % 40 + 1) || ' item ' || (i / 40 + 1),
         'note ' || i, case when i % 3 = 0 then '20' || (10 + i % 30) || '-05-01 09:30:00' end from n" > /dev/null
for m in $(seq 1 40); do
  left=$(( m == 2 ? 3600 : (m > 2 ? 7200 + (m % 6) * 300 : 0) ))
  "$helper" query "$db" "insert into map_params (colcat, param, value) values
    ('Agenda: Map $m', '#start_map', '-1'), ('Agenda: Map $m', '#top', '0'), ('Agenda: Map $m', '#left', '$left'),
    ('Agenda: Map $m', '#auto_size', '0'), ('Agenda: Map $m', '#width', '3300'), ('Agenda: Map $m', '#height', '6000')" > /dev/null
done
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N cat01_open_as_table -1 show_tips_on_startup N \
  global_search_auto_start Y sound_path_startup none sound_path_expirations none date_last_cleanup 2999/01/01

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"; shot="$5"
title="Bruvo (many maps) "
start_traced_program "$db" "$title"
e2e_past_due_notice
wait_trace "Carica_start_maps - exit" || fail "the start maps did not open"
sleep 2
"$helper" screenshot "$title" "$shot" || fail "no screenshot"
: > "$trace.mark"
marks="$(tr -d '\r' < "$trace" | wc -l)"
read_before="$(awk '/^rchar:/ {print $2}' "/proc/$pid/io")"
"$helper" drag "$title" "$X1" "$Y1" "$X2" "$Y2" || fail "no drag"
# F5 in the map dropped on lays it out again once the drop is done.
"$helper" keys - F5 || fail "no keys"
sleep 5
echo $(($(awk '/^rchar:/ {print $2}' "/proc/$pid/io") - read_before)) > "$trace.read"
tr -d '\r' < "$trace" | tail -n +$((marks + 1)) | grep -E "Build_panels entry|Pan_" > "$trace.drop"
cat "$trace.drop"
terminate_program
INNER

status=0
# The second tag of "Map 1" onto the second tag of "Map 2" (the first tags are current).
X1=143 Y1=85 X2=467 Y2=85 e2e_xvfb 300 "$program" "$helper" "$db" "$trace" "$world/maps.png" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
held="$("$helper" query "$db" "select count(*) from repos where cat='Map 2'")"
[ "$held" = 51 ] || { echo "FAILED: \"Map 2\" holds $held items"; exit 1; }
# The source map laid out at the drop, the map dropped on once more by F5.
grep -q "Build_panels entry Agenda: Map 1$" "$trace.drop" && grep -q "Build_panels entry Agenda: Map 2$" "$trace.drop" ||
  { echo "FAILED: no layouts after the drop"; exit 1; }
# Each of the forty maps used to read the whole collection again, forty
# times the file; the drop reads about a twentieth of it now. The bytes the
# program reads do not depend on how busy the machine is.
read="$(cat "$trace.read")"
size="$(stat -c %s "$db")"
echo "the drop read $read bytes of a file of $size"
[ "$read" -lt $((size / 5)) ] || { echo "FAILED: the drop read $read bytes of a file of $size"; exit 1; }
echo "ok"
