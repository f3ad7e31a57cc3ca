#!/usr/bin/env python3
"""The floors of the tree, read from the #include lines: plain data at the
bottom (base/), the parts over it, the machine driving them, the front end on
top. Prints every include that points the wrong way and exits 1 if any."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
PARTS = ["m68000", "z80", "video", "sound", "memory", "io", "cartridge"]
FRONT = ["frontend", "present", "platform", "libretro"]
# The Z80 core links alone: its files may reach only each other and the
# chip's own registers.
Z80_CORE = re.compile(r"^z80/z80[_.]")
INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^">]+)[">]', re.M)
# The host's own interfaces: SDL, Win32, ALSA, X11, POSIX and sockets (the
# front end's files go through the C++ library; platform/files.h and
# platform/net.h have the rest).
HOST_APIS = re.compile(r"^(SDL|windows\.h|ddraw\.h|dsound\.h|xinput\.h|mmsystem\.h|process\.h|io\.h|direct\.h|alsa/|X11/"
                       r"|unistd\.h|fcntl\.h|sys/|pthread\.h|dirent\.h|dlfcn\.h|poll\.h"
                       r"|winsock|ws2tcpip\.h|netinet/|arpa/|netdb\.h)")


def floor(path):
    return path.split("/", 1)[0]


def allowed(src, inc):
    """None when src may include inc, else why not."""
    here = floor(src)
    there = floor(inc) if "/" in inc else None
    if Z80_CORE.match(src):
        if there is None and not HOST_APIS.match(inc):
            return None
        if inc == "base/z80_cpu.h" or Z80_CORE.match(inc):
            return None
        return "the Z80 core includes nothing but itself and its registers"
    if HOST_APIS.match(inc):
        return None if here == "platform" else "only platform/ names a host API"
    if there is None:   # a library header
        return None
    if here == "base" and there != "base":
        return "the ground floor includes only itself"
    if here in PARTS and there in ["machine"] + FRONT:
        return "a part includes neither the machine nor the front end"
    if here == "machine" and there in FRONT:
        return "the machine includes no front end"
    return None


bad = 0
for folder in ["base", "machine"] + PARTS + FRONT:
    for f in sorted((root / folder).rglob("*")):
        if f.suffix not in (".h", ".cpp", ".c"):
            continue
        src = f.relative_to(root).as_posix()
        for inc in INCLUDE.findall(f.read_text(errors="replace")):
            why = allowed(src, inc)
            if why:
                print(f"{src}: includes {inc}: {why}")
                bad += 1
print(f"{bad} include(s) point the wrong way" if bad else "every include points down")
sys.exit(1 if bad else 0)
