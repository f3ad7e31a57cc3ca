#!/bin/bash
# The picture in a real window under Xvfb (1280 x 1024), for each way of
# showing it: the window at 1x and 3x, full screen, 4:3, and smoothing. The
# window's size is checked, and the picture against the 1x one: at 3x every
# pixel is a sharp 3 x 3 block (no blended colour anywhere), full screen is
# the largest whole multiple centred with black bars, 4:3 fills 640 x 480
# without a blended colour, smoothing does blend (so the check can tell), and
# scanlines at 3x darken every third row and no other.
# Skips (77) when Xvfb, xdotool or ImageMagick are missing.
#   real_window.sh VELMORA CARTRIDGE OUTDIR
velmora=$1 cart=$2 out=$3
for tool in Xvfb xdotool xwininfo import convert compare; do
    command -v $tool > /dev/null || { echo "$tool not found: skipped"; exit 77; }
done
mkdir -p "$out"
rm -f "$out"/*.png
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1280x1024x24
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
export XDG_CONFIG_HOME=$out/config   # a first run's settings, not in the home folder
# In the sanitizer build, leaks are not checked here: the libraries SDL loads
# keep buffers to the end, which are not ours to free.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fail=0
problem() { echo "FAIL ($name): $*"; fail=1; }

# shoot NAME SIZE SETTINGS ARGS...: runs velmora with the settings lines,
# waits for the main window of SIZE and for the picture in it (polled: the
# machine may be busy), saves it as NAME.png, and ends the program.
shoot() {
    name=$1 size=$2 lines=$3; shift 3
    printf '[window]\nsplash = no\n%b' "$lines" > "$out/$name.ini"
    SDL_AUDIODRIVER=dummy "$velmora" --config "$out/$name.ini" "$@" "$cart" > "$out/$name.log" 2>&1 &
    pid=$!
    id=""
    for _ in $(seq 300); do
        id=$(xwininfo -root -children 2>/dev/null | awk -v s="$size" '/"Velmora/ && $0 ~ s {print $1; exit}')
        [ -n "$id" ] && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$id" ]; then
        kill $pid 2>/dev/null; wait $pid 2>/dev/null; status=$?; pid=""
        problem "no $size window (velmora's status $status): $(xwininfo -root -children | grep Velmora) $(cat "$out/$name.log")"
        return 1
    fi
    # The picture is looked at until it is up (many colours) and settled
    # (two looks alike: the cartridge's first frames differ from the rest).
    rm -f "$out/$name.last.png"
    for _ in $(seq 100); do
        # A look taken while the window was being mapped or resized is not its picture.
        window_picture "$id" "$out/$name.png" && [ "$(geometry "$out/$name.png" 2>/dev/null)" = "$size" ] ||
            { sleep 0.1; continue; }
        if [ "$(convert "$out/$name.png" -format '%k' info: 2>/dev/null)" -ge 10 ] 2>/dev/null; then
            [ -f "$out/$name.last.png" ] && [ "$(differ "$out/$name.last.png" "$out/$name.png")" = 0 ] && break
            cp "$out/$name.png" "$out/$name.last.png"
        fi
        sleep 0.1
    done
    kill -TERM $pid
    wait $pid; status=$?; pid=""
    [ $status -eq 0 ] || problem "exit status $status"
    return 0
}
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
expect_pixel() {
    got=$(pixel "$1" $2 $3)
    [ "$got" = "$4" ] || problem "pixel ($2, $3): $got, expected $4"
}
geometry() { convert "$1" -format '%wx%h' info:; }
colours() { convert "$1" -format '%k' info:; }
# Pixels that differ between two pictures of one size.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{print $1+0}'; }

# 1x: the window is the picture, 320 x 224, pixel for pixel.
if shoot one 320x224 "scale = 1\n"; then
    [ "$(geometry "$out/one.png")" = 320x224 ] || problem "size $(geometry "$out/one.png")"
    # vdp_ints: bands of 16 lines; the first is red, the last (lines 208-223) colour 13.
    expect_pixel "$out/one.png" 160 0 "srgb(255,0,0)"
    expect_pixel "$out/one.png" 160 15 "srgb(255,0,0)"
    expect_pixel "$out/one.png" 319 223 "srgb(144,0,255)"
fi
base=$(colours "$out/one.png")

# 3x: 960 x 672, each console pixel a 3 x 3 block of its own colour.
if shoot three 960x672 "scale = 3\n"; then
    [ "$(geometry "$out/three.png")" = 960x672 ] || problem "size $(geometry "$out/three.png")"
    convert "$out/one.png" -scale 300% "$out/one_x3.png"
    d=$(differ "$out/one_x3.png" "$out/three.png")
    [ "$d" = 0 ] || problem "$d pixels are not the 1x picture's 3 x 3 blocks"
    [ "$(colours "$out/three.png")" = "$base" ] || problem "$(colours "$out/three.png") colours, 1x has $base"
fi

# Full screen: the desktop's size; the largest whole multiple (4x: 1280 x
# 896) centred, black bars of 64 rows above and below.
if shoot full 1280x1024 "scale = 1\n" --fullscreen; then
    [ "$(geometry "$out/full.png")" = 1280x1024 ] || problem "size $(geometry "$out/full.png")"
    expect_pixel "$out/full.png" 640 63 "srgb(0,0,0)"
    expect_pixel "$out/full.png" 640 960 "srgb(0,0,0)"
    convert "$out/full.png" -crop 1280x896+0+64 +repage "$out/full_picture.png"
    convert "$out/one.png" -scale 400% "$out/one_x4.png"
    d=$(differ "$out/one_x4.png" "$out/full_picture.png")
    [ "$d" = 0 ] || problem "$d pixels of the centred picture are not the 1x picture's 4 x 4 blocks"
fi

# 4:3 at 2x: 640 x 480, the 224 lines stretched over all 480 rows, sharp.
if shoot tv 640x480 "scale = 2\naspect = 4:3\n"; then
    [ "$(geometry "$out/tv.png")" = 640x480 ] || problem "size $(geometry "$out/tv.png")"
    expect_pixel "$out/tv.png" 320 0 "srgb(255,0,0)"
    expect_pixel "$out/tv.png" 639 479 "srgb(144,0,255)"
    [ "$(colours "$out/tv.png")" = "$base" ] || problem "$(colours "$out/tv.png") colours, 1x has $base"
fi

# Smoothing at 3x blends where bands meet: the check above would see it.
if shoot smooth 960x672 "scale = 3\nsmoothing = yes\n"; then
    [ "$(colours "$out/smooth.png")" -gt "$base" ] || problem "no blended colours with smoothing on"
fi

# Scanlines at 3x: rows 0 and 1 of every three are the plain 3x picture's,
# row 2 the same at half level (each channel halved, rounded down).
if shoot scan 960x672 "scale = 3\nscanlines = yes\n"; then
    [ "$(geometry "$out/scan.png")" = 960x672 ] || problem "size $(geometry "$out/scan.png")"
    expect_pixel "$out/scan.png" 480 1 "srgb(255,0,0)"
    expect_pixel "$out/scan.png" 480 2 "srgb(127,0,0)"
    convert "$out/one_x3.png" -depth 8 "$out/plain.ppm" && convert "$out/scan.png" -depth 8 "$out/scan.ppm" &&
    python3 - "$out/plain.ppm" "$out/scan.ppm" <<'PY' || problem "the rows are not every third darkened"
import sys
def read(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:   # P6 WIDTH HEIGHT MAX, then one whitespace byte
        while data[at:at + 1].isspace(): at += 1
        start = at
        while not data[at:at + 1].isspace(): at += 1
        fields.append(data[start:at])
    return int(fields[1]), int(fields[2]), data[at + 1:]
w, h, plain = read(sys.argv[1])
w2, h2, scan = read(sys.argv[2])
assert (w, h) == (w2, h2), (w, h, w2, h2)
row = 3 * w
wrong = [y for y in range(h)
         if scan[y * row:(y + 1) * row] != (plain[y * row:(y + 1) * row] if y % 3 != 2
                                            else bytes(v >> 1 for v in plain[y * row:(y + 1) * row]))]
if wrong:
    print(f"{len(wrong)} rows differ, the first {wrong[:5]}")
    sys.exit(1)
PY
fi

[ $fail -eq 0 ] && echo "window pictures as expected: 1x, 3x, full screen, 4:3, smoothing, scanlines"
exit $fail
