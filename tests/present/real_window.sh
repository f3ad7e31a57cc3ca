#!/bin/sh
# Shows a test cartridge in a real window under Xvfb and checks the window's
# picture: 328 x 267, the 320 x 224 frame stretched to 320 x 240 at (4, 22),
# black around it. Skips (77) when Xvfb, xdotool or ImageMagick are missing.
#   real_window.sh VELMORA CARTRIDGE OUTDIR
velmora=$1 cart=$2 out=$3
for tool in xvfb-run xdotool import convert; do
    command -v $tool > /dev/null || { echo "$tool not found: skipped"; exit 77; }
done
mkdir -p "$out"
cat > "$out/inner.sh" <<INNER
#!/bin/sh
# In the sanitizer build, leaks are not checked here: the libraries SDL loads
# keep buffers to the end, which are not ours to free.
ASAN_OPTIONS=\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0 "$velmora" "$cart" > "$out/velmora.log" 2>&1 &
pid=\$!
id=
for i in \$(seq 1 900); do
    id=\$(xdotool search --name "Velmora .13b" 2>/dev/null | head -1)
    [ -n "\$id" ] && break
    sleep 0.1
done
[ -n "\$id" ] || { echo "no window"; kill \$pid; exit 1; }
sleep 5
xdotool getwindowgeometry \$id > "$out/geometry.txt"
import -window \$id "$out/window.png"
kill -TERM \$pid
wait \$pid
echo "exit status \$?" > "$out/status.txt"
INNER
chmod +x "$out/inner.sh"
timeout 170 xvfb-run -a -s "-screen 0 640x480x24" "$out/inner.sh" || exit 1
pixel() { convert "$out/window.png" -format "%[pixel:p{$1,$2}]" info:; }
fail=0
expect() {
    got=$(pixel $1 $2)
    if [ "$got" != "$3" ]; then echo "pixel ($1, $2): $got, expected $3"; fail=1; fi
}
grep -q "Geometry: 328x267" "$out/geometry.txt" || { echo "window: $(cat "$out/geometry.txt")"; fail=1; }
grep -q "exit status 0" "$out/status.txt" || { echo "$(cat "$out/status.txt")"; fail=1; }
# vdp_ints: bands of 16 lines (17.1 window rows each); the first band is
# palette 0 colour 0 (red 7), the last (lines 208-223) colour 13.
expect 2 100 "srgb(0,0,0)"
expect 164 20 "srgb(0,0,0)"
expect 164 30 "srgb(255,0,0)"
expect 322 30 "srgb(255,0,0)"
expect 164 255 "srgb(144,0,255)"
expect 164 263 "srgb(0,0,0)"
[ $fail -eq 0 ] && echo "window picture as expected"
exit $fail
