#!/bin/bash
# The auto-lock falls due while a CSV import waits for its format question,
# in the real program under Xvfb, on a protected database locked after 15
# seconds without input:
#  1. "Import data from CSV file" of a file whose first record has no
#     collection: the format question comes and is left waiting;
#  2. the lock waits for the import: no password window comes while the
#     question is open (the import's transaction is open meanwhile);
#  3. OK to the question: the import ends, and the lock comes then; the
#     password unlocks, the end message is answered;
#  4. the program ends on SIGTERM with 0; the file passes its check and holds
#     the two good records.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

db="$HOME/data/locked import.zuk"
csv="$HOME/data/items.csv"
password="pw 'i'"
"$helper" make-store "$db" "$password"
e2e_set_params "$db" "$password" show_toolbar Y lock_interval 15 mind_mgt N show_tips_on_startup N \
  date_last_cleanup 2999/01/01 sound_path_startup none sound_path_expirations none
printf '"50","","Work","","","","no collection","","","","","",\r\n"51","Agenda","Work","","","","one","","","","","",\r\n"52","Agenda","Work","","","","two","","","","","",\r\n' > "$csv"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; password="$4"; csv="$5"
title="Bruvo (locked import) "
lock="Bruvo - Enter the database password"
"$program" "$db" >> "$OUT" 2>&1 &
pid=$!
"$helper" type "$lock" "$password" || fail "no password window"
"$helper" wait-title "$title" 30 || fail "no main window"
sleep 1
# 1. The import, up to its format question (the menu starts the idle count anew).
e2e_general_menu 9
"$helper" wait-title "Open" 30 || fail "no open dialog"
"$helper" keys "Open" Control+a || fail "no keys"
"$helper" type "Open" "$csv" || fail "no typing"
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no format question"
# 2. Well past the interval, no lock while the question waits.
if "$helper" wait-title "$lock" 30 > /dev/null 2>&1; then
  fail "the program locked inside the import"
fi
# 3. OK: the import ends, then the lock comes.
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-title "$lock" 30 || fail "no lock after the import"
sleep 1
"$helper" type "$lock" "$password" || fail "no password typed"
"$helper" wait-gone "$lock" 20 || fail "the password window stayed"
e2e_answer "Veltrano Zedozada" Return
sleep 1
terminate_program
INNER

e2e_road "the run" 240 "$program" "$helper" "$db" "$password" "$csv"
[ "$("$helper" integrity "$db" "$password")" = "ok" ] || { echo "FAILED: the file is damaged"; exit 1; }
got="$("$helper" query "$db" "select group_concat(item_nr, ' ') from (select item_nr from repos where item_nr >= 50 order by item_nr)" "$password")"
[ "$got" = "51 52" ] || { echo "FAILED: the file holds items '$got'"; exit 1; }
echo "ok"
