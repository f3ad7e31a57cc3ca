// Flow changes from outside the instruction stream: reset (vectors, work
// RAM, an empty block cache), autovectored interrupts between blocks, the
// group 1 and 2 exceptions instruction routines raise (short frame: status
// register, then program counter) and the address error (group 0: the long
// frame with the access word, the access address and the instruction
// register). A frame that cannot be stacked, or an address error while
// taking one, is a double fault: the processor halts until reset.
#include "base/report.h"
#include "base/machine_state.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"
#include <cstring>

cpu68k_acknowledge_fn cpu68k_acknowledge = nullptr;

namespace {

constexpr uint32_t kAddressErrorVector = 3;
// From the faulting access on: the access (4), then 8 internal clocks, seven
// writes, the vector's two reads and the handler's first two fetches.
constexpr uint32_t kAddressErrorClocks = 58;
// Interrupt processing: idle clocks, the frame, the acknowledge, the vector
// and the handler's first prefetches.
constexpr uint32_t kInterruptClocks = 44;

void halt(uint32_t address) {
    cpu68k_regs_state.stop = CPU68K_HALTED;
    log_message(1, "%08X [CPU] Double fault at 0x%X, the 68000 halts", cpu68k_pc(), address);
}

// Enters supervisor mode (A7 becomes the supervisor stack pointer). The
// frame cannot be stacked on an odd stack pointer: false, and the
// processor halts.
bool enter_supervisor() {
    cpu68k_live& live = cpu68k_live_regs;
    uint32_t* regs = cpu68k_regs_state.regs;
    if (!(live.sr & SR_S)) {
        const uint32_t user = regs[15];
        regs[15] = cpu68k_regs_state.sp_other;
        cpu68k_regs_state.sp_other = user;
        live.sr |= SR_S;
    }
    if (regs[15] & 1) {
        halt(regs[15]);
        return false;
    }
    return true;
}

void push_word(uint32_t v) {
    uint32_t& sp = cpu68k_regs_state.regs[15];
    sp -= 2;
    mem68k_store_word(sp, v & 0xFFFF);
}
void push_long(uint32_t v) {
    uint32_t& sp = cpu68k_regs_state.regs[15];
    sp -= 4;
    mem68k_store_long(sp, v);
}

// The handler's address from the vector. The first fetch at an odd one is
// an address error of its own (a double fault while taking an address error).
void jump_through(uint32_t vector, uint32_t clocks) {
    cpu68k_live& live = cpu68k_live_regs;
    live.pc = mem68k_fetch_long(4 * vector);
    if (!(live.pc & 1)) return;
    if (vector == kAddressErrorVector) {
        halt(live.pc);
        return;
    }
    cpu68k_address_error(live.pc, CPU68K_ACCESS_READ | CPU68K_ACCESS_PROGRAM, static_cast<uint16_t>(mem68k_fetch_word(live.pc & ~1u)),
                         live.pc, clocks);
}
}  // namespace

void cpu68k_reset() {
    std::memset(cpu68k_ram, 0, sizeof cpu68k_ram);
    cpu68k_regs_state.pc = mem68k_fetch_long(4);
    cpu68k_regs_state.regs[15] = mem68k_fetch_long(0);
    cpu68k_regs_state.sr = 0x2700;
    cpu68k_regs_state.stop = CPU68K_RUNNING;
    cpu68k_regs_state.in_illegal = 0;
    cpu68k_clocks = 0;
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;
    cpu68k_flush_blocks();
    // The first prefetch at an odd address faults during the reset sequence.
    if (cpu68k_regs_state.pc & 1) halt(cpu68k_regs_state.pc);
}

bool cpu68k_interrupt(int level) {
    cpu68k_live& live = cpu68k_live_regs;
    const int mask = static_cast<int>((live.sr >> 8) & 7);
    if (mask >= level && level != 7) return false;
    if (cpu68k_regs_state.stop == CPU68K_HALTED) return false;
    cpu68k_regs_state.stop = CPU68K_RUNNING;
    // The acknowledge cycle tells the device which level was taken.
    if (cpu68k_acknowledge) cpu68k_acknowledge(level);
    cpu68k_clocks += kInterruptClocks;
    const uint32_t saved = live.sr;
    const uint32_t old_pc = live.pc;
    if (!enter_supervisor()) return true;
    push_long(live.pc);
    push_word(saved);
    live.sr = (live.sr & ~(SR_T | SR_MASK)) | (static_cast<uint32_t>(level & 7) << 8);
    jump_through(24 + static_cast<uint32_t>(level), kInterruptClocks);
    log_message(5, "AUTOVECTOR %d: %X -> %X", level, old_pc, live.pc);
    return true;
}

bool cpu68k_poll_interrupts() {
    const uint32_t level = machine.cpu68k.ipl;
    if (level == 0) return false;
    if (level <= ((cpu68k_live_regs.sr >> 8) & 7) && level != 7) return false;
    return cpu68k_interrupt(static_cast<int>(level));
}

void cpu68k_set_ipl(uint32_t level) {
    const uint32_t old = machine.cpu68k.ipl;
    machine.cpu68k.ipl = level;
    if (level <= old) return;
    if (level <= ((cpu68k_live_regs.sr >> 8) & 7) && level != 7) return;
    // Between instructions the caller polls; raised by an instruction's own
    // access, the level is latched and taken after the next instruction,
    // even if the lines change in between (a level already latched stays).
    if (!cpu68k_in_instruction()) return;
    if (machine.cpu68k.ipl_latched == 0) machine.cpu68k.ipl_latched = level;
    cpu68k_request_cut();
}

void cpu68k_exception(int vector, uint32_t return_address, uint32_t clocks) {
    cpu68k_live& live = cpu68k_live_regs;
    log_message(5, "Vector %d called from %8x!", vector, cpu68k_pc());
    cpu68k_block_cut = true;
    cpu68k_cut_clocks = clocks;
    const uint32_t saved = live.sr;
    if (!enter_supervisor()) return;
    push_long(return_address);
    push_word(saved);
    live.sr &= ~SR_T;
    if (vector == 4 || vector == 10 || vector == 11) cpu68k_regs_state.in_illegal = 1;
    jump_through(static_cast<uint32_t>(vector), clocks);
    log_message(5, "VECTOR %d: %X -> %X\n", vector, return_address, live.pc);
}

void cpu68k_address_error(uint32_t address, uint32_t access, uint16_t ir, uint32_t stacked_pc, uint32_t clocks) {
    cpu68k_live& live = cpu68k_live_regs;
    log_message(5, "Address error at 0x%X from %8x", address & 0xFFFFFF, live.pc);
    cpu68k_block_cut = true;
    cpu68k_cut_clocks = clocks + kAddressErrorClocks;
    const uint32_t saved = live.sr;
    // Function code: bit 2 supervisor, bit 1 program, bit 0 data.
    const uint32_t fc = ((saved & SR_S) ? 4u : 0u) | ((access & CPU68K_ACCESS_PROGRAM) ? 2u : 1u);
    if (!enter_supervisor()) return;
    push_long(stacked_pc);
    push_word(saved);
    push_word(ir);
    push_long(address);
    push_word((ir & 0xFFE0u) | (access & CPU68K_ACCESS_READ) | fc);
    live.sr &= ~SR_T;
    jump_through(kAddressErrorVector, cpu68k_cut_clocks);
}
