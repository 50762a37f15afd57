#!/bin/bash
# A second program's password window and the first program's main window, in
# the real program under Xvfb with a window manager (openbox; skipped where it
# is not installed):
#  1. a program started on a protected database asks for its password;
#  2. another copy of the program then opens another database and shows its
#     main window, over the whole screen: the password window is still the
#     window the user sees in the middle of the screen;
#  3. the password typed into it opens the database, whose main window comes
#     up; both programs end on SIGTERM with 0.
# Arguments: program, helper.
set -euo pipefail
command -v openbox > /dev/null || { echo "openbox is not installed: skipped"; exit 77; }
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"
first="$HOME/data/first one.zuk"
second="$HOME/data/second's [db].zuk"
"$helper" make-store "$first"
"$helper" add-items "$first" 3000 2000
"$helper" make-store "$second" "Open sesame"
for db in "$first" "$second"; do
  password=-
  [ "$db" = "$second" ] && password="Open sesame"
  e2e_set_params "$db" "$password" show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N \
    date_last_cleanup 2999/01/01 sound_path_startup none sound_path_expirations none
done

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; first="$3"; second="$4"
asked="Bruvo - Enter the database password"
e2e_window_manager
trap 'kill $wm 2>/dev/null' EXIT

# 1. The protected database: the password window.
"$program" "$second" >> "$OUT" 2>&1 &
asking=$!
"$helper" wait-title "$asked" 30 || { pid=$asking; fail "no password window"; }

# 2. Another copy opens the other database; its main window covers the screen.
"$program" "$first" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Bruvo (first one) " 30 || { kill -9 $asking; fail "no main window of the other program"; }
sleep 2
seen="$("$helper" top-title 640 480)" || { kill -9 $asking; fail "nothing seen in the middle of the screen"; }
[ "$seen" = "$asked or select another database" ] || { kill -9 $asking; fail "the password window is behind '$seen'"; }
echo "password window in front of the other program's main window"

# 3. The password opens the database; both programs end.
"$helper" type "$asked" "Open sesame" || { kill -9 $asking; fail "could not type the password"; }
"$helper" wait-title "Bruvo (second's [db]) " 60 || { kill -9 $asking; fail "no main window after the password"; }
sleep 1
kill -TERM $asking
wait $asking || { echo "the protected database's program exited with $?"; kill -9 $pid; exit 1; }
terminate_program
INNER

e2e_xvfb 150 "$program" "$helper" "$first" "$second" || { echo "FAILED: password window in front"; exit 1; }
