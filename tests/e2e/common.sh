# Set-up shared by the end-to-end runs: each script sources this file, and the
# run.sh it writes for xvfb-run sources it too (see e2e_inner_script).
# It sets no shell options: each script keeps its own.

E2E_COMMON="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/common.sh"

# A fresh home, configuration and data folder in a temporary world that goes
# at the end; no inherited program folder or Qt platform. Creates $HOME and
# $XDG_DATA_HOME; a script makes its other folders after the call.
# The world has no desktop session bus, said plainly: without an address,
# Qt's accessibility bridge has libdbus try to launch one, which can hang a
# sanitized build at its first window.
e2e_world() {
  world="$(mktemp -d)"
  trap 'rm -rf "$world"' EXIT
  export HOME="$world/home" XDG_CONFIG_HOME="$world/config" XDG_DATA_HOME="$world/data"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$world/no-session-bus"
  unset ZEDOZADA_HOME QT_QPA_PLATFORM
  mkdir -p "$HOME" "$XDG_DATA_HOME"
}

# e2e_world with the program's trace on (its file in $trace), a data folder
# under $HOME and no sound server.
e2e_traced_world() {
  e2e_world
  mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada"
  touch "$XDG_DATA_HOME/zedozada/trace.flg"
  trace="$XDG_DATA_HOME/zedozada/trace.txt"
  export PULSE_SERVER="unix:$world/no-sound-server"
}

