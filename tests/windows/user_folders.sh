#!/usr/bin/env bash
# velmora.exe under Wine in a real X display, where a Windows user's files
# go: with the Unix variables a Linux user has (XDG_*) pointing elsewhere,
# a run on the battery-RAM cartridge writes its settings file to
# %APPDATA%\velmora\velmora.ini, F5 a state to %APPDATA%\velmora\states,
# F9 a screenshot to the shell's Pictures folder, and at Escape the battery
# RAM to %APPDATA%\velmora\saves; nothing lands where the XDG variables point.
#   user_folders.sh WINE_SH PREFIX VELMORA_EXE CARTRIDGE OUTDIR
set -u
wine_sh=$1 prefix=$2 exe=$3 cart=$4 out=$5
for tool in Xvfb xdotool xwininfo; do
  command -v $tool >/dev/null || { echo "$tool not found: skipped"; exit 77; }
done
rm -rf "$out" && mkdir -p "$out/unix"
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A fresh prefix of the test's own, made before the run: files from an
# earlier run would prove nothing, and a Pictures folder that Wine links to
# the Linux home folder is made a folder of its own.
rm -rf "$prefix"
"$wine_sh" "$prefix" cmd /c exit > /dev/null 2>&1
profile=$(ls -d "$prefix"/drive_c/users/*/ 2>/dev/null | grep -v -i '/public/$' | head -1)
[ -n "$profile" ] || fail "no user profile in the Wine prefix $prefix"
profile=${profile%/}
roaming=$profile/AppData/Roaming
pictures=$profile/Pictures
[ -L "$pictures" ] && rm "$pictures"
mkdir -p "$pictures"

windows() { xwininfo -root -children 2>/dev/null | grep '"velmora.exe"'; }
wait_window() {
  for _ in $(seq "${2:-900}"); do
    id=$(windows | grep -E "$1" | awk '{print $1}' | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits (generously: Wine on a loaded machine) for a file matching the glob.
wait_file() {
  for _ in $(seq 1200); do
    compgen -G "$1" > /dev/null && return 0
    sleep 0.1
  done
  return 1
}
press() {
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"
}

XDG_CONFIG_HOME=$out/unix/config XDG_DATA_HOME=$out/unix/data XDG_PICTURES_DIR=$out/unix/pictures \
  "$wine_sh" "$prefix" "$exe" "$cart" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
win=$(wait_window '"Velmora \.13b - [0-9]+ FPS') || fail "no main window titled Velmora .13b - N FPS: $(windows)"
wait_file "$roaming/velmora/velmora.ini" || fail "no settings file in %APPDATA%\\velmora: $(find "$profile" -name 'velmora*')"
press F5
wait_file "$roaming/velmora/states/sram_boots.0.state" ||
  fail "F5: no state in %APPDATA%\\velmora\\states: $(find "$profile" "$out/unix" -path '*velmora*')"
press F9
wait_file "$pictures/velmora-*.png" || fail "F9: no screenshot in $pictures: $(find "$profile" "$out/unix" -name '*.png')"
press Escape
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "still running after Escape"
wait $pid; status=$?
pid=""
[ $status -eq 0 ] || fail "exit status $status: $(cat "$out/stderr.txt")"
[ -s "$roaming/velmora/saves/sram_boots.srm" ] || fail "no battery RAM in %APPDATA%\\velmora\\saves: $(find "$roaming" -path '*velmora*')"
grep -q '^\[window\]' "$roaming/velmora/velmora.ini" || fail "the settings file is not the default text"
# (Wine keeps files of its own under XDG_CONFIG_HOME: only ours count.)
left=$(find "$out/unix" -iname "*velmora*" -o -name "*.png" -o -name "*.srm" -o -name "*.state" | head -5)
[ -z "$left" ] || fail "files under the XDG folders: $left"
echo "ok: settings, state and battery RAM in %APPDATA%\\velmora, screenshot in $pictures, nothing under XDG"
