// z80-cpm PROGRAM.COM: runs a CP/M program on the Z80 core with a flat
// 64 KB image. The program loads at 0x100; BDOS console output (function 2,
// the character in E; function 9, the '$'-ended string at DE) is served
// through a CALL 5, and a jump to 0 (warm boot) ends the run. Standard
// instruction exercisers written for CP/M can be run this way.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "z80/z80.h"

namespace {

uint8_t image[65536];
bool finished;

constexpr uint8_t kBdosPort = 0xFF;
constexpr uint8_t kBootPort = 0xFE;

// The BDOS code is OUT (0xFF),A / RET; the port handler reads the
// registers from the context, which the core stores before calling it. Only
// the port's low byte names the port (A is on the high byte).
void bdos(uint32_t port, uint32_t, const z80_port_range*) {
    z80_context c;
    z80_get_context(&c);
    port &= 0xFF;
    if (port != kBootPort && port != kBdosPort) return;
    if (port == kBootPort) {
        finished = true;
        z80_end_slice();
        return;
    }
    switch (c.bc & 0xFF) {
    case 2:
        std::putchar(c.de & 0xFF);
        break;
    case 9:
        for (uint16_t a = c.de; image[a] != '$'; a = static_cast<uint16_t>(a + 1)) {
            std::putchar(image[a]);
            if (a == 0xFFFF) break;
        }
        break;
    default:
        break;
    }
}

const z80_range kNoRanges[] = {{0xFFFF, 0, {nullptr}, nullptr}};
const z80_port_range kOut[] = {{0x0000, 0xFFFF, {.out = bdos}, nullptr}, {0xFFFF, 0, {nullptr}, nullptr}};
const z80_port_range kIn[] = {{0xFFFF, 0, {nullptr}, nullptr}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: z80-cpm PROGRAM.COM\n");
        return 2;
    }
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "z80-cpm: cannot open %s\n", argv[1]);
        return 2;
    }
    size_t n = std::fread(image + 0x100, 1, 0xFE00 - 0x100, f);
    std::fclose(f);
    if (n == 0) {
        std::fprintf(stderr, "z80-cpm: %s is empty\n", argv[1]);
        return 2;
    }
    // 0x0000: OUT (0xFE),A (warm boot ends the run). 0x0005: JP 0xFE00, whose
    // operand at 6-7 is the top of the program area, as on a CP/M system;
    // 0xFE00: OUT (0xFF),A / RET serves the call.
    const uint8_t boot[] = {0xD3, kBootPort, 0x76, 0x00, 0x00, 0xC3, 0x00, 0xFE};
    std::memcpy(image, boot, sizeof boot);
    image[0xFE00] = 0xD3;
    image[0xFE01] = kBdosPort;
    image[0xFE02] = 0xC9;

    z80_context c{};
    c.memory = image;
    c.read_ranges = kNoRanges;
    c.write_ranges = kNoRanges;
    c.in_ranges = kIn;
    c.out_ranges = kOut;
    z80_set_context(&c);
    z80_reset();
    z80_get_context(&c);
    c.pc = 0x100;
    c.sp = 0xFDFE;             // holds 0: a return ends the run too
    z80_set_context(&c);

    unsigned long long cycles = 0;
    while (!finished) {
        z80_execute(100000);
        cycles += static_cast<uint32_t>(z80_elapsed(1));
        z80_get_context(&c);
        if (c.halted) {
            std::fflush(stdout);
            std::fprintf(stderr, "\nz80-cpm: the program halted at %04X\n", c.pc);
            return 1;
        }
    }
    std::fflush(stdout);
    std::fprintf(stderr, "\nz80-cpm: %llu cycles\n", cycles);
    return 0;
}
