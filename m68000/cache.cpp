// The block cache and the execution loop: blocks of decoded instructions
// keyed by start address in 16384 chained buckets, condition codes computed
// only where the block or the world after it can observe them, and the
// per-frame loop that runs blocks (or, in work RAM, single instructions)
// and lets the line scheduler fire its events in between.
//
// An exception raised by a routine sets cpu68k_exception_raised; the block
// loop tests it after each routine and abandons the rest of the block.
#include "machine/report.h"
#include "machine/machine.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"
#include <cstdlib>

cpu68k_block* cpu68k_buckets[kCpu68kBuckets];
bool cpu68k_exception_raised;

namespace {
constexpr uint32_t kGrowth = 16;
// Straight-line code with no flow change (zeros decode as ORI.B, and the
// address space wraps) would make a block without end; it is cut here and
// the next block starts where it stopped.
constexpr uint32_t kMaxBlockInsns = 256;

cpu68k_block* allocate_block(cpu68k_block* old, uint32_t capacity) {
    std::size_t bytes = sizeof(cpu68k_block) + (capacity + 1) * sizeof(cpu68k_insn);
    auto* b = static_cast<cpu68k_block*>(std::realloc(old, bytes));
    if (b) b->capacity = capacity;
    return b;
}

cpu68k_insn interpreter_insn;
}  // namespace

void cpu68k_flush_blocks() {
    for (cpu68k_block*& head : cpu68k_buckets) {
        while (head) {
            cpu68k_block* next = head->next;
            std::free(head);
            head = next;
        }
    }
}

cpu68k_block* cpu68k_compile(uint32_t address) {
    cpu68k_block* b = allocate_block(nullptr, kGrowth);
    if (!b) {
        fatal_error("Out of memory");
        return nullptr;
    }
    b->next = nullptr;
    b->pc = address & 0xFFFFFF;
    b->clocks = 0;
    b->count = 0;
    uint32_t cursor = b->pc;
    for (;;) {
        if (b->count == b->capacity) {
            cpu68k_block* grown = allocate_block(b, b->capacity + kGrowth);
            if (!grown) {
                std::free(b);
                fatal_error("Out of memory");
                return nullptr;
            }
            b = grown;
        }
        const uint32_t opcode = mem68k_fetch_word(cursor) & 0xFFFF;
        const cpu68k_def* def = cpu68k_opcode_map[opcode];
        if (!def) {
            // The program is ending; the block is never run.
            fatal_error("Invalid instruction @ %08X", cursor & 0xFFFFFF);
            std::free(b);
            return nullptr;
        }
        cpu68k_insn* insn = &b->insns[b->count++];
        cpu68k_decode(cursor, mem68k_code(cursor), def, insn);
        // Outside the image the code pointer and the fetch disagree (the
        // pointer falls back to the image's start); the routine must be the
        // one of the opcode whose definition was checked.
        insn->opcode = static_cast<uint16_t>(opcode);
        b->clocks += def->clocks;
        cursor += def->words * 2;
        if (def->ends_block || b->count == kMaxBlockInsns) break;
    }
    b->insns[b->count] = cpu68k_insn{};

    // Backward pass: which flags each instruction must compute. Everything
    // is assumed observable after the block.
    uint8_t live = CC_ALL;
    for (uint32_t k = b->count; k-- > 0;) {
        cpu68k_insn& insn = b->insns[k];
        const uint8_t need = insn.flags_set & live;
        insn.flags_set = need;
        live = static_cast<uint8_t>(insn.flags_used | (live & ~need));
        insn.routine = cpu68k_routines[insn.opcode][need ? 1 : 0];
    }
    return b;
}

namespace {
// Runs work-RAM code one instruction at a time, with flags, up to and
// including an instruction that may change the flow of control (or as many
// as a block may hold). False if an undefined opcode stopped it.
bool interpret() {
    for (uint32_t n = 1;; ++n) {
        const uint32_t pc = cpu68k_live_regs.pc;
        const uint32_t opcode = mem68k_fetch_word(pc) & 0xFFFF;
        const cpu68k_def* def = cpu68k_opcode_map[opcode];
        if (!def) {
            fatal_error("Invalid instruction @ %08X", pc & 0xFFFFFF);
            return false;
        }
        cpu68k_decode(pc, mem68k_code(pc), def, &interpreter_insn);
        interpreter_insn.opcode = static_cast<uint16_t>(opcode);
        interpreter_insn.routine = cpu68k_routines[opcode][1];
        interpreter_insn.routine(&interpreter_insn);
        cpu68k_exception_raised = false;  // the next fetch is at the handler anyway
        cpu68k_clocks += def->clocks;
        if (def->ends_block || n == kMaxBlockInsns) return true;
    }
}
}  // namespace

void cpu68k_frame() {
    const uint32_t frame = frame_timing.frame;
    cpu68k_live_regs.pc = cpu68k_regs_state.pc;
    cpu68k_live_regs.sr = cpu68k_regs_state.sr;
    cpu68k_live_regs.regs = cpu68k_regs_state.regs;
    cpu68k_exception_raised = false;

    for (;;) {
        const uint32_t a = cpu68k_live_regs.pc & 0xFFFFFF;
        if ((a & 0xFF0000) == 0xFF0000) {
            if (!interpret()) break;
        } else {
            cpu68k_block** head = &cpu68k_buckets[cpu68k_bucket_of(a)];
            cpu68k_block* b = *head;
            while (b && b->pc != a) b = b->next;
            if (!b) {
                b = cpu68k_compile(a);
                if (!b) break;  // undefined opcode or no memory: the program is ending
                b->next = *head;
                *head = b;
            }
            cpu68k_insn* insn = b->insns;
            do {
                insn->routine(insn);
                ++insn;
            } while (insn->routine && !cpu68k_exception_raised);
            cpu68k_exception_raised = false;
            cpu68k_clocks += b->clocks;
        }
        scheduler_check();
        if (frame_timing.frame != frame) break;
    }

    cpu68k_regs_state.pc = cpu68k_live_regs.pc;
    cpu68k_regs_state.sr = cpu68k_live_regs.sr;
}
