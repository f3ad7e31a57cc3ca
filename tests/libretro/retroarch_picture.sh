#!/usr/bin/env bash
# Debian's RetroArch plays the core under Xvfb: it finds the core's .info,
# loads a cartridge, runs a number of frames and takes its screenshot of the
# core's own picture (not the scaled window), which must equal velmora-run's
# picture of the same frame. Frames counted differently would show: the demo
# moves from frame to frame.
#   retroarch_picture.sh CORE VELMORA-RUN CARTS-DIR INFO-DIR
set -u
core=$1 runner=$2 carts=$3 info_dir=$4
command -v retroarch >/dev/null || { echo "SKIP: retroarch is not installed (scripts/setup installs it)"; exit 77; }
command -v Xvfb >/dev/null && command -v compare >/dev/null || { echo "SKIP: Xvfb or ImageMagick missing"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
work=$(mktemp -d)
start_xvfb 800x600x24
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p "$work/home" "$work/saves" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/retroarch.cfg" <<CFG
video_driver = "gl"
video_gpu_screenshot = "false"
video_vsync = "false"
audio_driver = "null"
audio_enable = "false"
input_driver = "x"
joypad_driver = "null"
gamemode_enable = "false"
suspend_screensaver_enable = "false"
pause_nonactive = "false"
config_save_on_exit = "false"
savefile_directory = "$work/saves"
savestate_directory = "$work/saves"
system_directory = "$work/saves"
screenshot_directory = "$work"
playlist_directory = "$work"
content_history_path = "$work/history.lpl"
libretro_info_path = "$info_dir"
notification_show_screenshot = "false"
video_font_enable = "false"
CFG

status=0
for frames in 100 157; do
  # RetroArch's session bus (GameMode's client asks for one) ends with it.
  HOME=$work/home XDG_RUNTIME_DIR=$work/runtime timeout 120 dbus-run-session -- \
    retroarch -c "$work/retroarch.cfg" -L "$core" "$carts/demo.bin" --max-frames=$frames --max-frames-ss \
    --max-frames-ss-path="$work/retroarch-$frames.png" >"$work/log-$frames.txt" 2>&1
  if [ ! -s "$work/retroarch-$frames.png" ]; then
    echo "FAIL: RetroArch left no screenshot after $frames frames"; tail -20 "$work/log-$frames.txt"; exit 1
  fi
  "$runner" --frames $frames --screenshot "$work/velmora-$frames.png" "$carts/demo.bin" >/dev/null || exit 1
  size=$(identify -format '%wx%h' "$work/retroarch-$frames.png")
  differing=$(compare -metric AE "$work/retroarch-$frames.png" "$work/velmora-$frames.png" null: 2>&1)
  echo "$frames frames: RetroArch's screenshot $size, $differing pixels differ from velmora-run's"
  [ "$size" = 320x224 ] && [ "$differing" = 0 ] || status=1
done
# The two frames are different pictures, so equal screenshots mean the same frame.
moved=$(compare -metric AE "$work/velmora-100.png" "$work/velmora-157.png" null: 2>&1)
echo "velmora-run's frames 100 and 157: $moved pixels differ"
[ "$moved" != 0 ] || { echo "FAIL: the demo did not move, the check proves nothing"; status=1; }
exit $status
