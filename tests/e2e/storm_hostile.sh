#!/bin/bash
# A storm over items a user (or another program) left hostile, in the real
# program under Xvfb (the xcb platform):
#  1. a database with a user's Agenda of 2000 items and 150 "Misc" items whose
#     titles look like markup (one names a picture on disk), run right to left,
#     hold emoji or fill the 255 characters a title takes; the storm place of
#     "Misc" is stored as no window can take it (width 0, height "abc", left
#     -99999, top 1e308);
#  2. the general menu's "Open random map for collection...", "Misc": the
#     message about the 100 tags, then the storm;
#  3. it stays small (no tag is sized as markup with a picture in it) and
#     keeps running for a while without growing;
#  4. Esc pauses, Esc closes: the place stored is one a window can take;
#  5. the program ends on SIGTERM with 0 and the database passes its check.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"
"$helper" make-picture "$world/big.jpg" 1200 900

db="$HOME/data/hostile storm 'x' [1].zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 2000
"$helper" query "$db" "with recursive n(i) as (select 1 union all select i + 1 from n where i < 150)
  insert into repos (collection, cat, item_title, item_content)
  select 'Misc', 'Odd', case i % 5
    when 0 then '<b>bold ' || i || '</b> <img src=''$world/big.jpg''> <a href=''x''>link</a>'
    when 1 then 'שלום עולם مرحبا ' || i
    when 2 then '🎉🔥👩‍👩‍👧‍👦 ' || i
    when 3 then substr('T' || i || ' ' || replace(hex(zeroblob(130)), '00', 'ẞẞ'), 1, 255)
    else '<h1>' || i || '</h1>' end,
    '<html><img src=''$world/big.jpg''></html> ' || i from n" > /dev/null
"$helper" query "$db" "update repos set date_expiry = null, date_remind = null" > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt Y show_tips_on_startup N \
  "storm_Misc: _left" -99999 "storm_Misc: _top" 1e308 "storm_Misc: _width" 0 "storm_Misc: _height" abc

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; trace="$5"
title="Bruvo (hostile storm"
start_traced_program "$db" "$title"
sleep 1

# 2. "Open random map for collection...", then Misc, the 19th collection.
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - $(printf 'Down %.0s' $(seq 13)) Right $(printf 'Down %.0s' $(seq 18)) Return || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no message about the tags"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
wait_trace "f_storm form_load Misc tags=100\$" || fail "no storm of 100 tags"

# 3. Small, and not growing while it runs.
sleep 5
first="$(awk '/VmRSS/ {print $2}' /proc/$pid/status)"
[ "$first" -lt 400000 ] || fail "the storm takes ${first} kB"
sleep 20
last="$(awk '/VmRSS/ {print $2}' /proc/$pid/status)"
[ "$last" -lt $((first + 20000)) ] || fail "the storm grew from ${first} kB to ${last} kB"
"$helper" screenshot "$title" "$shot" || fail "no screenshot"

# 4. Esc pauses, Esc closes.
"$helper" keys "$title" Escape || fail "no keys"
sleep 1
"$helper" keys "$title" Escape || fail "no keys"
wait_trace "f_storm form_unload Misc tags=100\$" || fail "the storm did not close"
terminate_program
INNER

e2e_road "the road" 180 "$program" "$helper" "$db" "$shot" "$trace"
for key in width height; do
  v="$("$helper" get-param "$db" - "storm_Misc: _$key")"
  [ "${v%%.*}" -ge 1500 ] 2>/dev/null || { echo "FAILED: the storm was $key $v twips"; exit 1; }
done
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
