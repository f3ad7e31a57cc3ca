#!/usr/bin/env bash
# velmora in a real X display on the pad echo cartridge: the splash shows,
# then the main window (640 x 448: twice the picture, as much as this 800 x
# 600 screen has room for); held keys reach pad 1 (the cartridge paints
# the backdrop by the buttons it reads); Alt+Enter switches to full screen and
# back, whether Alt or Enter is released first; without a sound device one
# line says the game runs silent; the window system's quit request ends the
# program with status 0.
set -u
velmora=$1; cart=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "SKIP: Xvfb, xdotool or ImageMagick missing"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
tmp=$(mktemp -d)
export XDG_CONFIG_HOME=$tmp   # a first run's settings, not in the home folder
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

windows() { xwininfo -root -children 2>/dev/null | grep '"Velmora'; }
# Waits for a window line matching the pattern; prints its id.
wait_window() {
  for _ in $(seq 300); do
    id=$(windows | grep -E "$1" | awk '{print $1}' | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
# The colour at the middle of the window, as ImageMagick names it.
colour_at_middle() {
  window_picture "$1" "$tmp/shot.png"
  convert "$tmp/shot.png" -gravity center -crop 1x1+0+0 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}
expect_colour() {
  for _ in $(seq 200); do
    c=$(colour_at_middle "$1"); [ "$c" = "$2" ] && return 0; sleep 0.1
  done
  fail "$3: colour $c, expected $2"
}

# SDL's desktop connection (libdbus) leaves allocations behind at exit that
# the sanitizer build would report as leaks; leak checking of our own code
# is done by the headless tests.
# No sound device (a driver that does not exist): the game runs silent.
SDL_AUDIODRIVER=no_such_driver ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$velmora" "$cart" 2>"$tmp/err" &
pid=$!
wait_window '"Velmora": .* 640x439' >/dev/null || fail "no 640 x 439 splash window"
win=$(wait_window '"Velmora \.13b - [0-9]+ FPS - VELMORA PAD ECHO": .* 640x448') || fail "no 640 x 448 main window: $(windows)"
xdotool windowfocus --sync "$win" 2>/dev/null
sleep 0.3
expect_colour "$win" "0,0,0" "nothing held"
xdotool keydown Right; expect_colour "$win" "255,0,0" "Right held"
xdotool keydown Return; expect_colour "$win" "255,0,255" "Right and Enter held"
xdotool keydown a; expect_colour "$win" "255,255,255" "Right, Enter and A held"
xdotool keyup Right keyup Return keyup a; expect_colour "$win" "0,0,0" "all released"
# Both keys drive one field: releasing keypad 6 clears Right while the arrow is held.
xdotool keydown Right; expect_colour "$win" "255,0,0" "Right held again"
xdotool keydown KP_6; sleep 0.2; xdotool keyup KP_6
expect_colour "$win" "0,0,0" "keypad 6 released, arrow still held"
xdotool keyup Right

# Alt+Enter, released while Alt is held, switches; twice returns.
xdotool keydown alt; sleep 0.1; xdotool key Return; sleep 0.1; xdotool keyup alt
full=$(wait_window '"Velmora": .* 800x600') || fail "no full-screen window after Alt+Enter: $(windows)"
xdotool windowfocus --sync "$full" 2>/dev/null; sleep 0.3
xdotool keydown alt; sleep 0.1; xdotool key Return; sleep 0.1; xdotool keyup alt
win=$(wait_window '"Velmora \.13b - [0-9]+ FPS - VELMORA PAD ECHO": .* 640x448') || fail "not back to the 640 x 448 window: $(windows)"
xdotool windowfocus --sync "$win" 2>/dev/null; sleep 0.3
xdotool keydown Right; expect_colour "$win" "255,0,0" "Right held after the switches"
xdotool keyup Right

# Alt released before Enter switches too.
xdotool keydown alt; sleep 0.1; xdotool keydown Return; sleep 0.1; xdotool keyup alt; sleep 0.1; xdotool keyup Return
full=$(wait_window '"Velmora": .* 800x600') || fail "no full screen when Alt went up first: $(windows)"
xdotool windowfocus --sync "$full" 2>/dev/null; sleep 0.3
xdotool keydown alt; sleep 0.1; xdotool key Return; sleep 0.1; xdotool keyup alt
win=$(wait_window '"Velmora \.13b - [0-9]+ FPS - VELMORA PAD ECHO": .* 640x448') || fail "not back after the third switch: $(windows)"

kill -TERM $pid   # arrives as the window system's quit request: the close path
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && fail "still running after the quit request"
wait $pid; status=$?; pid=""
[ $status -eq 0 ] || fail "exit status $status: $(grep -v ALSA "$tmp/err")"
[ "$(grep -c 'the game runs silent' "$tmp/err")" = 1 ] || fail "no one line about running silent: $(cat "$tmp/err")"
echo "ok: splash, keys, Alt+Enter switches both ways, silent without a sound device, status 0"
