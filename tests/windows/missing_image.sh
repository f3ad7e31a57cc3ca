#!/usr/bin/env bash
# velmora.exe under Wine on a missing image: the box captioned "Velmora"
# appears, Return dismisses it, and the program exits with status 1.
#   missing_image.sh WINE_SH PREFIX VELMORA_EXE OUTDIR
set -u
wine_sh=$1 prefix=$2 exe=$3 out=$4
for tool in Xvfb xdotool xwininfo; do
  command -v $tool >/dev/null || { echo "$tool not found: skipped"; exit 77; }
done
mkdir -p "$out"
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null' EXIT

"$wine_sh" "$prefix" "$exe" 'Z:\nonexistent\missing.bin' > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
box=$(message_box $pid 300) || { echo "FAIL: no message box appeared"; exit 1; }
# Return, again now and then until the box has gone: a box just made may not
# take keys yet.
for i in $(seq 600); do
  kill -0 $pid 2>/dev/null || break
  [ $((i % 10)) -eq 1 ] && { xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return; }
  sleep 0.1
done
kill -0 $pid 2>/dev/null && { echo "FAIL: still running after the box was dismissed"; exit 1; }
wait $pid; status=$?
pid=""
[ $status -eq 1 ] || { echo "FAIL: exit status $status, expected 1"; exit 1; }
grep -q "Velmora: Unable to open file." "$out/stderr.txt" || { echo "FAIL: stderr was: $(cat "$out/stderr.txt")"; exit 1; }
echo "ok: box shown and dismissed, exit status 1"
