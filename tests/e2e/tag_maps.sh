#!/bin/bash
# Tag maps in the real program under Xvfb (the xcb platform, as users run it),
# opened from the general menu by mouse and keyboard:
#  1. start, with the trace on, on a database whose only item is "first item"
#     in "Agenda: Work";
#  2. a right click on the background opens the general menu; "Open top map
#     (ALT+0)" is chosen with the keyboard: the top map opens;
#  3. the general menu again: "Open tag map for collection..." and its first
#     collection, Agenda: the collection map opens with its category Work;
#  4. Enter in the collection map opens its current tag: the category map
#     "Agenda: Work"; a screenshot of it is kept as an artifact;
#  5. the program ends on SIGTERM with 0, closing the maps the normal way:
#     each stored its place under its map name, and the trace shows the three
#     maps loaded.
# Arguments: program, helper, screenshot file.
set -euo pipefail
program="$1"
helper="$2"
shot="$3"
world="$(mktemp -d)"
trap 'rm -rf "$world"' EXIT
export HOME="$world/home" XDG_CONFIG_HOME="$world/config" XDG_DATA_HOME="$world/data"
unset ZEDOZADA_HOME QT_QPA_PLATFORM
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada"
touch "$XDG_DATA_HOME/zedozada/trace.flg"

db="$HOME/data/maps.zuk"
"$helper" make-store "$db"
# The categories of Agenda open as tag maps (cat01_open_as_table non-zero).
for kv in "show_toolbar Y" "lock_interval 0" "mind_mgt N" "cat01_open_as_table -1"; do
  set -- $kv
  "$helper" set-param "$db" - "$1" "$2"
done

cat > "$world/run.sh" <<'INNER'
#!/bin/bash
program="$1"; helper="$2"; db="$3"; shot="$4"
fail() { echo "FAILED: $*"; kill -9 $pid 2>/dev/null; exit 1; }
"$program" "$db" > "$OUT" 2>&1 &
pid=$!
title="Bruvo (maps) "
# The trace is on: start-up says so first.
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no message that the trace is on"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-title "$title" 30 || fail "no main window"
sleep 1

# The general menu pops up at the left edge of the background, where no map
# stands (maps open near the middle of the main window).
menu() { "$helper" click "$title" 15 300 3 || fail "no click"; }

# 2. Help, Quit, Lock, Change database, Change password, Rename, Save as,
#    Export, Import, Synchronize, Open table..., Open tag map..., Open top map.
menu
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Down Down Return || fail "no keys"
sleep 1

# 3. Open tag map for collection... > Agenda.
menu
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Down Right Return || fail "no keys"
sleep 1

# 4. The collection map has the keyboard: Enter opens its category.
"$helper" keys - Return || fail "no keys"
sleep 1
"$helper" screenshot "$title" "$shot" || fail "no screenshot"
echo "screenshot: $shot"

# 5. The end.
kill -TERM $pid
wait $pid
status=$?
echo "program exited with $status"
exit $status
INNER
chmod +x "$world/run.sh"

set +e
OUT="$world/out.txt" timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" "$world/run.sh" \
  "$program" "$helper" "$db" "$shot"
status=$?
set -e
cat "$world/out.txt"
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
trace="$XDG_DATA_HOME/zedozada/trace.txt"
for map in "Top map" "Agenda" "Agenda: Work"; do
  grep -q "f_tagmap form_load vl_colcat=$map\$" <(tr -d '\r' < "$trace") || { echo "FAILED: the map \"$map\" did not load"; cat "$trace"; exit 1; }
done
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
