#!/bin/bash
# The calendar's popup menu acts on the line the user pressed, in the real
# program under Xvfb (the xcb platform, a screen of 1280 x 1024), however
# long the menu stays open: on a database with two bills past due (told
# already) and an item due today at 23:59,
#  1. the start opens the calendar (today's list holds the current item);
#     CTRL+F3 brings it up;
#  2. a right click on the second line of the expired list ("Old bill"),
#     the menu left open past the ticks of the program's timers, then "Set
#     expiration date = today for selected item": "Old bill" expires and is
#     reminded today at its own time, the item of today's list keeps its dates;
#  3. a right click on the first line of the expired list ("Older bill"), the
#     menu left open again, then "Delete selected item (DEL)" and Yes:
#     "Older bill" is deleted, the other two stay;
#  4. the program ends on SIGTERM with 0, and the database passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# The item of today must stay today's until the end of the run.
e2e_skip_near_midnight
e2e_begin_traced "$@"

db="$HOME/data/popup [cal].zuk"
"$helper" make-store "$db"
older="$(date -d '5 days ago' '+%Y-%m-%d 10:00:00')"
old="$(date -d '3 days ago' '+%Y-%m-%d 14:30:00')"
today_item="$(date '+%Y-%m-%d 23:59:00')"
moved="$(date '+%Y-%m-%d 14:30:00')"
add() {
  "$helper" query "$db" "insert into repos (collection, cat, item_title, date_expiry, date_remind, date_notified) values ('Agenda', 'Misc', '$1', '$2', $3, $4)" > /dev/null
}
add "Older bill" "$older" "'$older'" "'$older'"
add "Old bill" "$old" "'$old'" "'$old'"
add "Today thing" "$today_item" null null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N \
  sound_path_startup none sound_path_expirations none

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (popup [cal]) "
start_traced_program "$db" "$title"

# 1. The due check opens the calendar without a notice; CTRL+F3.
wait_trace "calendar form_load end" || fail "the calendar did not open"
sleep 1
"$helper" keys "$title" Control+F3 || fail "no keys"
sleep 1

# 2. The second line of the expired list, the menu open past the ticks.
"$helper" click "$title" 150 110 3 || fail "no click"
sleep 2.5
# Run is disabled (the item holds nothing to run) and skipped: the fourth
# entry down is "Set expiration date = today for selected item".
"$helper" keys - Down Down Down Down Return || fail "no keys"
sleep 1.5

# 3. The first line of the expired list, the menu open past the ticks; Delete.
"$helper" click "$title" 150 94 3 || fail "no click"
sleep 2.5
"$helper" keys - Down Return || fail "no keys"
e2e_answer "Deleting item" Alt+y
sleep 1.5

# 4. The end.
terminate_program
INNER

e2e_traced_road "the run" 150 "$program" "$helper" "$db" "$trace"
rows="$("$helper" query "$db" "select item_title, date_expiry, ifnull(date_remind, '-') from repos where date_expiry is not null order by item_title" | tr '\n' ';')"
expected="Old bill|$moved|$moved;Today thing|$today_item|-;"
[ "$rows" = "$expected" ] || { echo "FAILED: the items are \"$rows\", not \"$expected\""; exit 1; }
[ "$("$helper" integrity "$db")" = "ok" ] || { echo "FAILED: the file is damaged"; exit 1; }
echo "ok"
