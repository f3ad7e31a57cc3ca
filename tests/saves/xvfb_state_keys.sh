#!/usr/bin/env bash
# velmora in a real X display on the boot counter: 3 chooses slot 3, F7 on
# the empty slot says so, F5 saves it, F7 loads it; each message shows over
# the picture (the bottom of the window changes) and the state lands in the
# data folder. The battery RAM's file is written on the way out.
set -u
velmora=$1; cart=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "SKIP: Xvfb, xdotool or ImageMagick missing"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/xdg HOME=$tmp/home
fail() { echo "FAIL: $*"; exit 1; }

wait_window() {
  for _ in $(seq 400); do
    id=$(xwininfo -root -children 2>/dev/null | grep '"Velmora' | grep -E "$1" | awk '{print $1}' | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
# Waits for a line of standard error.
wait_said() {
  for _ in $(seq 200); do grep -q "$1" "$tmp/err" && return 0; sleep 0.05; done
  fail "never said \"$1\": $(grep -v ALSA "$tmp/err")"
}
bottom() { window_picture "$1" "$tmp/b.png"; convert "$tmp/b.png" -gravity south -crop 0x40+0+0 +repage "$tmp/$2.png"; }
# The boot counter's bottom rows are one colour; a message adds its text.
colours() { convert "$tmp/$1.png" -format %k info: 2>/dev/null || echo 0; }

ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$velmora" "$cart" 2>"$tmp/err" &
pid=$!
win=$(wait_window '"Velmora \.13b - [0-9]+ FPS - VELMORA SRAM BOOTS"') || fail "no main window"
xdotool windowfocus --sync "$win" 2>/dev/null
# Looked at until no message is over the picture (the RAM's first write says so for a few seconds).
for _ in $(seq 600); do bottom "$win" plain; [ "$(colours plain)" = 1 ] && break; sleep 0.1; done
[ "$(colours plain)" = 1 ] || fail "a message never left the picture"
xdotool key 3; wait_said "Slot 3"
xdotool key F7; wait_said "No state in slot 3"
xdotool key F5; wait_said "State 3 saved"
for _ in $(seq 600); do bottom "$win" saved; [ "$(colours saved)" -gt 1 ] && break; sleep 0.1; done
[ "$(colours saved)" -gt 1 ] || fail "no message over the picture"
[ -s "$XDG_DATA_HOME/velmora/states/sram_boots.3.state" ] || fail "no state file"
xdotool key F7; wait_said "State 3 loaded"

kill -TERM $pid
for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
wait $pid; status=$?; pid=""
[ $status -eq 0 ] || fail "exit status $status: $(grep -v ALSA "$tmp/err")"
[ -s "$XDG_DATA_HOME/velmora/saves/sram_boots.srm" ] || fail "no battery RAM file"
echo "ok: slot keys, messages on screen, state and RAM files"
