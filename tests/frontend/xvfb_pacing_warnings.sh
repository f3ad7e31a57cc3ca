#!/usr/bin/env bash
# velmora in a real X display with no sound device. The frames follow the
# console's own rate: a European console's title settles at 49-50 FPS, an
# American one's at 59-60, and neither goes above. The title names the game
# after the figure, or "Paused" instead of it. A scale larger than the screen
# has room for is reduced, with a message. Start-up warnings (a bad settings line, no sound device)
# show on the picture, one after the other, then leave it.
set -u
velmora=$1; cart=$2
command -v Xvfb >/dev/null && command -v import >/dev/null && command -v convert >/dev/null ||
  { echo "SKIP: Xvfb or ImageMagick missing"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data
fail() { echo "FAIL: $*"; exit 1; }
# SDL's desktop connection leaves allocations behind at exit (see xvfb_window_keys.sh).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 SDL_AUDIODRIVER=no_such_driver

title_of() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^"]*"\(.*\)"$/\1/p'; }
wait_window() {
  for _ in $(seq 600); do
    id=$(xwininfo -root -children 2>/dev/null | grep -E "$1" | awk '{print $1}' | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
stop() {
  kill -TERM $pid
  for _ in $(seq 400); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  kill -0 $pid 2>/dev/null && kill -KILL $pid
  wait $pid; pid=""
}

# region lo hi: the figure must reach lo..hi within a minute and, once the
# first second's count is in, never pass hi + 1.
pacing() {
  "$velmora" --region "$1" --config "$tmp/plain.ini" "$cart" 2>"$tmp/err" &
  pid=$!
  win=$(wait_window '"Velmora \.13b - [0-9]+ FPS - VELMORA PAD ECHO"') || fail "$1: no main window titled with the game"
  reached=""
  for _ in $(seq 600); do
    fps=$(title_of "$win" | sed -n 's/^Velmora \.13b - \([0-9]*\) FPS - VELMORA PAD ECHO$/\1/p')
    if [ -n "$fps" ] && [ "$fps" -gt 0 ]; then
      [ "$fps" -le $(($3 + 1)) ] || fail "$1: $fps FPS, faster than the console"
      if [ "$fps" -ge "$2" ]; then reached=$fps; break; fi
    fi
    sleep 0.1
  done
  [ -n "$reached" ] || fail "$1: never reached $2-$3 FPS (last: $(title_of "$win"))"
  # A few seconds more at the same pace.
  for _ in $(seq 30); do
    fps=$(title_of "$win" | sed -n 's/^Velmora \.13b - \([0-9]*\) FPS.*$/\1/p')
    [ -z "$fps" ] || [ "$fps" -le $(($3 + 1)) ] || fail "$1: $fps FPS later on"
    sleep 0.1
  done
  stop
  echo "$1: $reached FPS"
}
printf '[window]\nsplash = no\n' > "$tmp/plain.ini"
pacing eu 49 50
pacing us 59 60

# The messages sit at the bottom left: the strip's white pixels (the text;
# the pad echo's picture is black with nothing held).
strip() {
  window_picture "$1" "$tmp/w.png" || return 1
  convert "$tmp/w.png" -gravity southwest -crop 400x60+0+0 +repage "$tmp/$2.png"
}
white_in() { convert "$tmp/$1.png" -fill black +opaque white -format '%[fx:int(mean*w*h)]' info:; }
# Pixels, not files (ImageMagick writes the time into each PNG).
same() { [ "$(compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1)" = 0 ]; }

printf '[window]\nsplash = no\nscale = x\n' > "$tmp/bad.ini"
"$velmora" --config "$tmp/bad.ini" "$cart" 2>"$tmp/err" &
pid=$!
win=$(wait_window '"Velmora \.13b - [0-9]+ FPS - VELMORA PAD ECHO"') || fail "no main window"
grep -q 'bad.ini:3: bad value "x" for scale' "$tmp/err" || fail "no warning on standard error: $(cat "$tmp/err")"
# First the settings line, then the sound device: two different texts, then none.
first="" second="" n=0
deadline=$((SECONDS + 180))
while [ $SECONDS -lt $deadline ]; do
  n=$((n + 1))
  strip "$win" "s$n" || { sleep 0.1; continue; }
  if [ "$(white_in "s$n")" -gt 40 ]; then
    if [ -z "$first" ]; then first=s$n
    elif [ -z "$second" ] && ! same "$first" "s$n"; then second=s$n; fi
  elif [ -n "$second" ]; then
    gone=s$n; break
  fi
  sleep 0.1
done
[ -n "$first" ] || fail "no message on the picture"
[ -n "$second" ] || fail "only one message on the picture"
[ -n "${gone:-}" ] || fail "the messages never left the picture"
stop
# The first (the longer settings line, on two lines) reaches higher than the second.
high() { convert "$tmp/$1.png" -fill black +opaque white -trim -format '%h' info:; }
[ "$(high "$first")" -gt "$(high "$second")" ] ||
  fail "the settings line did not come first ($(high "$first") vs $(high "$second") rows)"

# --scale 8 on this 800 x 600 screen: the largest that fits (2), said once;
# P shows "Paused" in the title instead of the figure.
if command -v xdotool >/dev/null; then
  "$velmora" --config "$tmp/plain.ini" --scale 8 "$cart" 2>"$tmp/err" &
  pid=$!
  win=$(wait_window '"Velmora \.13b - [0-9]+ FPS - VELMORA PAD ECHO": .* 640x448') ||
    fail "--scale 8: no 640 x 448 window: $(xwininfo -root -children | grep Velmora)"
  [ "$(grep -c 'Scale 8 does not fit the 800x600 desktop; using 2' "$tmp/err")" = 1 ] ||
    fail "--scale 8: not said once: $(cat "$tmp/err")"
  # Without a window manager the focus may take a moment to arrive: P again now and then.
  for _ in $(seq 3); do
    timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null; timeout 5 xdotool key p
    for _ in $(seq 200); do title_of "$win" | grep -q ' - Paused - ' && break 2; sleep 0.1; done
  done
  wait_window '"Velmora \.13b - Paused - VELMORA PAD ECHO"' >/dev/null || fail "no Paused in the title: $(title_of "$win")"
  stop
fi
echo "ok: 49-50 FPS at 50 Hz, 59-60 at 60 Hz without sound; the game in the title; two warnings on the picture in order; scale reduced; Paused"
