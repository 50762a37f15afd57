#!/bin/bash
# A user's items through a CSV file and back, in the real program under Xvfb:
#  1. database A holds about 10,000 items of two collections (long contents
#     over many lines, dates past and future, references "> map", categories
#     with quotes, * ? [ ] and commas) and a few hostile ones (quotes before
#     commas and line ends, semicolons, emoji, a lone CR, a content of quotes
#     only, an empty title, the first and last dates the program holds);
#  2. "Export data as CSV file" on A into a file whose name holds blanks, a
#     comma and an underscore;
#  3. "Import data from CSV file" of that file on a new, empty database B;
#  4. the same file converted to UTF-16 (as other programs save "Unicode"
#     text) imported on a new, empty database C;
#  5. B and C hold exactly the items of A, field by field, and every file
#     passes the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"
command -v iconv > /dev/null || { echo "no iconv: skipped"; exit 77; }

a="$HOME/data/a.zuk"
b="$HOME/data/b.zuk"
c="$HOME/data/c.zuk"
csv="$HOME/data/items, all_2026 - copy.csv"
csv16="$HOME/data/items utf16.csv"
for db in "$a" "$b" "$c"; do
  "$helper" make-store "$db"
done
"$helper" query "$b" "delete from repos" > /dev/null
"$helper" query "$c" "delete from repos" > /dev/null
"$helper" user-collection "$a" Agenda 6000
"$helper" user-collection "$a" Contacts 4000
"$helper" query "$a" "insert into repos (collection, cat, mark, item_id, seq, item_title, item_content, date_expiry, date_remind, date_ref) values
  ('Agenda', 'Home', 'x', '7+', '001', 'Quotes \"before\", commas', 'a \"\",b\" ,c\"' || char(13) || char(10) || '\"5\",\"Agenda\",\"Work\",', '0100-01-01 00:00:00', '9999-12-31 23:59:59', '1999-12-31 23:59:59'),
  ('Agenda', 'Home', null, null, null, 'Semicolons; emoji 😀; café', 'one;two;三' || char(13) || 'lone CR', null, null, '2087-02-28 12:00:00'),
  ('Agenda', 'Home', '', '', '', '', '\"\"\"\"', null, null, null),
  ('Contacts', 'Friends', '-5', '1e300', '9223372036854775808', '2024', '   ', '2026-02-03 04:05:06', null, null)" > /dev/null
# The dated items were told long ago: no notice of due items at the start,
# only the calendar.
"$helper" query "$a" "update repos set date_notified = '2026-01-02 03:04:05'
  where date_expiry is not null or date_remind is not null" > /dev/null
for db in "$a" "$b" "$c"; do
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N date_last_cleanup 2999/01/01 show_tips_on_startup N
done

e2e_inner_script <<'INNER'
# One run of the program on a database; the steps come from the named road.
program="$1"; helper="$2"; db="$3"; road="$4"; csv="$5"; trace="$6"
name="$(basename "$db" .zuk)"
title="Bruvo ($name) "
start_traced_program "$db" "$title"
if [ "$road" = export ]; then
  # The items due open the calendar at the start.
  wait_trace "Open_calendar after load" || fail "no calendar"
  sleep 1
  "$helper" keys "$title" Escape || fail "no keys"
fi
sleep 1
# The general menu: Help, Quit, Lock, Change database, Change password,
# Rename, Save as, Export, Import, ...
case "$road" in
export) e2e_general_menu 8; dialog="Save As" ;;
import) e2e_general_menu 9; dialog="Open" ;;
esac
"$helper" wait-title "$dialog" 30 || fail "no file dialog"
"$helper" keys "$dialog" Control+a || fail "no keys"
"$helper" type "$dialog" "$csv" || fail "no typing"
# The end message comes when the work is done.
"$helper" wait-title "Veltrano Zedozada" 120 || fail "no end message"
sleep 0.5
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
sleep 1
terminate_program
INNER

road() {
  e2e_road "the $2 road on $1" 300 "$program" "$helper" "$1" "$2" "$3" "$trace"
}

items() { "$helper" query "$1" "select * from repos order by item_nr"; }

road "$a" export "$csv"
[ -s "$csv" ] || { echo "FAILED: no CSV file"; exit 1; }
iconv -f UTF-8 -t UTF-16 "$csv" > "$csv16"
road "$b" import "$csv"
road "$c" import "$csv16"

items "$a" > "$world/a.txt"
[ "$(wc -l < "$world/a.txt")" -gt 10000 ] || { echo "FAILED: A holds too few items"; exit 1; }
for db in "$b" "$c"; do
  items "$db" > "$world/got.txt"
  cmp -s "$world/a.txt" "$world/got.txt" || {
    echo "FAILED: $(basename "$db") differs from A"
    diff "$world/a.txt" "$world/got.txt" | head -20
    exit 1
  }
done
for db in "$a" "$b" "$c"; do
  "$helper" integrity "$db" | grep -qx ok || { echo "FAILED: $db fails the integrity check"; exit 1; }
done
echo "ok"
