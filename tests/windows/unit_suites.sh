#!/usr/bin/env bash
# The Windows unit program under Wine, one test to a process as ctest runs
# the Linux suites (tests share the one machine record), two at a time.
#   unit_suites.sh WINE_SH PREFIX TEST_WINDOWS_EXE OUTDIR
set -u
wine_sh=$1 prefix=$2 exe=$3 out=$4
mkdir -p "$out"
"$wine_sh" "$prefix" "$exe" --gtest_list_tests > "$out/list.txt" 2>&1
status=$?
[ $status -eq 77 ] && { cat "$out/list.txt"; exit 77; }
[ $status -eq 0 ] || { echo "FAIL: cannot list the tests"; cat "$out/list.txt"; exit 1; }
# "Suite." lines then indented "  name  # GetParam() = ..." lines.
awk '/^[^ ]/ {suite = $1} /^  / {print suite $1}' "$out/list.txt" | tr -d '\r' > "$out/names.txt"
count=$(wc -l < "$out/names.txt")
[ "$count" -gt 0 ] || { echo "FAIL: no tests listed"; exit 1; }
rm -f "$out"/result.*
run_one() {
  local name=$1 log
  log=$("$wine_sh" "$prefix" "$exe" --gtest_filter="$name" 2>&1)
  local s=$?
  if [ $s -ne 0 ]; then
    printf '%s\n' "$log" > "$out/failed.$name.txt"
    echo "FAILED $name (status $s)"
  elif grep -q "^\[  SKIPPED \] $name" <<<"$log"; then
    echo "SKIPPED $name"
  fi
}
export -f run_one
export wine_sh prefix exe out
xargs -P 2 -I{} bash -c 'run_one "$@"' _ {} < "$out/names.txt" > "$out/summary.txt"
failed=$(grep -c '^FAILED' "$out/summary.txt")
skipped=$(grep -c '^SKIPPED' "$out/summary.txt")
cat "$out/summary.txt"
for f in "$out"/failed.*.txt; do [ -e "$f" ] && { echo "== $f"; tail -30 "$f"; }; done
echo "$count tests, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
