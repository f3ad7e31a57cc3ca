#!/usr/bin/env bash
# velmora with no argument, as the README's first command runs it, in a real
# X display: the main window opens and shows the demo (a picture of many
# colours, not a blank one), and Escape ends the program with status 0.
#   xvfb_demo.sh VELMORA OUT.png
set -u
velmora=$1; out=$2
mkdir -p "$(dirname "$out")"
for tool in Xvfb xdotool xwininfo import convert; do
  command -v $tool >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
pid=""
trap 'kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT

err=$(mktemp)
# The settings of a first run, kept out of the home folder.
XDG_CONFIG_HOME=$(mktemp -d); export XDG_CONFIG_HOME
# In the sanitizer build, leak checking is left to the headless tests: the
# session bus library that SDL loads here keeps buffers to the end, and its
# frames cannot be told apart to suppress them.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
SDL_AUDIODRIVER=dummy "$velmora" 2>"$err" &
pid=$!
win=""
for _ in $(seq 600); do
  # The main window: its title shows the frame rate.
  win=$(xwininfo -root -children 2>/dev/null | awk '/"Velmora .13b/ {print $1; exit}')
  [ -n "$win" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: no main window appeared; stderr: $(cat "$err")"; exit 1; }
# The title screen: looked at until it shows (the machine may be busy).
for _ in $(seq 40); do
  window_picture "$win" "$out" || { echo "FAIL: cannot capture the window"; exit 1; }
  colours=$(convert "$out" -format '%k' info:)
  # Share of the commonest colour, in percent.
  top=$(convert "$out" -format %c histogram:info:- | sort -rn | head -1 | awk '{print $1+0}')
  total=$(convert "$out" -format '%[fx:w*h]' info:)
  share=$(( top * 100 / total ))
  [ "$colours" -ge 16 ] && [ "$share" -lt 50 ] && break
  sleep 0.5
done
[ "$colours" -ge 16 ] || { echo "FAIL: only $colours colours in the window ($out)"; exit 1; }
[ "$share" -lt 50 ] || { echo "FAIL: one colour covers $share% of the window ($out)"; exit 1; }

# Escape, again now and then: without a window manager the focus may take a
# moment to arrive.
for attempt in $(seq 10); do
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null; timeout 5 xdotool key Escape
  for _ in $(seq 10); do kill -0 $pid 2>/dev/null || break 2; sleep 0.1; done
done
if kill -0 $pid 2>/dev/null; then echo "FAIL: still running after Escape"; exit 1; fi
wait $pid; status=$?; pid=""
[ $status -eq 0 ] || { echo "FAIL: exit status $status; stderr: $(cat "$err")"; exit 1; }
echo "ok: demo window with $colours colours (commonest $share%), Escape quits"
