#!/bin/bash
# The real program under Xvfb (the xcb platform, as users run it), on a fresh
# home:
#  1. on the starter database given on the command line: the program folder is
#     set up, the database opens without any question and the main window
#     shows, titled "Bruvo (Veltrano) <date time>"; SIGTERM closes the main
#     window the normal way and the program exits with 0, removing the tmp
#     folder of its program folder; the database passes the integrity check and
#     has its backup beside it.
#  2. on a protected database: the password window appears, the password is
#     typed into it, the main window "Bruvo (secret) ..." shows; SIGTERM ends
#     the program with 0 and the file passes the check with its password.
#  3. with a program folder that exists but is empty and no data folder: the
#     starter database is made and opens as in 1.
#  4. on a database of many long items named with quotes, brackets, * and ?,
#     whose compaction begins as the program starts: the main window shows,
#     the file is compacted (smaller, every item there), its backup is the
#     file as it was, and no working copy is left beside it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_inner_script <<'INNER'
# Runs inside xvfb-run: $1 program, $2 helper, $3 database, $4 window title
# prefix, $5 password to type ("" = none asked).
program="$1"; helper="$2"; db="$3"; title="$4"; password="$5"
"$program" "$db" > "$OUT" 2>&1 &
pid=$!
if [ -n "$password" ]; then
  shown="$("$helper" wait-title "Bruvo - Enter the database password" 30)" || { echo "no password window"; kill -9 $pid; exit 1; }
  echo "password window: $shown"
  "$helper" type "Bruvo - Enter the database password" "$password" || { echo "could not type"; kill -9 $pid; exit 1; }
fi
shown="$("$helper" wait-title "$title" 30)"
found=$?
if [ $found -ne 0 ]; then echo "no window titled \"$title...\""; kill -9 $pid; exit 1; fi
echo "main window: $shown"
case "$shown" in "$title"*) ;; *) echo "the title does not begin \"$title\""; kill -9 $pid; exit 1 ;; esac
echo "${shown#"$title"}" | grep -Eq "^[^ ].* [0-9]{1,2}:[0-9]{2}" || { echo "the title has no date and time"; kill -9 $pid; exit 1; }
terminate_program
INNER

run() {
  e2e_xvfb 90 "$@"
}

# 1. The starter database, given on the command line.
starter="$HOME/Veltrano Data/Veltrano.zuk"
run "$program" "$helper" "$starter" "Bruvo (Veltrano) " "" || { echo "FAILED: plain database"; exit 1; }
[ ! -e "$XDG_DATA_HOME/zedozada/tmp" ] || { echo "the end left the tmp folder of the program folder"; exit 1; }
[ -f "$XDG_DATA_HOME/zedozada/applause.wav" ] || { echo "resources were not copied"; exit 1; }
[ -f "$starter" ] || { echo "no starter database"; exit 1; }
[ -f "$starter.old" ] || { echo "no backup beside the database"; exit 1; }
[ ! -e "$starter.tmp" ] || { echo "compaction left its copy"; exit 1; }
"$helper" integrity "$starter" | grep -qx ok || { echo "the database fails the integrity check"; exit 1; }

# 2. A protected database: the password is typed into the password window.
secret="$HOME/Veltrano Data/secret.zuk"
"$helper" make-store "$secret" "zuk2026pw"
run "$program" "$helper" "$secret" "Bruvo (secret) " "zuk2026pw" || { echo "FAILED: protected database"; exit 1; }
"$helper" integrity "$secret" "zuk2026pw" | grep -qx ok || { echo "the protected database fails the integrity check"; exit 1; }
if grep -rq "zuk2026pw" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/zedozada" "$world/out.txt" 2>/dev/null; then
  echo "the password was written somewhere"; exit 1
fi
# 3. A program folder left empty by an earlier start, and no data folder: the
#    starter database is made all the same and opens.
rm -rf "$HOME/Veltrano Data" "$XDG_DATA_HOME/zedozada"
mkdir -p "$XDG_DATA_HOME/zedozada"
run "$program" "$helper" "$starter" "Bruvo (Veltrano) " "" || { echo "FAILED: empty program folder"; exit 1; }
"$helper" integrity "$starter" | grep -qx ok || { echo "no starter database after an empty program folder"; exit 1; }

# 4. A large database with an odd name, compacted from the program's start.
odd="$HOME/Veltrano Data/it's \"big\" [1] *?.zuk"
"$helper" make-store "$odd" ""
"$helper" add-items "$odd" 3000 4000
items="$("$helper" query "$odd" "select count(*) from repos")"
before=$(stat -c %s "$odd")
cp "$odd" "$world/before.zuk"
run "$program" "$helper" "$odd" "Bruvo (it's \"big\" [1] *?) " "" || { echo "FAILED: database compacted from the start"; exit 1; }
"$helper" integrity "$odd" | grep -qx ok || { echo "the compacted database fails the integrity check"; exit 1; }
[ "$("$helper" query "$odd" "select count(*) from repos")" = "$items" ] || { echo "items were lost"; exit 1; }
[ "$(stat -c %s "$odd")" -lt "$before" ] || { echo "the database was not compacted"; exit 1; }
cmp -s "$odd.old" "$world/before.zuk" || { echo "the backup is not the file as it was"; exit 1; }
left="$(find "$HOME/Veltrano Data" -name '*.tmp*')"
[ -z "$left" ] || { echo "working copies were left: $left"; exit 1; }
echo "ok"
