#!/usr/bin/env bash
# cmake --install into a scratch prefix: the core where RetroArch's
# libretro_directory points (PREFIX/lib/libretro), its .info where
# libretro_info_path points, the .info naming what the core reports, and
# the installed core loading on its own.
#   install.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
core=$(ls "$prefix"/lib*/libretro/velmora_libretro.so 2>/dev/null | head -1)
[ -n "$core" ] || fail "no lib/libretro/velmora_libretro.so under the prefix"
info=$prefix/share/libretro/info/velmora_libretro.info
[ -f "$info" ] || fail "no share/libretro/info/velmora_libretro.info"
python3 - "$core" "$info" <<'PY' || exit 1
import ctypes, re, sys
core, info = sys.argv[1], sys.argv[2]
class SystemInfo(ctypes.Structure):
    _fields_ = [("library_name", ctypes.c_char_p), ("library_version", ctypes.c_char_p),
                ("valid_extensions", ctypes.c_char_p), ("need_fullpath", ctypes.c_bool),
                ("block_extract", ctypes.c_bool)]
lib = ctypes.CDLL(core)
si = SystemInfo()
lib.retro_get_system_info(ctypes.byref(si))
fields = dict(re.findall(r'^(\w+) = "(.*)"$', open(info).read(), re.M))
checks = [(si.library_name.decode(), fields.get("corename")),
          (si.valid_extensions.decode(), fields.get("supported_extensions")),
          ("true" if not si.need_fullpath else "false", "true" if fields.get("needs_fullpath") == "false" else "?")]
for got, want in checks:
    if got != want:
        sys.exit("FAIL: the core says %r, its .info %r" % (got, want))
print("ok: %s %s for %s, as its .info says" % (si.library_name.decode(), si.library_version.decode(),
                                              si.valid_extensions.decode()))
PY
