#!/usr/bin/env bash
# velmora.exe under Wine in a real X display (Xvfb) on a test cartridge: the
# splash (640 x 439) shows, then the 328 x 267 main window titled
# "Velmora .13b - N FPS" with the cartridge's picture in it; Alt+Enter makes
# it full screen and back; Escape ends the program with status 0. With no
# sound device in Wine, start-up goes silent instead of failing.
#   real_window.sh WINE_SH PREFIX VELMORA_EXE CARTRIDGE OUTDIR [DLLOVERRIDES]
set -u
wine_sh=$1 prefix=$2 exe=$3 cart=$4 out=$5
export WINEDLLOVERRIDES=${6:-}
for tool in Xvfb xdotool xwininfo import convert; do
  command -v $tool >/dev/null || { echo "$tool not found: skipped"; exit 77; }
done
mkdir -p "$out"
display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
fail() { echo "FAIL: $*"; exit 1; }

windows() { xwininfo -root -children 2>/dev/null | grep '"Velmora'; }
# Waits (Wine starts slowly under emulation) for a window line matching the
# pattern; prints its id.
wait_window() {
  for _ in $(seq "${2:-3000}"); do
    id=$(windows | grep -E "$1" | awk '{print $1}' | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
pixel() { convert "$out/window.png" -format "%[pixel:p{$1,$2}]" info:; }

"$wine_sh" "$prefix" "$exe" "$cart" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
wait_window '"Velmora": .* 640x439' >/dev/null || fail "no 640 x 439 splash window: $(windows)"
win=$(wait_window '"Velmora \.13b - [0-9]+ FPS": .* 328x267') || fail "no 328 x 267 main window titled Velmora .13b - N FPS: $(windows)"
windows > "$out/windows.txt"
# The title is rewritten every pass: the figure changes once frames run.
sleep 5
xwininfo -id "$win" | grep -q 'Velmora \.13b - [0-9]* FPS' || fail "title: $(xwininfo -id "$win" | head -2)"
import -window "$win" "$out/window.png" || fail "no picture of the window"
# vdp_ints: bands of 16 lines, stretched to 320 x 240 at (4, 22) from the
# window's corner: the first band red (224, 0, 0), the last purple.
for at in "164 30 srgb(224,0,0)" "300 40 srgb(224,0,0)" "164 250 srgb(128,0,224)"; do
  set -- $at
  got=$(pixel $1 $2)
  [ "$got" = "$3" ] || fail "pixel ($1, $2): $got, expected $3"
done

xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --clearmodifiers alt+Return
full=$(wait_window '"Velmora": .* 800x600' 600) || fail "Alt+Enter: no full-screen window: $(windows)"
xdotool windowfocus --sync "$full" 2>/dev/null
xdotool key --clearmodifiers alt+Return
win=$(wait_window '"Velmora[^"]*": .* 328x267' 600) || fail "second Alt+Enter: no 328 x 267 window: $(windows)"
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool keydown Escape; sleep 2; xdotool keyup Escape
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "still running after Escape"
wait $pid; status=$?
pid=""
[ $status -eq 0 ] || fail "exit status $status: $(cat "$out/stderr.txt")"
echo "ok: splash, window and title, picture, Alt+Enter twice, Escape; status 0"
