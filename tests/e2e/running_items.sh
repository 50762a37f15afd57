#!/bin/bash
# Running items from the table in the real program under Xvfb (the xcb
# platform), with hostile contents; the desktop's opener and xdg-mime are
# stand-ins on the PATH that write down what they are given:
#  1. a link to a file whose name holds blanks, quotes, $( ), backquotes,
#     ; & | % # and a non-ASCII letter reaches the opener as one file address
#     of exactly that file, and nothing in the name is run;
#  2. "DIAL=555-CALL-NOW" is refused with a message: no modem port and no
#     telephony handler is asked;
#  3. a script that waits a day hides the main window and shows the window
#     that says it waits; a click on it stops the script and the main window
#     comes back;
#  4. a link to a file that no program opens: the opener's failure (status 3)
#     is told in a message;
#  5. the program ends on SIGTERM with 0.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"
files="$world/my files"
mkdir -p "$files" "$world/bin" "$XDG_CONFIG_HOME/zedozada"
odd="$files/a b 'c\" \$(touch pwned) \`id\`;&|%#ñ.txt"
: > "$odd"
: > "$files/notes.xyz"
# No serial port of this machine is touched.
printf '[General]\nmodem_port=%s\n' "$world/no-such-port" > "$XDG_CONFIG_HOME/zedozada/zedozada.conf"

# The opener decodes a file address as xdg-open does and writes the path
# down; a ".xyz" file has no program (status 3).
cat > "$world/bin/xdg-open" <<OPENER
#!/bin/bash
arg="\$1"
if [[ "\$arg" == file://* ]]; then
  p="\${arg#file://}"
  arg="\$(printf "\$(printf '%s' "\$p" | sed -e 's@%\([a-f0-9A-F]\{2\}\)@\\\\x\1@g')")"
fi
printf '%s\n' "\$# \$arg" >> "$world/opened.txt"
[[ "\$arg" == *.xyz ]] && exit 3
exit 0
OPENER
cat > "$world/bin/xdg-mime" <<MIME
#!/bin/bash
printf '%s\n' "\$*" >> "$world/mime.txt"
MIME
chmod +x "$world/bin/xdg-open" "$world/bin/xdg-mime"
export PATH="$world/bin:$PATH"

db="$HOME/data/running.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N
sql_text() { printf "'%s'" "${1//\'/\'\'}"; }
add() {
  "$helper" query "$db" "insert into repos (collection, cat, seq, item_title, item_content) values ('Agenda', 'Work', '$1', '$2', $(sql_text "$3"))"
}
add 001 "odd name" "LINK=$odd"
add 002 "letters" "DIAL=555-CALL-NOW"
add 003 "a day" $'#SCRIPTSTART#\r\nWAIT=86400\r\nKEYS=x\r\n'
add 004 "no program" "LINK=$files/notes.xyz"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; world="$4"; trace="$5"
title="Bruvo (running) "
start_traced_program "$db" "$title"
sleep 1
# Open table for collection... > Agenda; its first row is the store's "first item".
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - $(printf 'Down %.0s' $(seq 11)) Right Return || fail "no keys"
wait_trace "f_gentabx form_load" || fail "no table"
sleep 1

# 1. The odd name.
"$helper" keys "$title" Down Return || fail "no keys"
for _ in $(seq 50); do [ -s "$world/opened.txt" ] && break; sleep 0.1; done
[ -s "$world/opened.txt" ] || fail "the file did not reach the opener"

# 2. Letters to dial: a message, then on.
"$helper" keys "$title" Down Return || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no message about the number"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
sleep 1

# 3. The script that waits a day.
"$helper" keys "$title" Down Return || fail "no keys"
"$helper" wait-title "Item script waiting" 20 || fail "no window of the waiting script"
"$helper" wait-gone "$title" 10 || fail "the main window stayed while the script ran"
"$helper" click "Item script waiting" 10 10 1 || fail "no click"
"$helper" wait-gone "Item script waiting" 10 || fail "the script did not stop"
"$helper" wait-title "$title" 10 || fail "the main window did not come back"
sleep 1

# 4. No program for the file.
"$helper" keys "$title" Down Return || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no message that nothing opens the file"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
sleep 1
terminate_program
INNER

e2e_road "the road" 170 "$program" "$helper" "$db" "$world" "$trace"
echo "handed to the opener:"; cat "$world/opened.txt"
[ "$(sed -n 1p "$world/opened.txt")" = "1 $odd" ] || { echo "FAILED: the odd name did not arrive whole"; exit 1; }
[ "$(sed -n 2p "$world/opened.txt")" = "1 $files/notes.xyz" ] || { echo "FAILED: the file without a program was not asked for"; exit 1; }
[ "$(wc -l < "$world/opened.txt")" -eq 2 ] || { echo "FAILED: the opener was asked for more"; exit 1; }
[ ! -e pwned ] && [ ! -e "$files/pwned" ] && [ ! -e "$HOME/pwned" ] || { echo "FAILED: a part of the name was run"; exit 1; }
if grep -q "x-scheme-handler/tel" "$world/mime.txt" 2>/dev/null; then echo "FAILED: letters went to the telephony handler"; exit 1; fi
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
