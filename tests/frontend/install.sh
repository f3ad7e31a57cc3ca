#!/usr/bin/env bash
# cmake --install into a scratch prefix: the program, a valid menu entry that
# opens images with it, its icon at every size named, and its manual page as
# man renders it; the installed
# program runs on its own (its pictures are built in).
#   install.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/velmora" ] || fail "no bin/velmora"
entry=$prefix/share/applications/velmora.desktop
[ -f "$entry" ] || fail "no menu entry"
grep -q '^Exec=velmora %f$' "$entry" || fail "the entry does not open a file with velmora"
grep -q '^Icon=velmora$' "$entry" || fail "the entry names no icon"
grep -q '^MimeType=.*application/x-genesis-rom' "$entry" || fail "the entry claims no cartridge images"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
fi
for size in 32 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/velmora.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  if command -v identify >/dev/null; then
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is $(identify -format '%wx%h' "$icon")"
  fi
done
page=$prefix/share/man/man6/velmora.6
[ -f "$page" ] || fail "no manual page in share/man/man6"
if command -v man >/dev/null; then
  # Rendered as man shows it, with groff's warnings on: none may come.
  text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$prefix/man.err") || fail "man -l cannot render the page"
  [ ! -s "$prefix/man.err" ] || fail "man -l warned: $(cat "$prefix/man.err")"
  for want in "--cheat CODE" "pause_on_focus_loss" "recent.txt" "Volume up and down"; do
    grep -qF -- "$want" <<<"$text" || fail "the rendered page does not mention $want"
  done
fi
"$prefix/bin/velmora" --version | grep -q '^Velmora ' || fail "the installed velmora does not run"
echo "ok: program, menu entry, icons and manual page installed"
