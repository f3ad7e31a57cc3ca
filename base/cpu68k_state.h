// The 68000's state as the machine record holds it: the register file, the
// clock count of the frame, the interrupt lines and work RAM. Plain data;
// the processor itself is in m68000/.
#pragma once
#include <cstdint>

// Register file between runs.
struct cpu68k_state {
    uint32_t pc;
    uint32_t sp_other;     // stack pointer of the mode not in force
    uint32_t sr;           // 16-bit status register in a 32-bit slot
    uint16_t stop;         // CPU68K_RUNNING, CPU68K_STOPPED or CPU68K_HALTED
    uint16_t in_illegal;   // 1 from an illegal-instruction or line A/F exception to the next RTE
    uint32_t regs[16];     // D0-D7, A0-A7; A7 is the active stack pointer
};

// What the processor is doing between instructions (cpu68k_state::stop).
enum : uint16_t {
    CPU68K_RUNNING = 0,
    CPU68K_STOPPED = 1,   // STOP: idle until an interrupt above the mask
    CPU68K_HALTED = 2,    // double fault: idle until reset
};

// The 68000's part of the machine record: the register file (cpu68k_regs_state),
// the clock count (cpu68k_clocks) and work RAM (cpu68k_ram), reached through
// the names that base/machine_state.h binds to the one machine.
struct cpu68k_part {
    cpu68k_state regs;
    uint32_t clocks;                  // 68000 cycles since the start of the frame
    uint32_t ipl;                     // the level the devices drive on the interrupt lines (0: none)
    uint32_t ipl_latched;             // the level the processor latched as the lines rose inside an instruction
                                      // (0: none): one more instruction runs, then this level is taken
    uint8_t ram[0x10000 + 16];        // work RAM, then zeros read by a decode at its very top
};
