// Flow changes from outside the instruction stream: reset (vectors, work
// RAM, an empty block cache), autovectored interrupts between blocks, and
// the exceptions instruction routines raise. Both build the short frame
// (status register, then program counter) on the supervisor stack.
#include "machine/report.h"
#include "machine/machine.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"
#include <cstring>

namespace {

// Enters supervisor mode if needed and pushes pc and the saved status.
void push_frame(uint32_t saved_sr, uint32_t pc) {
    cpu68k_live& live = cpu68k_live_regs;
    uint32_t* regs = cpu68k_regs_state.regs;
    if (!(live.sr & SR_S)) {
        uint32_t user = regs[15];
        regs[15] = cpu68k_regs_state.sp_other;
        cpu68k_regs_state.sp_other = user;
        live.sr |= SR_S;
    }
    regs[15] -= 4;
    mem68k_store_long(regs[15], pc);
    regs[15] -= 2;
    mem68k_store_word(regs[15], saved_sr & 0xFFFF);
}
}  // namespace

void cpu68k_reset() {
    std::memset(cpu68k_ram, 0, sizeof cpu68k_ram);
    cpu68k_regs_state.pc = mem68k_fetch_long(4);
    cpu68k_regs_state.regs[15] = mem68k_fetch_long(0);
    cpu68k_regs_state.sr = 0x2700;
    cpu68k_regs_state.stop = 0;
    cpu68k_clocks = 0;
    cpu68k_flush_blocks();
}

void cpu68k_interrupt(int level) {
    cpu68k_live& live = cpu68k_live_regs;
    const int mask = static_cast<int>((live.sr >> 8) & 7);
    if (mask >= level && level != 7) return;
    const uint32_t saved = live.sr;
    const uint32_t old_pc = live.pc;
    push_frame(saved, live.pc);
    live.sr = (live.sr & ~(SR_T | SR_MASK)) | (static_cast<uint32_t>(level & 7) << 8);
    live.pc = mem68k_fetch_long(0x60 + 4 * static_cast<uint32_t>(level));
    log_message(5, "AUTOVECTOR %d: %X -> %X", level, old_pc, live.pc);
}

void cpu68k_exception(int vector, uint32_t return_address) {
    cpu68k_live& live = cpu68k_live_regs;
    log_message(5, "Vector %d called from %8x!", vector, cpu68k_regs_state.pc);
    const uint32_t saved = live.sr;
    push_frame(saved, return_address);
    live.sr &= ~SR_T;
    live.pc = mem68k_fetch_long(4 * static_cast<uint32_t>(vector));
    cpu68k_exception_raised = true;
    log_message(5, "VECTOR %d: %X -> %X\n", vector, return_address, live.pc);
}
