#!/usr/bin/env bash
# The Windows runner's picture against the Linux runner's: the same frame of
# the same image must come out pixel for pixel identical.
#   screenshot.sh WINE_SH PREFIX VELMORA_RUN_EXE LINUX_VELMORA_RUN OUTDIR FRAMES [IMAGE]
set -u
wine_sh=$1 prefix=$2 exe=$3 linux=$4 out=$5 frames=$6 image=${7:-}
[ -x "$linux" ] || { echo "no Linux build at $linux (scripts/setup): skipped"; exit 77; }
command -v compare >/dev/null || { echo "ImageMagick missing: skipped"; exit 77; }
mkdir -p "$out"
rm -f "$out/linux.png" "$out/windows.png"
"$linux" --frames "$frames" --screenshot "$out/linux.png" $image >/dev/null || { echo "FAIL: Linux runner"; exit 1; }
"$wine_sh" "$prefix" "$exe" --frames "$frames" --screenshot "$out/windows.png" $image > "$out/windows.log" 2>&1
status=$?
[ $status -eq 0 ] || { echo "FAIL: velmora-run.exe exited with $status"; cat "$out/windows.log"; exit 1; }
grep -q "^frames=$frames " "$out/windows.log" || { echo "FAIL: $(cat "$out/windows.log")"; exit 1; }
diff=$(compare -metric AE "$out/linux.png" "$out/windows.png" null: 2>&1)
[ "$diff" = "0" ] || { echo "FAIL: $diff pixels differ"; exit 1; }
echo "ok: $frames frames of ${image:-the demo}, identical pictures"
