#!/bin/bash
# Data exchange in the real program under Xvfb, from the general menu:
#  1. on database A (one item, "first item" in "Agenda: Work"): "Export data
#     as CSV file", the path typed into the save dialog, "End of export.1
#     records exported.";
#  2. on a new, empty database B: "Import data from CSV file", the same path
#     typed into the open dialog, "End of import. 1 records imported."; B now
#     holds the item with its number;
#  3. the item's content is changed in B (behind the program's back);
#  4. on A again: "Synchronize local database with foreign database" (B is
#     the foreign database already chosen), space on "Synchronize", Yes to
#     "copy item FROM FOREIGN TO LOCAL?", OK to the summary and to
#     "Synchronization terminated.": A holds B's content;
#  5. each run ends on SIGTERM with 0 and both files pass the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_store_pair
csv="$HOME/data/items.csv"
"$helper" query "$b" "delete from repos" > /dev/null
for db in "$a" "$b"; do
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N date_last_cleanup 2999/01/01
done
"$helper" set-param "$a" - sync_foreign_database "$b"

e2e_inner_script <<'INNER'
# One run of the program on a database; the steps come from the named road.
program="$1"; helper="$2"; db="$3"; road="$4"; csv="$5"
name="$(basename "$db" .zuk)"
title="Bruvo ($name) "
e2e_start_program "$db"
# The general menu: Help, Quit, Lock, Change database, Change password,
# Rename, Save as, Export, Import, Synchronize, ...
# Each answer waits a second after its keys: the next window may bear the
# same title as the one just answered.
answer() {
  e2e_answer "$@"
  sleep 1
}
case "$road" in
export)
  e2e_general_menu 8
  "$helper" wait-title "Save As" 30 || fail "no save dialog"
  "$helper" keys "Save As" Control+a || fail "no keys"
  "$helper" type "Save As" "$csv" || fail "no typing"
  answer "Veltrano Zedozada" Return
  ;;
import)
  e2e_general_menu 9
  "$helper" wait-title "Open" 30 || fail "no open dialog"
  "$helper" keys "Open" Control+a || fail "no keys"
  "$helper" type "Open" "$csv" || fail "no typing"
  answer "Veltrano Zedozada" Return
  ;;
sync)
  e2e_general_menu 10
  sleep 2
  "$helper" keys - space || fail "no keys"
  answer "Synchronizing local and foreign databases" Return
  answer "Veltrano Zedozada" Return
  answer "Veltrano Zedozada" Return
  ;;
esac
terminate_program
INNER

road() {
  e2e_road "the $2 road" 150 "$program" "$helper" "$1" "$2" "$csv"
}

road "$a" export
[ -s "$csv" ] || { echo "FAILED: no CSV file"; exit 1; }
grep -q '"first item"' "$csv" || { echo "FAILED: the item is not in the file"; cat "$csv"; exit 1; }

road "$b" import
[ "$("$helper" query "$b" "select item_nr || ':' || item_title from repos")" = "1:first item" ] \
  || { echo "FAILED: the item was not imported"; exit 1; }

"$helper" query "$b" "update repos set item_content='changed in B' where item_nr=1" > /dev/null
road "$a" sync
[ "$("$helper" query "$a" "select item_content from repos where item_title='first item'")" = "changed in B" ] \
  || { echo "FAILED: the change did not come back"; exit 1; }

for db in "$a" "$b"; do
  "$helper" integrity "$db" | grep -qx ok || { echo "FAILED: $db fails the integrity check"; exit 1; }
done
echo "ok"
