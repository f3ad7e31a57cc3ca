// velmora-run's outputs: the screenshot of the last frame run, and the dump
// of the memories and registers.
#include "tools/run_outputs.h"
#include "machine/machine.h"
#include "platform/png_io.h"
#include "present/present.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Opens the file in binary mode and writes size bytes. A null data pointer writes nothing and
// leaves an empty file, which still counts as success. The result is false if the open, the write
// or the close fails; the close is checked because buffered bytes can fail to flush there.
bool write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = data == nullptr || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
}  // namespace

// Returns false when the frame has no picture. Otherwise present_frame_pixels converts the frame
// into 32-bit pixels, which are written at the frame's own width and height.
bool run_write_screenshot(const char* path, const machine_frame& frame) {
    if (frame.picture == nullptr) return false;
    std::vector<uint32_t> pixels;
    present_frame_pixels(frame, &pixels);
    return plat_png_write(path, pixels.data(), frame.width, frame.height);
}

bool run_write_dump(const char* dir) {
    std::string base = std::string(dir) + "/";
    const vdp_state_t& v = vdp_state;
    // Each later write is placed before `&& ok`, so it still runs after an earlier failure. The
    // reverse order would short-circuit and skip the rest of the files.
    bool ok = write_file(base + "vram.bin", v.vram, sizeof v.vram);
    ok = write_file(base + "cram.bin", v.cram, sizeof v.cram) && ok;
    ok = write_file(base + "vsram.bin", v.vsram, sizeof v.vsram) && ok;
    // Fixed lengths are used here rather than sizeof: 64 KiB of work RAM and 8 KiB of Z80 RAM.
    ok = write_file(base + "wram.bin", cpu68k_ram, 0x10000) && ok;
    ok = write_file(base + "zram.bin", z80_ram, 0x2000) && ok;

    std::string text;
    char line[160];
    const cpu68k_state& c = cpu68k_regs_state;
    // Each line pairs dN with aN. a7 is regs[15], the stack pointer in use, while the other one
    // appears as sp_other.
    for (int i = 0; i < 8; ++i) {
        std::snprintf(line, sizeof line, "d%d=%08X a%d=%08X\n", i, c.regs[i], i, c.regs[8 + i]);
        text += line;
    }
    std::snprintf(line, sizeof line, "pc=%08X sr=%04X sp_other=%08X stop=%u\n", c.pc, c.sr & 0xFFFF, c.sp_other,
                  static_cast<unsigned>(c.stop));
    text += line;
    for (int i = 0; i < 25; ++i) {
        std::snprintf(line, sizeof line, "vdp_reg%d=%02X\n", i, v.vdp_regs[i]);
        text += line;
    }
    std::snprintf(line, sizeof line,
                  "type=%u address=%04X ctrl_pending=%d vint_pending=%d hint_pending=%d collision=%d "
                  "sprite_overflow=%d odd_frame=%d hint_counter=%d\nline=%d frame=%u\n",
                  v.type, v.address, v.ctrl_pending, v.vint_pending, v.hint_pending, v.collision, v.sprite_overflow,
                  v.odd_frame, v.hint_counter, frame_timing.line, frame_timing.frame);
    text += line;
    // The text is written as raw bytes with no terminating zero.
    ok = write_file(base + "registers.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size()) && ok;
    return ok;
}
