#!/bin/bash
# A synchronisation that imports items already due keeps its questions in
# front, in the real program under Xvfb without a window manager: the local
# database holds nothing due, the foreign one two Agenda items past due and
# never told; only "import" is on. From the general menu, "Synchronize local
# database with foreign database", space on "Synchronize":
#  1. Return (Yes) on the first "Importing from foreign database"; the
#     second one comes up;
#  2. it is left up past the program's minute check: meanwhile no other
#     message comes, and the question stays the window on top where it
#     stands;
#  3. Return, pressed on whatever holds the keyboard, answers it (Yes); OK to
#     the summary and to "Synchronization terminated.";
#  4. only then the notice of the two items now due, and after it the
#     calendar;
#  5. the program ends on SIGTERM with 0; both items are in the local
#     database, told, and it passes the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"
e2e_store_pair
due="$(date -d '2 hours ago' '+%Y-%m-%d %H:%M:00')"
for t in "call the bank" "send the forms"; do
  "$helper" query "$b" "insert into repos (collection, cat, item_title, item_content, date_expiry) values ('Agenda', 'Work', '$t', 'today', '$due')" > /dev/null
done
for db in "$a" "$b"; do
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N date_last_cleanup 2999/01/01 \
    sound_path_expirations none sound_path_startup none
done
e2e_set_params "$a" - sync_foreign_database "$b" sync_import 1 sync_export 0 sync_overwrite_local 0 sync_overwrite_foreign 0

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo ($(basename "$db" .zuk)) "
question="Importing from foreign database"
message="Veltrano Zedozada"
start_traced_program "$db" "$title"
wait_trace "start_or_restart finished" || fail "the start did not finish"
e2e_general_menu 10
wait_trace "f_sync form_load end" || fail "the synchronisation window did not open"
sleep 1
"$helper" keys - space || fail "no keys"

# 1. The first question: Yes.
"$helper" wait-title "$question" 20 || fail "no first question"
sleep 1
"$helper" keys - Return || fail "no keys"
sleep 1
"$helper" wait-title "$question" 20 || fail "no second question"

# 2. Past the minute check: no other message, the question on top.
read -r x y w h < <(xwininfo -name "$question" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
  /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
[ -n "$h" ] || fail "the question's place is unknown"
for _ in $(seq 70); do
  if "$helper" wait-title "$message" 0.1 > /dev/null 2>&1; then
    fail "a message came up while the synchronisation asked its questions"
  fi
  top="$("$helper" top-title $((x + w / 2)) $((y + h / 2)) || true)"
  [ "$top" = "$question" ] || fail "\"$top\" covers the question"
  sleep 1
done

# 3. The keys answer the question on top; the summary, the end.
"$helper" keys - Return || fail "no keys"
"$helper" wait-title "$message" 20 || fail "no summary"
sleep 1
"$helper" keys - Return || fail "no keys"
sleep 1
"$helper" wait-title "$message" 20 || fail "no end of the run"
grep -q "calling Open_calendar" <(tr -d '\r' < "$trace") && fail "the calendar opened during the run"
"$helper" keys - Return || fail "no keys"

# 4. Then the notice of the items due, and the calendar.
sleep 1
"$helper" wait-title "$message" 20 || fail "no notice of the items due after the run"
sleep 1
"$helper" keys - Return || fail "no keys"
wait_trace "calling Open_calendar" || fail "no calendar after the notice"
sleep 1
terminate_program
INNER

e2e_traced_road "the run" 300 "$program" "$helper" "$a" "$trace"
told="$("$helper" query "$a" "select count(*) from repos where date_expiry is not null and date_notified is not null")"
[ "$told" = 2 ] || { echo "FAILED: $told of the 2 imported items are told"; exit 1; }
"$helper" integrity "$a" | grep -qx ok || { echo "FAILED: the local file fails the integrity check"; exit 1; }
echo "ok"
