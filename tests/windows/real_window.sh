#!/usr/bin/env bash
# velmora.exe under Wine in a real X display (Xvfb) on a test cartridge: the
# splash (640 x 439) shows, then the main window (inside 640 x 448 on an
# 800 x 600 screen: the picture at twice its size) titled
# "Velmora .13b - N FPS - NAME" with the cartridge's picture in it; Alt+Enter makes
# it full screen and back; Escape ends the program with status 0. With no
# sound device in Wine, start-up goes silent instead of failing.
# Wine leaves a captioned window's frame to the window manager: its X
# window is the inside, as on Linux.
#   real_window.sh WINE_SH PREFIX VELMORA_EXE CARTRIDGE OUTDIR [DLLOVERRIDES]
set -u
wine_sh=$1 prefix=$2 exe=$3 cart=$4 out=$5
export WINEDLLOVERRIDES=${6:-}
for tool in Xvfb xdotool xwininfo import convert; do
  command -v $tool >/dev/null || { echo "$tool not found: skipped"; exit 77; }
done
mkdir -p "$out"
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; exit 1; }

windows() { xwininfo -root -children 2>/dev/null | grep '"velmora.exe"'; }
# Waits (Wine starts slowly under emulation) for a window line matching the
# pattern; prints its id.
wait_window() {
  for _ in $(seq "${2:-900}"); do
    kill -0 $pid 2>/dev/null || { echo "velmora.exe ended: $(cat "$out/stderr.txt")" >&2; return 1; }
    id=$(windows | grep -E "$1" | awk '{print $1}' | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
pixel() { convert "$out/window.png" -format "%[pixel:p{$1,$2}]" info:; }

"$wine_sh" "$prefix" "$exe" "$cart" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
wait_window ' 640x439' >/dev/null || fail "no 640 x 439 splash window: $(windows)"
win=$(wait_window '"Velmora \.13b - [0-9]+ FPS - [^"]*": .* 640x448') || fail "no 640 x 448 main window titled Velmora .13b - N FPS: $(windows)"
windows > "$out/windows.txt"
# vdp_ints: bands of 16 lines, 32 pixels high at twice the size: the first
# red, the second blue-green, the last purple. Looked at until the frames
# show them (a minute at most: Wine on a loaded machine).
bands() {
  window_picture "$win" "$out/window.png" || { wrong="no picture of the window"; return 1; }
  for at in "320 10 srgb(255,0,0)" "630 20 srgb(255,0,0)" "320 40 srgb(0,87,116)" "320 440 srgb(144,0,255)" \
            "2 440 srgb(144,0,255)"; do
    set -- $at
    got=$(pixel $1 $2)
    [ "$got" = "$3" ] || { wrong="pixel ($1, $2): $got, expected $3"; return 1; }
  done
}
for _ in $(seq 120); do bands && break; sleep 0.5; done
bands || fail "$wrong"
xwininfo -id "$win" | grep -q 'Velmora \.13b - [0-9]* FPS' || fail "title: $(xwininfo -id "$win" | head -2)"

# Alt held while Return goes down and up: Wine misses a combination sent
# all at once. Full screen is a popup over the whole 800 x 600 screen.
alt_return() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool keydown Alt_L; sleep 0.3; xdotool key Return; sleep 0.3; xdotool keyup Alt_L
}
alt_return "$win"
full=$(wait_window '"Velmora": .* 800x600' 600) || fail "Alt+Enter: no full-screen window: $(windows)"
# Its first picture can take seconds on a loaded machine: looked at until it
# shows, for a minute at most.
red=0
rm -f "$out/full.png"
for _ in $(seq 60); do
  sleep 1
  window_picture "$full" "$out/full.png" || continue
  red=$(convert "$out/full.png" -fill black +opaque "srgb(255,0,0)" -fill white -opaque "srgb(255,0,0)" \
        -format "%[fx:round(mean*w*h)]" info:)
  [ "$red" -ge 5000 ] && break
done
[ -f "$out/full.png" ] || fail "no picture of the full screen"
[ "$red" -ge 5000 ] || fail "full screen: $red red pixels, expected the first band's"
alt_return "$full"
win=$(wait_window '"Velmora[^"]*": .* 640x448' 600) || fail "second Alt+Enter: no 640 x 448 window: $(windows)"
xdotool windowfocus --sync "$win" 2>/dev/null
# Escape held until the program has ended.
xdotool keydown Escape
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
xdotool keyup Escape
kill -0 $pid 2>/dev/null && fail "still running after Escape"
wait $pid; status=$?
pid=""
[ $status -eq 0 ] || fail "exit status $status: $(cat "$out/stderr.txt")"
echo "ok: splash, window and title, picture, Alt+Enter twice, Escape; status 0"
