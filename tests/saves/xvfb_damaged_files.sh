#!/usr/bin/env bash
# Damaged files given to velmora in a real X display: each shows its message
# (over the picture, or in a box where the game cannot start) and leaves the
# user's files as they were.
#  - a damaged save state in slot 0, loaded with F7: "State 0 not loaded",
#    the file kept byte for byte;
#  - a battery RAM file of the wrong size: said on screen, loaded as far as it
#    fits, the old file kept as .srm.bak byte for byte, a whole new .srm;
#  - a settings file of binary junk and a bad value: warnings naming the file
#    on screen, the file untouched;
#  - a cut zip and a cut gzip as the image: a box naming the file, status 1,
#    the archive untouched.
set -u
velmora=$1 cart=$2 py=${3:-python3}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
  { echo "SKIP: Xvfb, xdotool or ImageMagick missing"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; [ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
start_xvfb 800x600x24

windows() { xwininfo -root -children 2>/dev/null | grep '"Velmora'; }
wait_window() {  # wait_window PATTERN: the first matching window's id
  for _ in $(seq 1200); do
    kill -0 $pid 2>/dev/null || return 1
    id=$(windows | grep -E "$1" | awk '{print $1}' | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
wait_said() {  # wait_said DIR TEXT: a line of standard error
  for _ in $(seq 1200); do grep -qF "$2" "$1/err" && return 0; sleep 0.05; done
  fail "never said \"$2\": $(cat "$1/err")"
}
# The boot counter's bottom rows are one colour; a message adds its text.
# bottom WINDOW DIR TEST WHY: waits until the number of colours there passes
# the test ("-gt 1": a message shows, "-eq 1": none), else fails with WHY.
bottom() {
  for _ in $(seq 1200); do
    window_picture "$1" "$2/w.png" &&
      [ "$(convert "$2/w.png" -gravity south -crop 0x40+0+0 +repage -format %k info:)" $3 ] && return 0
    sleep 0.1
  done
  fail "$4"
}
# start DIR [ARGS...]: velmora on the cartridge (or ARGS) with DIR's folders.
start() {
  local dir=$1; shift
  export XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data
  mkdir -p "$XDG_CONFIG_HOME/velmora" "$XDG_DATA_HOME/velmora/saves" "$XDG_DATA_HOME/velmora/states"
  [ -e "$XDG_CONFIG_HOME/velmora/velmora.ini" ] ||
    printf '[window]\nsplash = no\n' >"$XDG_CONFIG_HOME/velmora/velmora.ini"
  SDL_AUDIODRIVER=no_such_driver ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    "$velmora" "${@:-$cart}" 2>"$dir/err" &
  pid=$!
}
main_window() { wait_window '"Velmora \.13b - [0-9]+ FPS - VELMORA SRAM BOOTS"' || fail "$1: no main window: $(windows) $(cat "$2/err")"; }
quit() {  # quit WINDOW WHAT: Escape, status 0
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool keydown Escape
  for _ in $(seq 1200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  xdotool keyup Escape
  kill -0 $pid 2>/dev/null && fail "$2: still running after Escape"
  wait $pid; local status=$?; pid=""
  [ $status -eq 0 ] || fail "$2: status $status"
}
same() { cmp -s "$1" "$2" || fail "$3: the file changed"; }

# A damaged save state.
dir=$tmp/state; mkdir -p "$dir/data/velmora/states"
head -c 3000 /dev/urandom >"$dir/data/velmora/states/sram_boots.0.state"
cp "$dir/data/velmora/states/sram_boots.0.state" "$dir/state.before"
start "$dir"
win=$(main_window state "$dir")
# The boot count's write says so first; F7 once that message has gone.
wait_said "$dir" "Save RAM written"
bottom "$win" "$dir" "-eq 1" "a message never left the picture"
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key F7
wait_said "$dir" "State 0 not loaded: "
bottom "$win" "$dir" "-gt 1" "state: no message over the picture"
quit "$win" state
same "$dir/state.before" "$dir/data/velmora/states/sram_boots.0.state" "damaged state"
echo "ok: damaged state: $(grep -m1 'State 0 not loaded' "$dir/err")"

# A battery RAM file of the wrong size.
dir=$tmp/sram; mkdir -p "$dir/data/velmora/saves"
head -c 100 /dev/urandom >"$dir/data/velmora/saves/sram_boots.srm"
cp "$dir/data/velmora/saves/sram_boots.srm" "$dir/sram.before"
start "$dir"
win=$(main_window "battery RAM" "$dir")
wait_said "$dir" "Save RAM sram_boots.srm is 100 bytes"
bottom "$win" "$dir" "-gt 1" "battery RAM: no message over the picture"
quit "$win" "battery RAM"
same "$dir/sram.before" "$dir/data/velmora/saves/sram_boots.srm.bak" "battery RAM kept as .bak"
size=$(stat -c %s "$dir/data/velmora/saves/sram_boots.srm")
[ "$size" -gt 100 ] || fail "battery RAM: the new file is $size bytes"
echo "ok: damaged battery RAM: kept as .bak, a new file of $size bytes"

# A settings file of junk with one bad value.
dir=$tmp/settings; mkdir -p "$dir/config/velmora"
{ printf '[window]\nsplash = no\nscale = 99\n'; head -c 400 /dev/urandom; printf '\n'; } >"$dir/config/velmora/velmora.ini"
cp "$dir/config/velmora/velmora.ini" "$dir/settings.before"
start "$dir"
win=$(main_window settings "$dir")
wait_said "$dir" "$dir/config/velmora/velmora.ini"
bottom "$win" "$dir" "-gt 1" "settings: no message over the picture"
quit "$win" settings
same "$dir/settings.before" "$dir/config/velmora/velmora.ini" "damaged settings"
echo "ok: damaged settings: $(grep -c velmora.ini "$dir/err") warnings naming the file"

# Cut archives: a box, status 1.
(cd "$(dirname "$cart")" && "$py" -m zipfile -c "$tmp/whole.zip" "$(basename "$cart")") || fail "cannot make a zip"
head -c 300 "$tmp/whole.zip" >"$tmp/cut.zip"
gzip -c "$cart" | head -c 200 >"$tmp/cut.bin.gz"
for archive in cut.zip cut.bin.gz; do
  dir=$tmp/$archive.run; mkdir -p "$dir"
  cp "$tmp/$archive" "$dir/archive.before"
  start "$dir" "$tmp/$archive"
  box=$(message_box $pid) || fail "$archive: no message box: $(cat "$dir/err")"
  grep -q "^$tmp/$archive: " "$dir/err" || fail "$archive: the message names no file: $(cat "$dir/err")"
  for i in $(seq 1200); do
    kill -0 $pid 2>/dev/null || break
    [ $((i % 20)) -eq 1 ] && { xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return; }
    sleep 0.05
  done
  kill -0 $pid 2>/dev/null && fail "$archive: still running after the box"
  wait $pid; status=$?; pid=""
  [ $status -eq 1 ] || fail "$archive: status $status"
  same "$dir/archive.before" "$tmp/$archive" "$archive"
  echo "ok: $archive: $(grep -m1 "^$tmp/$archive: " "$dir/err")"
done
echo "ok: every damaged file was reported and left as it was"