# e2e_picture_folder [name WIDTHxHEIGHT ...]
# The program's data folder and a picture folder, $pics ($world/pics), with
# a JPEG picture of each name and size given.
e2e_picture_folder() {
  mkdir -p "$XDG_DATA_HOME/zedozada" "$world/pics"
  pics="$world/pics"
  while [ $# -ge 2 ]; do
    "$helper" make-picture "$pics/$1" "${2%x*}" "${2#*x}"
    shift 2
  done
}

# e2e_set_params database password key value [key value ...]
# Stores the parameters in the database ("-" = no password).
e2e_set_params() {
  local db="$1" password="$2"
  shift 2
  while [ $# -ge 2 ]; do
    "$helper" set-param "$db" "$password" "$1" "$2"
    shift 2
  done
}

# e2e_drifted_sync_pair local foreign
# Two drifted copies of a user's collection, for a synchronisation that takes
# some seconds: both hold the same 20,000 items of Agenda, the foreign one's
# titles are changed behind the program's back and it holds two collections
# more; the local one is set to synchronise with it, overwriting both ways.
e2e_drifted_sync_pair() {
  local a="$1" b="$2" db
  for db in "$a" "$b"; do
    "$helper" make-store "$db"
    "$helper" user-collection "$db" Agenda 20000
  done
  "$helper" query "$b" "update repos set item_title = item_title || ' (b)'" > /dev/null
  "$helper" user-collection "$b" Contacts 20000
  "$helper" user-collection "$b" Money 20000
  e2e_set_params "$a" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N date_last_cleanup 2999/01/01 \
    sync_foreign_database "$b" sync_import 0 sync_export 0 sync_overwrite_local 1 sync_overwrite_foreign 1
}

# e2e_store_pair: two new databases of the program, $a and $b, in
# $HOME/data, with the program's data folder made.
e2e_store_pair() {
  mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada"
  a="$HOME/data/a.zuk"
  b="$HOME/data/b.zuk"
  "$helper" make-store "$a"
  "$helper" make-store "$b"
}

# e2e_begin "$@": the start of every script, given the script's arguments:
# $program and $helper from the first two, in a fresh world (e2e_world).
e2e_begin() {
  program="$1"
  helper="$2"
  e2e_world
}

# e2e_begin_traced "$@": the same in a world with the trace on
# (e2e_traced_world).
e2e_begin_traced() {
  program="$1"
  helper="$2"
  e2e_traced_world
}

# Writes $world/run.sh from the script on standard input; the script runs
# under xvfb-run with this file's functions already sourced.
e2e_inner_script() {
  {
    echo '#!/bin/bash'
    printf 'source %q\n' "$E2E_COMMON"
    cat
  } > "$world/run.sh"
  chmod +x "$world/run.sh"
}

# e2e_xvfb seconds [arguments of run.sh ...]
# Runs $world/run.sh under xvfb-run within the time given, its program's output
# going to $world/out.txt, then prints that output; returns run.sh's status.
e2e_xvfb() {
  local seconds="$1"
  shift
  local status=0
  OUT="$world/out.txt" timeout "$seconds" xvfb-run -a -s "-screen 0 1280x1024x24" "$world/run.sh" "$@" || status=$?
  cat "$world/out.txt"
  return $status
}

# e2e_road what seconds [arguments of run.sh ...]
# e2e_xvfb; the script fails ("FAILED: what (status n)") unless run.sh ends
# with 0.
e2e_road() {
  local what="$1" status=0
  shift
  e2e_xvfb "$@" || status=$?
  [ $status -eq 0 ] || { echo "FAILED: $what (status $status)"; exit 1; }
}

# e2e_traced_road what seconds [arguments of run.sh ...]
# e2e_road, showing the last lines of the program's trace ($trace) when it
# fails.
e2e_traced_road() {
  local what="$1" status=0
  shift
  e2e_xvfb "$@" || status=$?
  [ $status -eq 0 ] || { echo "FAILED: $what (status $status)"; tr -d '\r' < "$trace" | tail -20; exit 1; }
}

# For run.sh: the program under test runs as $pid.

# Stops the run with a message, killing the program.
fail() {
  echo "FAILED: $*"
  kill -9 ${pid:-} 2>/dev/null
  exit 1
}

# Waits up to 10 s for the program to end; fails (status 1) if it is still
# running.
ended() {
  for i in $(seq 1 100); do
    kill -0 $pid 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 20 s for a line of the program's trace ($trace) matching the
# pattern.
wait_trace() {
  for _ in $(seq 200); do
    grep -q "$1" <(tr -d '\r' < "$trace" 2>/dev/null) && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 20 s for the query on the database $db to answer the text.
wait_rows() {
  for _ in $(seq 200); do
    [ "$("$helper" query "$db" "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# Answers the notice of the items due at the start, then closes the calendar
# that it opens, with $title the main window's.
e2e_past_due_notice() {
  "$helper" wait-title "Veltrano Zedozada Information Manager" 30 || fail "no notice of the due items"
  "$helper" keys "Veltrano Zedozada Information Manager" Return || fail "no keys"
  wait_trace "Open_calendar after load" || fail "no calendar"
  sleep 1
  "$helper" keys "$title" Escape || fail "no keys"
  sleep 1
}

# The stores of a run where another program takes the database file away:
# $db (10,000 items of "Agenda", past due ones among them), $kept (where the
# items go when another file takes the name), $other (that other program's
# file) and $items (the items' count).
e2e_file_gone_stores() {
  db="$HOME/data/gone's [db].zuk"
  kept="$HOME/data/gone's [db] recovered.zuk"
  other="$HOME/data/other.zuk"
  "$helper" make-store "$db"
  "$helper" user-collection "$db" Agenda 10000
  "$helper" make-store "$other"
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N \
    sound_path_startup none sound_path_expirations none
  items="$("$helper" query "$db" "select count(*) from repos")"
}

# Starts the traced program on $db, answers the notice of the items past due
# (which may come once a day) and closes the calendar it opens, then opens
# the pad from the general menu.
e2e_start_to_pad() {
  : > "$trace"
  start_traced_program "$db" "$title"
  for _ in $(seq 300); do
    grep -q "Open_calendar after load" <(tr -d '\r' < "$trace") && break
    if "$helper" wait-title "Veltrano Zedozada Information Manager" 0.1 >/dev/null 2>&1; then
      sleep 1
      "$helper" keys "Veltrano Zedozada Information Manager" Return || fail "no keys"
    fi
  done
  wait_trace "Open_calendar after load" || fail "no calendar"
  sleep 1
  "$helper" keys "$title" Escape || fail "no keys"
  sleep 1
  e2e_general_menu 27
  sleep 2
}

# e2e_open_collection_map collection: the general menu's "Open tag map for
# collection..." (its 12th entry), then the first collection of its list,
# which must be the one named; waits for its map in the trace.
e2e_open_collection_map() {
  "$helper" click "$title" 15 300 3 || fail "no click"
  "$helper" keys - $(printf 'Down %.0s' $(seq 12)) Right Return || fail "no keys"
  wait_trace "vl_colcat=$1\$" || fail "no collection map"
  sleep 1
}

# start_traced_program database title
# Starts the program on the database as $pid (its output added to $OUT),
# answers the message that its trace is on and waits for the main window,
# whose title begins with title.
start_traced_program() {
  "$program" "$1" >> "$OUT" 2>&1 &
  pid=$!
  "$helper" wait-title "Veltrano Zedozada" 30 || fail "no message that the trace is on"
  "$helper" keys "Veltrano Zedozada" Return || fail "no keys"
  "$helper" wait-title "$2" 30 || fail "no main window"
}

# Waits for the program and ends run.sh with its exit status.
exit_with_program() {
  wait $pid
  local status=$?
  echo "program exited with $status"
  exit $status
}

# e2e_help_in_front_after_pick help db title when
# With the file dialog and the help contents (titled help) up, types db into
# the dialog; once the main window titled title shows, the help contents must
# be in front of it (their white page shows on the screen). Esc then closes
# them. when names the moment in the messages ("at the switch"). Uses $helper.
e2e_help_in_front_after_pick() {
  local help="$1" db="$2" title="$3" when="$4"
  "$helper" wait-title "Select database file" 30 || fail "no file dialog $when"
  "$helper" wait-title "$help" 5 || fail "no help contents $when"
  sleep 1
  "$helper" type "Select database file" "$db" || fail "could not type the database"
  "$helper" wait-title "$title" 30 || fail "no main window on $db"
  sleep 2
  # The help page is white; behind the main window nothing of it would show.
  "$helper" find-color "$help" 255 255 255 > /dev/null || fail "the help contents are hidden behind the main window"
  echo "help contents in front of the main window"
  "$helper" keys "$help" Escape || fail "no keys"
  "$helper" wait-gone "$help" 10 || fail "the help window stayed"
  sleep 0.5
}

# e2e_end_on_sigterm message: ends the program the normal way (SIGTERM);
# fails with the message unless it ends with 0.
e2e_end_on_sigterm() {
  kill -TERM $pid
  wait $pid || fail "$1 (status $?)"
}

# Ends the program the normal way (SIGTERM) and run.sh with its exit status.
terminate_program() {
  kill -TERM $pid
  exit_with_program
}

# e2e_viewer_store database
# A new item store with the toolbar, the random views (mind management) on,
# no lock and no tips: the image viewer's runs start on it.
e2e_viewer_store() {
  "$helper" make-store "$1"
  e2e_set_params "$1" - show_toolbar Y lock_interval 0 mind_mgt Y show_tips_on_startup N
}

# For run.sh, with $program, $helper and $title set.

# Starts the program on its arguments as $pid and waits for its main window.
e2e_start_program() {
  "$program" "$@" >> "$OUT" 2>&1 &
  pid=$!
  "$helper" wait-title "$title" 30 || fail "no main window"
  sleep 1
}

# e2e_window_manager [options of openbox ...] (in run.sh, with $helper set):
# starts openbox as $wm and waits until it frames windows (the helper's
# wm-ready): from then on the program's windows are framed from their first
# map, however slowly a busy machine starts it.
# Openbox names itself on the root window before it handles the requests of
# windows mapped meanwhile: one mapped then may stay unmapped for good.
e2e_window_manager() {
  openbox "$@" > /dev/null 2>&1 &
  wm=$!
  local i
  for i in $(seq 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; then
      "$helper" wm-ready 20 && return 0
      break
    fi
    kill -0 $wm 2> /dev/null || break
    sleep 0.1
  done
  fail "the window manager did not start"
}

# e2e_place_stores: two new databases of the program in $HOME/data for the
# main window's place: $middle, remembered in the middle of the screen (top
# 2000, left 3000, 10600 x 8000 twips), and $whole, with no place remembered.
e2e_place_stores() {
  mkdir -p "$HOME/data"
  middle="$HOME/data/middle.zuk"
  whole="$HOME/data/whole.zuk"
  "$helper" make-store "$middle"
  "$helper" make-store "$whole"
  e2e_set_params "$middle" - show_toolbar Y lock_interval 0 show_tips_on_startup N date_last_cleanup 2999/01/01 \
    mdiform_top 2000 mdiform_left 3000 mdiform_width 10600 mdiform_height 8000
  e2e_set_params "$whole" - show_toolbar Y lock_interval 0 show_tips_on_startup N date_last_cleanup 2999/01/01
}

# e2e_starts_and_places db title starts (in run.sh): starts the program on the
# database that many times, each time quitting it (Ctrl+Q) 2 s after its main
# window shows, and prints "place top left width height" as stored after
# each quit.
e2e_starts_and_places() {
  local db="$1" title="$2" starts="$3"
  for _ in $(seq "$starts"); do
    "$program" "$db" >> "$OUT" 2>&1 &
    pid=$!
    "$helper" wait-title "$title" 30 || fail "no main window"
    sleep 2
    "$helper" keys "$title" Control+q || fail "no keys"
    ended || fail "the program did not end"
    wait $pid || fail "the program ended with $?"
    echo "place $("$helper" get-param "$db" - mdiform_top) $("$helper" get-param "$db" - mdiform_left)" \
      "$("$helper" get-param "$db" - mdiform_width) $("$helper" get-param "$db" - mdiform_height)" >> "$OUT"
  done
}

# e2e_place_roads seconds starts: runs run.sh (database, title, starts) on
# $middle that many times within the seconds and checks its places
# (e2e_middle_places), then once on $whole and checks its place
# (e2e_whole_screen_place).
e2e_place_roads() {
  e2e_road "the starts in the middle" "$1" "$program" "$helper" "$middle" "Bruvo (middle) " "$2"
  e2e_middle_places "$2"
  echo "the place was kept"
  : > "$world/out.txt"
  e2e_road "the start without a place" 100 "$program" "$helper" "$whole" "Bruvo (whole) " 1
  e2e_whole_screen_place
}

# e2e_middle_places n: the n places printed by e2e_starts_and_places for
# $middle ($world/out.txt) are all where it was remembered (within 45 twips),
# each as large as the first (the first start may grow the window to its
# views; later starts keep it); exits with a message when not.
e2e_middle_places() {
  local top left width height first="" w0 h0
  near() { local d=$(($1 - $2)); [ ${d#-} -le 45 ]; }
  while read -r _ top left width height; do
    [[ "$top$left$width$height" =~ ^[0-9]+$ ]] || { echo "FAILED: stored place '$top $left $width $height'"; exit 1; }
    near "$top" 2000 && near "$left" 3000 || { echo "FAILED: the window moved to $top, $left from 2000, 3000"; exit 1; }
    [ -n "$first" ] || first="$width $height"
    read -r w0 h0 <<< "$first"
    near "$width" "$w0" && near "$height" "$h0" || { echo "FAILED: the window grew to $width x $height from $first"; exit 1; }
  done < <(grep '^place ' "$world/out.txt")
  [ "$(grep -c '^place ' "$world/out.txt")" -eq "$1" ] || { echo "FAILED: not $1 starts"; exit 1; }
}

# e2e_whole_screen_place: the place printed by e2e_starts_and_places for
# $whole ($world/out.txt) is the 1280 x 1024 screen's, whatever the program's
# twips per pixel, and $middle passes the integrity check; exits with a
# message when not.
e2e_whole_screen_place() {
  local top left width height diff
  read -r _ top left width height < <(grep '^place ' "$world/out.txt")
  [ "$top" = 0 ] && [ "$left" = 0 ] || { echo "FAILED: the whole-screen window stood at $top, $left"; exit 1; }
  diff=$((height * 1280 - width * 1024))
  [ ${diff#-} -le $((width * 4)) ] || { echo "FAILED: the window is $width x $height, not the screen"; exit 1; }
  "$helper" integrity "$middle" | grep -qx ok || { echo "FAILED: database"; exit 1; }
}

# e2e_open_picture path: starts the program on the picture as $pid and waits
# for its window, titled with the file's name.
e2e_open_picture() {
  "$program" "$1" >> "$OUT" 2>&1 &
  pid=$!
  "$helper" wait-title "${1##*/}" 30 || fail "no picture window"
  sleep 1
}

# e2e_general_menu n: chooses the n-th entry from the top of the general menu
# (a right click on the main window's background).
e2e_general_menu() {
  "$helper" click "$title" 15 300 3 || fail "no click"
  "$helper" keys - $(printf 'Down %.0s' $(seq 1 "$1")) Return || fail "no keys"
}

# e2e_check_pad db text [password]: after a run, the pad's row holds exactly
# the text (with its line end) and the file passes the integrity check.
e2e_check_pad() {
  local pad
  pad="$("$helper" query "$1" "select replace(replace(item_content, char(13), '<CR>'), char(10), '<LF>') from repos where collection='pad' and cat='pad' and item_title='pad'" "${3:-}")"
  [ "$pad" = "$2<CR><LF>" ] || { echo "FAILED: the pad holds '$pad'"; exit 1; }
  [ "$("$helper" integrity "$1" "${3:-}")" = "ok" ] || { echo "FAILED: the file is damaged"; exit 1; }
}

# Another program holding the database's write lock (for up to a minute):
# returns once it holds it, its process id in holder; e2e_let_go ends it.
e2e_other_program_locks() {
  "$helper" hold-lock "$1" 60 > "$world/holder.txt" 2>&1 &
  holder=$!
  for _ in $(seq 100); do grep -q locked "$world/holder.txt" && break; sleep 0.1; done
  grep -q locked "$world/holder.txt" || fail "the other program did not get the lock"
}
e2e_let_go() {
  kill $holder 2>/dev/null || true
  wait $holder 2>/dev/null || true
}

# e2e_answer window keys...: waits for the window (a message or a question),
# then presses the keys in it.
e2e_answer() {
  local window="$1"
  shift
  "$helper" wait-title "$window" 20 || fail "no \"$window\""
  sleep 1
  "$helper" keys "$window" "$@" || fail "no keys"
}

# The image viewer's main panel: opened from the general menu (its 31st
# entry); its buttons by frame (1 Pictures, 2 Slide shows, 3 Thumbnails) and
# row from the top, 1 to 5.
e2e_open_main_panel() {
  e2e_general_menu 31
  "$helper" wait-title "Image viewer" 20 || fail "no main panel"
  sleep 1
}
e2e_panel_button() {
  local x=(0 119 371 616)
  "$helper" click "Image viewer" "${x[$1]}" $(((63 + 53 * $2) / 2)) 1 || fail "no click"
}

# "search picture..." with the find strings as they are, then Yes; and
# "thumbnails from search results...", then OK to where the files stay: the
# sheet of the results opens.
e2e_panel_search() {
  e2e_panel_button 1 5
  e2e_answer "Veltrano Zedozada" Return
  sleep 2
}
e2e_panel_thumbnails_of_results() {
  e2e_panel_button 3 3
  e2e_answer "Veltrano Zedozada" Return
  "$helper" wait-title "search_and_\$\$_01.tnf (1 of 1)" 20 || fail "no thumbnail sheet"
}

# e2e_skip_near_midnight: a run whose item of today must stay today's until
# its end is skipped (77) from 23:50 on.
e2e_skip_near_midnight() {
  if [ "$(date +%H%M)" -ge 2350 ]; then echo "skipped: too close to midnight"; exit 77; fi
}

# e2e_agenda_with_today database: a new database with an item of today,
# "alpha" (Agenda: Home, due at 23:59), and two records "beta" and "gamma"
# (Agenda: Work), set to open Agenda as a table, with no sounds, tips, lock
# or clean-up; $items is the number of its items. Skipped near midnight.
e2e_agenda_with_today() {
  local db="$1" t
  e2e_skip_near_midnight
  "$helper" make-store "$db"
  "$helper" query "$db" "insert into repos (collection, cat, item_title, date_expiry) values ('Agenda', 'Home', 'alpha', '$(date '+%Y-%m-%d 23:59:00')')" > /dev/null
  for t in beta gamma; do
    "$helper" query "$db" "insert into repos (collection, cat, item_title) values ('Agenda', 'Work', '$t')" > /dev/null
  done
  items="$("$helper" query "$db" "select count(*) from repos")"
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N cat01_open_as_table -1 \
    sound_path_startup none sound_path_expirations none date_last_cleanup 2999/01/01
}

# e2e_agenda_begin name "$@": the start of a traced run (e2e_begin_traced)
# on an e2e_agenda_with_today database, $db ("$HOME/data/<name>.zuk"), whose
# main window's title is $title ("Bruvo (<name>) "). Skipped near midnight.
e2e_agenda_begin() {
  local name="$1"
  shift
  e2e_begin_traced "$@"
  db="$HOME/data/$name.zuk"
  title="Bruvo ($name) "
  e2e_agenda_with_today "$db"
}

# e2e_agenda_road: runs $world/run.sh on the run's database (e2e_traced_road,
# 150 s, run.sh given $program $helper $db $trace $title); the script fails
# unless every item ($items) is still there and the file passes its check.
e2e_agenda_road() {
  e2e_traced_road "the run" 150 "$program" "$helper" "$db" "$trace" "$title"
  [ "$("$helper" query "$db" "select count(*) from repos")" = "$items" ] || { echo "FAILED: items were lost"; exit 1; }
  [ "$("$helper" integrity "$db")" = "ok" ] || { echo "FAILED: the file is damaged"; exit 1; }
}

# For run.sh of e2e_agenda_road, given its arguments: sets $program, $helper,
# $db, $trace and $title, starts the traced program on $db and waits for the
# end of its start.
start_agenda_program() {
  program="$1"; helper="$2"; db="$3"; trace="$4"; title="$5"
  start_traced_program "$db" "$title"
  wait_trace "start_or_restart finished" || fail "the start did not finish"
}

# e2e_meeting_twins: the pair of e2e_store_pair, each with the same record
# "Meeting" (Agenda: Work, seq 002) whose content differs: "monday" in $a,
# "friday" in $b.
e2e_meeting_twins() {
  e2e_store_pair
  "$helper" query "$a" "insert into repos (collection, cat, item_title, item_content, seq) values ('Agenda', 'Work', 'Meeting', 'monday', '002')" > /dev/null
  "$helper" query "$b" "insert into repos (collection, cat, item_title, item_content, seq) values ('Agenda', 'Work', 'Meeting', 'friday', '002')" > /dev/null
}

# e2e_meeting_twins_kept: both twins still hold their own content, and both
# files pass the integrity check; exits with a failure otherwise.
e2e_meeting_twins_kept() {
  local pair content
  for pair in "$a monday" "$b friday"; do
    set -- $pair
    content="$("$helper" query "$1" "select item_content from repos where item_title = 'Meeting'")"
    [ "$content" = "$2" ] || { echo "FAILED: $1 holds '$content'"; exit 1; }
    "$helper" integrity "$1" | grep -qx ok || { echo "FAILED: $1 fails the integrity check"; exit 1; }
  done
}

# For run.sh: the calendar opened from the main window ($title) with
# CTRL+F3, its day list clicked and a new item begun there (Insert), its
# title field then having the keyboard.
e2e_calendar_new_item() {
  "$helper" keys "$title" Control+F3 || fail "no keys"
  wait_trace "calendar form_load end" || fail "the calendar did not open"
  sleep 1
  "$helper" click "$title" 700 95 1 || fail "no click"
  sleep 0.5
  "$helper" keys - Insert || fail "no keys"
  sleep 0.5
}
