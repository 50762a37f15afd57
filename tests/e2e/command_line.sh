#!/bin/bash
# The command line as a user types it in a terminal, with the real program
# under Xvfb (the xcb platform, as users run it):
#  1. "zedozada notes.zuk" in the database's folder opens that database;
#  2. "zedozada missing.zuk" there says "File not found", then the file
#     dialog asks for a database, as at a start without one;
#  3. "zedozada pipe.zuk", a named pipe, is never read: a message says it
#     is no database, then the file dialog asks for one;
#  4. a picture named "a*b?[c].jpg", given relative to the folder, opens in
#     the image viewer (its name is no pattern: "ab1c.jpg" beside it is not
#     shown, and no database is asked for); Escape ends the program with 0;
#  5. a PNG opens in the image viewer as well.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data" "$world/pics"
"$helper" make-store "$HOME/data/notes.zuk"
e2e_set_params "$HOME/data/notes.zuk" - show_toolbar Y lock_interval 0 show_tips_on_startup N
"$helper" make-picture "$world/pics/a*b?[c].jpg" 400 300
"$helper" make-picture "$world/pics/ab1c.jpg" 200 100
"$helper" make-picture "$world/pics/shot.png" 320 240

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; data="$3"; pics="$4"

# 1. A relative database name.
cd "$data"
"$program" notes.zuk > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Bruvo (notes) " 30 || fail "the relative database name did not open"
sleep 1
e2e_end_on_sigterm "the program did not end with 0"

# The program started on a name it cannot open (what it is, for the
# failures): its message, then the file dialog, where the database typed opens.
message_then_dialog() {
  "$program" "$1" >> "$OUT" 2>&1 &
  pid=$!
  "$helper" wait-title "Veltrano Zedozada Information Manager" 30 || fail "no message for $2"
  sleep 0.5
  "$helper" keys "Veltrano Zedozada Information Manager" Return || fail "no keys"
  "$helper" wait-title "Select database file" 30 || fail "no file dialog after the message for $2"
  "$helper" type "Select database file" "$data/notes.zuk" || fail "could not type the path"
  "$helper" wait-title "Bruvo (notes) " 30 || fail "the chosen database did not open after $2"
  sleep 1
  e2e_end_on_sigterm "the program did not end with 0"
}

# 2. A name that is not there.
message_then_dialog missing.zuk "the missing name"

# 3. A pipe, which is there but no file: it is never read (that would wait
#    for a writer for ever), the message comes, then the file dialog.
mkfifo "$data/pipe.zuk"
message_then_dialog pipe.zuk "the pipe"
rm -f "$data/pipe.zuk"

# 4. A picture whose name holds * ? [ ].
cd "$pics"
"$program" 'a*b?[c].jpg' >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title 'a*b?[c].jpg' 30 || fail "the picture did not open in the viewer"
sleep 1
"$helper" wait-gone "Select database file" 1 || fail "a database was asked for"
"$helper" keys 'a*b?[c].jpg' Escape || fail "no keys"
ended || fail "the program did not end with its picture window"
wait $pid || fail "the program did not end with 0 after the picture"

# 5. A PNG.
"$program" shot.png >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "shot.png" 30 || fail "the PNG did not open in the viewer"
sleep 1
"$helper" keys "shot.png" Escape || fail "no keys"
ended || fail "the program did not end with its picture window"
exit_with_program
INNER

e2e_road "the road" 170 "$program" "$helper" "$HOME/data" "$world/pics"
grep -q "is not a database" "$world/out.txt" && { echo "FAILED: a picture was taken for a database"; exit 1; }
"$helper" integrity "$HOME/data/notes.zuk" | grep -qx ok || { echo "FAILED: the database"; exit 1; }
echo "ok"
