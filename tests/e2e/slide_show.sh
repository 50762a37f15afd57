#!/bin/bash
# A slide show of a folder in the real program under Xvfb (the xcb platform):
#  1. start with a slide-show file that names no picture: the viewer makes a
#     slide show of the file's folder (a, b, c) in automatic mode;
#  2. the timer advances to b;
#  3. M pauses (manual mode, one step on: c), and the show stays on c;
#  4. Escape ends the show: "save the slide show file?" OK, and the save
#     dialog takes a new file; the program ends with its last window;
#  5. the saved file lists the three pictures, seen, and the show's state;
#  6. started again on the saved file, the show resumes at c; Space wraps to
#     a; Escape writes the file again without a question.
# Arguments: program, helper, screenshot file.
set -euo pipefail
program="$1"
helper="$2"
shot="$3"
world="$(mktemp -d)"
trap 'rm -rf "$world"' EXIT
export HOME="$world/home" XDG_CONFIG_HOME="$world/config" XDG_DATA_HOME="$world/data"
unset ZEDOZADA_HOME QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_DATA_HOME/zedozada" "$world/pics"
pics="$world/pics"
"$helper" make-picture "$pics/a.jpg" 640 480
"$helper" make-picture "$pics/b.jpg" 480 640
"$helper" make-picture "$pics/c.jpg" 800 600
printf '*autom/manual=autom\r\n*interval=1500\r\n' > "$pics/start.ssf"

cat > "$world/run.sh" <<'INNER'
#!/bin/bash
program="$1"; helper="$2"; pics="$3"; shot="$4"
fail() { echo "FAILED: $*"; kill -9 $pid 2>/dev/null; exit 1; }
ended() {
  for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

"$program" "$pics/start.ssf" > "$OUT" 2>&1 &
pid=$!
# The main panel comes in a later version: its message first.
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no message about the main panel"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-title "Slide show - a.jpg" 20 || fail "no slide show of the folder"
"$helper" wait-title "Slide show - b.jpg" 20 || fail "the timer did not advance"
"$helper" keys "Slide show" m || fail "no keys"
"$helper" wait-title "Slide show - c.jpg" 10 || fail "M did not step on"
sleep 3
"$helper" wait-title "Slide show - c.jpg" 1 || fail "the show did not pause"
"$helper" screenshot "Slide show" "$shot" || fail "no screenshot"
echo "screenshot: $shot"
"$helper" keys "Slide show" Escape || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no question to save the show"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-title "Save slide show file as" 20 || fail "no save dialog"
sleep 1
"$helper" keys "Save slide show file as" Control+a || fail "no keys"
"$helper" type "Save slide show file as" "$pics/saved.ssf" || fail "no typing"
ended || fail "the program did not end with its last window"
wait $pid || fail "the first run ended badly"

grep -q "^\*index_of_last_slide_viewed=3" "$pics/saved.ssf" || fail "the saved file lacks the slide"
grep -q "^\*autom/manual=manual" "$pics/saved.ssf" || fail "the saved file lacks the mode"
[ "$(grep -c '|1' "$pics/saved.ssf")" = 3 ] || fail "the saved file lacks the seen pictures"

"$program" "$pics/saved.ssf" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Slide show - c.jpg" 30 || fail "the saved show did not resume at c"
sleep 1
"$helper" keys "Slide show" space || fail "no keys"
"$helper" wait-title "Slide show - a.jpg" 10 || fail "no next slide"
sleep 1
"$helper" keys "Slide show" Escape || fail "no keys"
ended || fail "the program did not end"
wait $pid
status=$?
grep -q "^\*index_of_last_slide_viewed=1" "$pics/saved.ssf" || fail "the show's file was not written again"
echo "program exited with $status"
exit $status
INNER
chmod +x "$world/run.sh"

set +e
OUT="$world/out.txt" timeout 170 xvfb-run -a -s "-screen 0 1280x1024x24" "$world/run.sh" \
  "$program" "$helper" "$pics" "$shot"
status=$?
set -e
cat "$world/out.txt"
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; cat "$pics/saved.ssf" 2>/dev/null || true; exit 1; }
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
[ -z "$(ls "$HOME/Veltrano Data" 2>/dev/null | grep -v '^Veltrano.zuk$')" ] || { echo "FAILED: a database was touched"; exit 1; }
echo "ok"
