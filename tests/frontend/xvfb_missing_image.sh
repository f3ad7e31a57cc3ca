#!/usr/bin/env bash
# velmora on a missing image, in a real X display: the box captioned
# "Velmora" appears, Return dismisses it, and the program exits with status 1.
set -u
velmora=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: Xvfb or xdotool missing"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
trap 'kill $xvfb 2>/dev/null' EXIT

err=$(mktemp)
XDG_CONFIG_HOME=$(mktemp -d); export XDG_CONFIG_HOME   # a first run's settings, not in the home folder
"$velmora" /nonexistent/missing.bin 2>"$err" &
pid=$!
box=$(message_box $pid) || { echo "FAIL: no message box appeared"; kill $pid; exit 1; }
xdotool windowfocus --sync "$box" && xdotool key Return
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "FAIL: still running after the box was dismissed"; kill $pid; exit 1; fi
wait $pid; status=$?
grep -q "^Velmora: Unable to open file.$" "$err" || { echo "FAIL: stderr was: $(cat "$err")"; exit 1; }
# The box's second line: the path and the system's reason.
grep -q "^/nonexistent/missing.bin: No such file or directory$" "$err" || { echo "FAIL: no reason line: $(cat "$err")"; exit 1; }
[ $status -eq 1 ] || { echo "FAIL: exit status $status, expected 1"; exit 1; }
echo "ok: box shown and dismissed, exit status 1"
