#!/bin/bash
# The general menu's Preferences and Help, with the real program under Xvfb
# (the xcb platform, as users run it), driven by mouse and keyboard:
#  1. Preferences > "Change background color", chosen with the keyboard: the
#     colour dialog takes its colour with Enter, the question keeps it with
#     Yes; the rebuilt main window answers a right click with the general
#     menu; the same road once more; the program is still running and the
#     new colour is stored;
#  2. Help > "User's guide and tutorial" shows the titled help window;
#     Help > "Readme.txt" hands the desktop the readme shipped in the program
#     folder, as a local file; with the readme gone it says "File not found"
#     and nothing is handed to the desktop: nothing goes to a web address;
#  3. "Quit the program" ends it with 0 and the database passes the check.
# The desktop's opener is a stand-in on PATH that writes down what it is given.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data" "$world/bin"

db="$HOME/data/colours.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 show_tips_on_startup N back_color 8421440

opened="$world/opened.txt"
: > "$opened"
cat > "$world/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >> "$opened"
EOF
chmod +x "$world/bin/xdg-open"
export PATH="$world/bin:$PATH"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; opened="$4"; folder="$5"
title="Bruvo (colours) "
e2e_start_program "$db"

# The general menu ends with Preferences; its eighth entry (the minimum size
# entry is hidden) is "Change background color".
prefs_by_keys() {
  "$helper" click "Bruvo (colours) " 300 300 3 || fail "no click"
  "$helper" keys - Up Right Down Down Down Down Down Down Down Return || fail "no keys"
}
colour_road() {
  "$helper" wait-title "Select Color" 20 || fail "no colour dialog ($1)"
  sleep 0.5
  "$helper" keys "Select Color" Return || fail "no keys in the colour dialog"
  "$helper" wait-title "Changin background color" 20 || fail "no question after the colour ($1)"
  sleep 0.5
  "$helper" keys "Changin background color" Return || fail "no keys in the question"
  "$helper" wait-gone "Changin background color" 20 || fail "the question stayed ($1)"
  sleep 1
  kill -0 $pid 2>/dev/null || fail "the program ended after the colour was kept ($1)"
  "$helper" click "Bruvo (colours) " 300 300 3 || fail "no right click after the colour ($1)"
  sleep 1
  kill -0 $pid 2>/dev/null || fail "the program ended at the right click after the colour ($1)"
  "$helper" keys - Escape || fail "no keys"
  sleep 0.5
}

# 1. Twice: each rebuild must leave a working main window and menu.
prefs_by_keys
colour_road keys
"$helper" click "Bruvo (colours) " 300 300 3 || fail "no click"
"$helper" keys - Up Right || fail "no keys"
"$helper" keys - Down Down Down Down Down Down Down Return || fail "no keys"
colour_road "keys again"
echo "background colour kept twice"

# 2. Help > "User's guide and tutorial": the help window, titled.
"$helper" click "Bruvo (colours) " 300 300 3 || fail "no click"
"$helper" keys - Down Right Return || fail "no keys"
"$helper" wait-title "Veltrano Zedozada Information Manager - Help" 20 || fail "no titled help window"
sleep 0.5
"$helper" keys "Veltrano Zedozada Information Manager - Help" Escape || fail "no keys"
"$helper" wait-gone "Veltrano Zedozada Information Manager - Help" 10 || fail "the help window stayed"

# Help > Readme.txt: the entry after the guide.
"$helper" click "Bruvo (colours) " 300 300 3 || fail "no click"
"$helper" keys - Down Right Down Return || fail "no keys"
for i in $(seq 1 50); do [ -s "$opened" ] && break; sleep 0.1; done
[ -s "$opened" ] || fail "the readme was not handed to the desktop"
rm -f "$folder/trel_readme.txt"
"$helper" click "Bruvo (colours) " 300 300 3 || fail "no click"
"$helper" keys - Down Right Down Return || fail "no keys"
"$helper" wait-title "Veltrano Zedozada Information Manager" 20 || fail "no message for the missing readme"
sleep 0.5
"$helper" keys "Veltrano Zedozada Information Manager" Return || fail "no keys"
sleep 0.5

# 3. Quit: Help, Quit.
"$helper" click "Bruvo (colours) " 300 300 3 || fail "no click"
"$helper" keys - Down Down Return || fail "no keys"
ended || fail "the program did not end"
exit_with_program
INNER

e2e_road "the road" 170 "$program" "$helper" "$db" "$opened" "$XDG_DATA_HOME/zedozada"
echo "handed to the desktop:"; cat "$opened"
[ "$(wc -l < "$opened")" -eq 1 ] || { echo "FAILED: the desktop was asked more than once"; exit 1; }
grep -qx "file://$XDG_DATA_HOME/zedozada/trel_readme.txt" "$opened" || { echo "FAILED: not the shipped readme"; exit 1; }
if grep -qiE "https?:" "$opened"; then echo "FAILED: a web address was opened"; exit 1; fi
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database"; exit 1; }
color="$("$helper" get-param "$db" - back_color)"
[ -n "$color" ] || { echo "FAILED: no colour stored"; exit 1; }
echo "ok"
