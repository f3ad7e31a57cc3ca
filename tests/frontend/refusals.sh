#!/usr/bin/env bash
# Files that are not cartridges, given to velmora-run as a player would pick
# them by mistake: each is refused before a frame runs, with the line
# "Velmora: PATH: not a Mega Drive cartridge image (why)" and status 1. Real
# cartridges, homebrew without the "SEGA" header and our own cartridges still
# run; one that stops the emulated CPU is named with a plain sentence and the
# technical line.
#   refusals.sh VELMORA-RUN CARTS-DIR PROJECT-ROOT
set -u
run=$1; carts=$2; root=$3
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp" <<'EOF'
import random, struct, sys, zipfile, zlib
d = sys.argv[1]
def write(name, data):
    open(f"{d}/{name}", "wb").write(data)
write("empty.bin", b"")
write("tiny.bin", bytes(range(12)))
# A real (one-pixel) PNG.
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
write("picture.bin", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
      chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + chunk(b"IEND", b""))
write("notes.md", ("Notes about the game\n" * 200).encode())
write("photo.bin", b"\xff\xd8\xff\xe0" + bytes(1000))
write("manual.bin", b"%PDF-1.4\n" + bytes(1000))
with zipfile.ZipFile(f"{d}/readme.zip", "w") as z:
    z.writestr("readme.txt", "no cartridge here\n")
with zipfile.ZipFile(f"{d}/text.zip", "w") as z:
    z.writestr("game.bin", "a text file named like a cartridge\n" * 20)
# Random bytes whose start address is odd: no 68000 program.
r = random.Random(34)
noise = bytearray(r.getrandbits(8) for _ in range(65536))
noise[7] |= 1
write("noise.bin", bytes(noise))
# Random bytes whose start address lies past the image's end.
noise[4:8] = b"\x00\x3f\x00\x00"
write("far.bin", bytes(noise))
# Homebrew without the header: vectors, then "bra.s *" at 0x200, zeros elsewhere.
home = bytearray(0x400)
home[0:8] = b"\x00\xff\xfe\x00\x00\x00\x02\x00"
home[0x200:0x202] = b"\x60\xfe"
write("homebrew.bin", bytes(home))
# A cartridge that stops the CPU: an undefined opcode after a nop.
stop = bytearray(home)
stop[8:0x100] = b"\x00\x00\x02\x00" * 62   # every exception back to the start
stop[0x200:0x204] = b"\x4e\x71\x4e\x7a"
write("stops.bin", bytes(stop))
EOF
cp "$run" "$tmp/program.bin"   # an ELF program

# file | the reason in the brackets
while IFS='|' read -r file why; do
  out=$("$run" --frames 5 "$tmp/$file" 2>"$tmp/err"); status=$?
  [ $status -eq 1 ] || fail "$file: status $status, expected 1"
  grep -qxF "Velmora: $tmp/$file: not a Mega Drive cartridge image ($why)" "$tmp/err" ||
    fail "$file: stderr $(cat "$tmp/err")"
  [[ $out == frames=0\ * ]] || fail "$file: frames ran: $out"
done <<'EOF'
empty.bin|the file is empty
tiny.bin|only 12 bytes, less than the 68000's vector table
picture.bin|a PNG picture
notes.md|a text file
photo.bin|a JPEG picture
manual.bin|a PDF document
program.bin|a program for Linux (ELF)
readme.zip|an archive that holds no .bin, .md, .gen or .smd file
text.zip|a text file
noise.bin|its start address 3AE607 is odd, which no 68000 program has
far.bin|its start address 3F0000 lies outside its 65536 bytes
EOF

# These run every frame asked for.
images=("$tmp/homebrew.bin" "$carts/smoke.bin" "$carts/demo.bin" "$carts/vdp_planes.bin" "$carts/bank_pages.bin")
shared=$root/../shared/roms
if [ -d "$shared" ]; then
  images+=("$shared/basics_hello-world.bin" "$shared/testpico/testpico.bin")
else
  echo "note: $shared absent; the published test programs are not run"
fi
for image in "${images[@]}" ""; do
  out=$("$run" --frames 30 $image 2>"$tmp/err"); status=$?
  [ $status -eq 0 ] || fail "${image:-the built-in demo}: status $status $(cat "$tmp/err")"
  [[ $out == frames=30\ * ]] || fail "${image:-the built-in demo}: $out"
done

out=$("$run" --frames 5 "$tmp/stops.bin" 2>"$tmp/err"); status=$?
[ $status -eq 1 ] || fail "stops.bin: status $status"
grep -qxF "Velmora: $tmp/stops.bin: The cartridge stopped: invalid instruction at 00000202" "$tmp/err" ||
  fail "stops.bin: no plain sentence naming the file: $(cat "$tmp/err")"
grep -qxF "(Invalid instruction @ 00000202)" "$tmp/err" || fail "stops.bin: no technical line: $(cat "$tmp/err")"
echo "ok: 11 kinds of file refused by name, 8 images run, a stopped cartridge named"
