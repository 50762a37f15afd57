#!/bin/bash
# A file name typed into the program's save dialog is taken as typed: "?",
# "*" and "[ ]" are valid in a Linux file name. From the general menu,
# "Export data as CSV file" with such a name typed, then "End of export.1
# records exported."; the file is there under that name.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada"

a="$HOME/data/a.zuk"
csv="$HOME/data/what? [1] *.csv"
"$helper" make-store "$a"
e2e_set_params "$a" - show_toolbar Y lock_interval 0 mind_mgt N date_last_cleanup 2999/01/01

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; csv="$4"
"$program" "$db" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Bruvo (a) " 30 || fail "no main window"
sleep 1
e2e_general_menu 8
"$helper" wait-title "Save As" 30 || fail "no save dialog"
"$helper" keys "Save As" Control+a || fail "no keys (select all)"
"$helper" type "Save As" "$csv" || fail "no typing"
sleep 1
"$helper" wait-gone "Save As" 10 || fail "the save dialog refused the name"
e2e_answer "Veltrano Zedozada" Return
sleep 1
terminate_program
INNER

e2e_road "the export run" 150 "$program" "$helper" "$a" "$csv"
[ -s "$csv" ] || { echo "FAILED: no file under the typed name"; ls -la "$HOME/data"; exit 1; }
grep -q '"first item"' "$csv" || { echo "FAILED: the item is not in the file"; exit 1; }
echo "ok"
