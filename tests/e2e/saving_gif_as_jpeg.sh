#!/bin/bash
# A GIF saved as JPEG in the real program under Xvfb (the xcb platform): the
# pictures of the same name in other formats are offered for deletion, and
# one deleted goes to the desktop's Trash, as any deleted picture:
#  1. start with beach.gif on the command line; beside it lies beach.bmp;
#  2. J: save the window's picture in JPEG format as beach.jpg; Return keeps
#     the new picture, which replaces the window;
#  3. "Do you want to delete file …beach.gif?": Y; the GIF leaves its folder;
#  4. "Do you want to delete file …beach.bmp?": Return, the default, is No;
#  5. Escape closes the window and the program ends with 0.
# Then the Trash holds beach.gif as it was, with the path it came from;
# beach.bmp is as it was and beach.jpg holds the picture.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_picture_folder beach.gif 400x300
printf 'the BMP' > "$pics/beach.bmp"
cp "$pics/beach.gif" "$world/gif-as-it-was"
[ "$("$helper" image-size "$pics/beach.gif")" = "400x300" ] || { echo "FAILED: no GIF to start with"; exit 1; }

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; pics="$3"
# 1.
e2e_open_picture "$pics/beach.gif"

# 2.
"$helper" keys "beach.gif" j || fail "no keys"
"$helper" wait-title "Save image in JPEG format with original resolution" 20 || fail "no save dialog"
sleep 1
"$helper" keys "Save image in JPEG format" Control+a || fail "no keys"
"$helper" type "Save image in JPEG format" "$pics/beach.jpg" || fail "no typing"
e2e_answer "Veltrano Zedozada" Return
"$helper" wait-gone "beach.gif" 20 || fail "the window of the GIF stayed"

# 3. The question about the GIF; Y.
e2e_answer "Veltrano Zedozada" y
for _ in $(seq 100); do
  [ -e "$pics/beach.gif" ] || break
  sleep 0.1
done
[ ! -e "$pics/beach.gif" ] || fail "beach.gif was not deleted"

# 4. The question about the BMP; Return.
e2e_answer "Veltrano Zedozada" Return
"$helper" wait-gone "Veltrano Zedozada" 10 || fail "the question stayed"
"$helper" wait-title "beach.jpg" 10 || fail "the new picture is not shown"
sleep 1
[ -e "$pics/beach.bmp" ] || fail "Return deleted beach.bmp"

# 5.
"$helper" keys "beach.jpg" Escape || fail "no keys"
ended || fail "the program did not end with its last window"
exit_with_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$pics"

trash="$XDG_DATA_HOME/Trash"
info="$(grep -l -x "Path=$pics/beach.gif" "$trash"/info/*.trashinfo 2>/dev/null | head -1)" || true
[ -n "$info" ] || { echo "FAILED: beach.gif is not in the Trash"; ls -R "$trash" 2>/dev/null; exit 1; }
cmp -s "$trash/files/$(basename "$info" .trashinfo)" "$world/gif-as-it-was" ||
  { echo "FAILED: the Trash does not hold beach.gif as it was"; exit 1; }
[ "$(cat "$pics/beach.bmp")" = "the BMP" ] || { echo "FAILED: beach.bmp is not as it was"; exit 1; }
[ "$("$helper" image-size "$pics/beach.jpg")" = "400x300" ] || { echo "FAILED: beach.jpg does not hold the picture"; exit 1; }
echo "ok"
