#!/usr/bin/env bash
# velmora-run from the command line: failures on standard error with status 1,
# options checked, a valid image completes start-up.
set -u
run=$1; cart=$2
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

out=$("$run" "$tmp/missing.bin" 2>"$tmp/err"); status=$?
[ $status -eq 1 ] || fail "missing image: status $status"
grep -qx "Velmora: Unable to open file." "$tmp/err" || fail "missing image: stderr $(cat "$tmp/err")"

"$run" "$tmp" 2>"$tmp/err" >/dev/null; status=$?
[ $status -eq 1 ] && grep -qx "Velmora: Unable to open file." "$tmp/err" || fail "directory: status $status"

head -c 528 /dev/zero | python3 -c 'import sys; b=bytearray(sys.stdin.buffer.read()); b[8:11]=b"\xaa\xbb\x06"; sys.stdout.buffer.write(b)' > "$tmp/corrupt.smd"
"$run" "$tmp/corrupt.smd" 2>"$tmp/err" >/dev/null; status=$?
[ $status -eq 1 ] && grep -qx "Velmora: Image is corrupt." "$tmp/err" || fail "corrupt: status $status $(cat "$tmp/err")"

"$run" --frames 2>/dev/null; [ $? -eq 2 ] || fail "--frames without a number accepted"
"$run" --bogus "$cart" 2>/dev/null; [ $? -eq 2 ] || fail "unknown option accepted"

out=$("$run" --frames 0 "$cart" 2>"$tmp/err"); status=$?
[ $status -eq 0 ] || fail "valid image, --frames 0: status $status $(cat "$tmp/err")"
[[ $out == frames=0\ seconds=*\ fps=* ]] || fail "report line: $out"

# The machine options: a bad value is refused before anything runs.
for bad in "--region br" "--region" "--pad1 none" "--pad2 4"; do
  "$run" $bad "$cart" 2>/dev/null; [ $? -eq 2 ] || fail "$bad accepted"
done
"$run" --frames 2 --region eu --pad1 6 --pad2 none "$cart" >/dev/null 2>"$tmp/err" || fail "machine options: $(cat "$tmp/err")"

# A path with spaces, given unquoted, is one path.
mkdir -p "$tmp/my games"; cp "$cart" "$tmp/my games/smoke test.bin"
"$run" --frames 0 $tmp/my\ games/smoke\ test.bin >/dev/null 2>"$tmp/err" || fail "path with spaces: $(cat "$tmp/err")"
echo "ok"
