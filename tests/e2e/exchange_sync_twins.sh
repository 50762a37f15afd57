#!/bin/bash
# Two items of one title in one category on the local side, one of them
# already in the foreign database, synchronised twice in the real program
# under Xvfb ("Synchronize local database with foreign database" from the
# general menu, space on "Synchronize"):
#  1. the first run asks only "Exporting to foreign database" for the item
#     the foreign side lacks; Return (Yes), OK to the summary and to
#     "Synchronization terminated.": both items are in both files;
#  2. the second run asks nothing: only "Synchronization terminated.";
#  3. each run ends on SIGTERM with 0 and both files pass the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_store_pair
meeting() {
  "$helper" query "$1" "insert into repos (collection, cat, item_title, item_content, seq) values ('Agenda', 'Work', 'Meeting', '$2', '00$3')" > /dev/null
}
meeting "$a" monday 2
meeting "$a" friday 3
meeting "$b" monday 2
for db in "$a" "$b"; do
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N date_last_cleanup 2999/01/01
done
"$helper" set-param "$a" - sync_foreign_database "$b"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; road="$4"
title="Bruvo ($(basename "$db" .zuk)) "
e2e_start_program "$db"
answer() {
  e2e_answer "$@"
  sleep 1
}
e2e_general_menu 10
sleep 2
"$helper" keys - space || fail "no keys"
case "$road" in
first)
  answer "Exporting to foreign database" Return
  answer "Veltrano Zedozada" Return
  answer "Veltrano Zedozada" Return
  ;;
second)
  # Only the end message: a question here would keep it from coming.
  answer "Veltrano Zedozada" Return
  ;;
esac
terminate_program
INNER

road() {
  e2e_road "the $1 run" 150 "$program" "$helper" "$a" "$1"
}
meetings() {
  "$helper" query "$1" "select group_concat(item_content, ' ') from (select item_content from repos where item_title='Meeting' order by item_content)"
}

road first
[ "$(meetings "$b")" = "friday monday" ] || { echo "FAILED: the foreign file holds '$(meetings "$b")'"; exit 1; }
road second
for db in "$a" "$b"; do
  [ "$(meetings "$db")" = "friday monday" ] || { echo "FAILED: $db holds '$(meetings "$db")'"; exit 1; }
  "$helper" integrity "$db" | grep -qx ok || { echo "FAILED: $db fails the integrity check"; exit 1; }
done
echo "ok"
