// Emulated Z80 cycles per host second on a busy loop (loads, stores, ALU,
// 16-bit increments, PUSH/POP, DJNZ, CALL/RET, JR), run in slices of one
// line's budget (195 cycles): once on a flat image with no ranges (the core
// alone), once through the machine's range lists (every data access via
// memz80), as the Z80 runs in the emulator. bench_z80 [ROUNDS] runs exactly
// ROUNDS rounds of 10,000 slices each instead of a second each (instruction
// counts under callgrind).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "machine/machine.h"
#include "memory/memz80.h"
#include "z80/cpuz80.h"
#include "z80/z80.h"
#include "machine/map.h"

namespace {

// loop:  LD HL,0x1000 / LD B,0
// inner: LD A,(HL) / ADD A,B / LD (HL),A / INC HL / PUSH BC / POP BC / DJNZ inner
//        CALL sub / JR loop
// sub:   RET
const uint8_t kProgram[] = {
    0x21, 0x00, 0x10, 0x06, 0x00,
    0x7E, 0x80, 0x77, 0x23, 0xC5, 0xC1, 0x10, 0xF8,
    0xCD, 0x12, 0x00, 0x18, 0xEE,
    0xC9,
};

uint8_t flat[65536];

// The stack in Z80 RAM, where the machine's map keeps it.
void set_stack() {
    z80_context c;
    z80_get_context(&c);
    c.sp = 0x2000;
    z80_set_context(&c);
}

// Rounds of 10,000 slices: for `seconds`, or exactly `rounds` when given (a
// fixed amount of work, for instruction counts).
int fixed_rounds = 0;

double run(double seconds) {
    using clock = std::chrono::steady_clock;
    z80_elapsed(1);
    uint64_t cycles = 0;
    auto start = clock::now();
    double elapsed = 0;
    for (int round = 0; fixed_rounds > 0 ? round < fixed_rounds : elapsed < seconds; ++round) {
        for (int i = 0; i < 10000; ++i) z80_execute(195);
        cycles += static_cast<uint32_t>(z80_elapsed(1));
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    }
    return static_cast<double>(cycles) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) fixed_rounds = std::atoi(argv[1]);
    static const z80_range no_ranges[] = {{0xFFFF, 0, {nullptr}, nullptr}};
    static const z80_port_range no_ports[] = {{0xFFFF, 0, {nullptr}, nullptr}};
    std::memcpy(flat, kProgram, sizeof kProgram);
    z80_context c{};
    c.memory = flat;
    c.read_ranges = no_ranges;
    c.write_ranges = no_ranges;
    c.in_ranges = no_ports;
    c.out_ranges = no_ports;
    z80_set_context(&c);
    z80_reset();
    set_stack();
    double core = run(1.0);
    std::printf("z80 core, flat image:        %.1f million emulated Z80 cycles per host second\n", core / 1e6);

    memz80_init();
    cpuz80_reset();
    std::memcpy(z80_ram, kProgram, sizeof kProgram);
    set_stack();
    double machine = run(1.0);
    std::printf("z80 through memz80 lists:    %.1f million emulated Z80 cycles per host second\n", machine / 1e6);
    // The machine asks for 262 lines x 195 cycles x 60 frames a second.
    double needed = 262.0 * 195 * 60;
    std::printf("share of host time the emulated Z80 needs: %.2f%% (flat), %.2f%% (memz80)\n",
                100.0 * needed / core, 100.0 * needed / machine);
    return 0;
}
