// The block cache and the execution loop: blocks of decoded instructions
// keyed by start address in 16384 chained buckets, condition codes computed
// only where the block or the world after it can observe them, and the
// per-frame loop that runs blocks (or, in work RAM, single instructions)
// and lets the line scheduler fire its events in between. An opcode the
// 68000 does not define decodes into an entry that raises the
// illegal-instruction exception.
//
// A routine that takes an exception or stops the processor sets
// cpu68k_block_cut; the block loop tests it after each routine, abandons the
// rest of the block, charges only what ran (cpu68k_cut_clocks for the one
// that cut it) and idles while the processor is stopped or halted.
#include "machine/report.h"
#include "machine/machine.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"
#include <cstdlib>

cpu68k_block* cpu68k_buckets[kCpu68kBuckets];
uint32_t cpu68k_cut_clocks;
bool cpu68k_block_cut;

namespace {
constexpr uint32_t kGrowth = 16;
// Straight-line code with no flow change (zeros decode as ORI.B, and the
// address space wraps) would make a block without end; it is cut here and
// the next block starts where it stopped.
constexpr uint32_t kMaxBlockInsns = 256;
constexpr uint32_t kIllegalVector = 4;
constexpr uint32_t kIllegalClocks = 34;

cpu68k_block* allocate_block(cpu68k_block* old, uint32_t capacity) {
    std::size_t bytes = sizeof(cpu68k_block) + (capacity + 1) * sizeof(cpu68k_insn);
    auto* b = static_cast<cpu68k_block*>(std::realloc(old, bytes));
    if (b) b->capacity = capacity;
    return b;
}

cpu68k_insn interpreter_insn;

// Branch and jump targets and absolute or PC-relative operands are known
// when decoded: an odd one takes the variant that tests them.
bool known_odd(const cpu68k_def* d, const cpu68k_insn& insn) {
    if (d->mnemonic == M_Bcc || d->mnemonic == M_BSR || d->mnemonic == M_DBcc || d->mnemonic == M_DBRA)
        return insn.src & 1;
    auto known = [](uint32_t t) { return t == OP_ABSW || t == OP_ABSL || t == OP_PDIS; };
    return (known(d->src_type) && (insn.src & 1)) || (known(d->dst_type) && (insn.dst & 1));
}
}  // namespace

const cpu68k_routine_pair* cpu68k_row_pairs;

void cpu68k_undefined(cpu68k_insn*) {
    // Met again before the handler of an invalid instruction returned: the
    // handler's own code cannot be decoded, and the program cannot go on.
    if (cpu68k_regs_state.in_illegal) {
        fatal_error("Invalid instruction @ %08X", cpu68k_live_regs.pc & 0xFFFFFF);
        cpu68k_cut_clocks = kIllegalClocks;
        cpu68k_block_cut = true;
        return;
    }
    cpu68k_exception(kIllegalVector, cpu68k_live_regs.pc, kIllegalClocks);
}

const cpu68k_def* cpu68k_prepare(uint32_t address, cpu68k_insn* insn) {
    const uint32_t opcode = mem68k_fetch_word(address) & 0xFFFF;
    const cpu68k_def* def = cpu68k_opcode_map[opcode];
    if (!def) {
        *insn = cpu68k_insn{};
        insn->routine = cpu68k_undefined;
        insn->flags_used = CC_ALL;   // the exception stacks them
        insn->opcode = static_cast<uint16_t>(opcode);
        insn->words = 1;
        return nullptr;
    }
    cpu68k_decode(address, mem68k_code(address), def, insn);
    // Outside the image the code pointer and the fetch disagree (the
    // pointer falls back to the image's start); the routine must be the
    // one of the opcode whose definition was checked.
    insn->opcode = static_cast<uint16_t>(opcode);
    insn->clocks = static_cast<uint16_t>(def->clocks);
    insn->routine = nullptr;
    if (cpu68k_row_pairs && known_odd(def, *insn)) insn->routine = cpu68k_row_pairs[def->routine_index].odd;
    return def;
}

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
        cpu68k_insn* insn = &b->insns[b->count++];
        const cpu68k_def* def = cpu68k_prepare(cursor, insn);
        b->clocks += insn->clocks;
        cursor += insn->words * 2u;
        if (!def || def->ends_block || b->count == kMaxBlockInsns) break;
    }
    b->insns[b->count] = cpu68k_insn{};

    // Backward pass: which flags each instruction must compute. Everything
    // is assumed observable after the block. A routine chosen at decode
    // (odd address, undefined opcode) computes all of its flags.
    uint8_t live = CC_ALL;
    for (uint32_t k = b->count; k-- > 0;) {
        cpu68k_insn& insn = b->insns[k];
        const uint8_t need = insn.routine ? insn.flags_set : insn.flags_set & live;
        insn.flags_set = need;
        live = static_cast<uint8_t>(insn.flags_used | (live & ~need));
        if (!insn.routine) insn.routine = cpu68k_routines[insn.opcode][need ? 1 : 0];
    }
    return b;
}

bool cpu68k_step() {
    cpu68k_insn& insn = interpreter_insn;
    const cpu68k_def* def = cpu68k_prepare(cpu68k_live_regs.pc, &insn);
    if (!insn.routine) insn.routine = cpu68k_routines[insn.opcode][1];
    insn.routine(&insn);
    if (cpu68k_block_cut) {
        cpu68k_clocks += cpu68k_cut_clocks;
        cpu68k_cut_clocks = 0;
        cpu68k_block_cut = false;
        return true;
    }
    cpu68k_clocks += insn.clocks;
    return !def || def->ends_block;
}

namespace {
// Runs work-RAM code one instruction at a time, with flags, up to and
// including an instruction that may change the flow of control (or as many
// as a block may hold).
void interpret() {
    for (uint32_t n = 1; !cpu68k_step() && n < kMaxBlockInsns; ++n) {
    }
}

// The clocks of a block cut short: the instructions before the one that cut
// it (the one before `after`), and that one's whole time.
[[gnu::cold, gnu::noinline]] void charge_cut(const cpu68k_insn* first, const cpu68k_insn* after) {
    uint32_t clocks = cpu68k_cut_clocks;
    for (const cpu68k_insn* i = first; i + 1 != after; ++i) clocks += i->clocks;
    cpu68k_clocks += clocks;
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;
}

// Stopped or halted: time passes from event to event of the scheduler,
// where an interrupt may wake the processor. True when the frame ended first.
bool idle(uint32_t frame) {
    while (cpu68k_regs_state.stop != CPU68K_RUNNING) {
        const uint32_t next = frame_timing.event_clock[frame_timing.next_event];
        if (static_cast<int32_t>(next - cpu68k_clocks) > 0) cpu68k_clocks = next;
        scheduler_check();
        if (frame_timing.frame != frame) return true;
    }
    return false;
}
}  // namespace

void cpu68k_frame() {
    const uint32_t frame = frame_timing.frame;
    cpu68k_live_regs.pc = cpu68k_regs_state.pc;
    cpu68k_live_regs.sr = cpu68k_regs_state.sr;
    cpu68k_live_regs.regs = cpu68k_regs_state.regs;
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;

    // The processor checks its state only where a block was cut short (an
    // exception, STOP) and once here, so running code pays nothing for it.
    bool ended = idle(frame);
    while (!ended) {
        const uint32_t a = cpu68k_live_regs.pc & 0xFFFFFF;
        if (a >= 0xE00000) {   // work RAM and its mirrors: never cached
            interpret();
            if (fatal_error_raised()) break;
            ended = idle(frame);
            if (ended) break;
        } else {
            cpu68k_block** head = &cpu68k_buckets[cpu68k_bucket_of(a)];
            cpu68k_block* b = *head;
            while (b && b->pc != a) b = b->next;
            if (!b) {
                b = cpu68k_compile(a);
                if (!b) break;  // no memory: the program is ending
                b->next = *head;
                *head = b;
            }
            cpu68k_insn* insn = b->insns;
            do {
                insn->routine(insn);
                ++insn;
            } while (insn->routine && !cpu68k_block_cut);
            if (!cpu68k_block_cut) [[likely]] {
                cpu68k_clocks += b->clocks;
            } else {
                charge_cut(b->insns, insn);
                if (fatal_error_raised()) break;
                if (idle(frame)) break;
            }
        }
        scheduler_check();
        ended = frame_timing.frame != frame;
    }

    cpu68k_regs_state.pc = cpu68k_live_regs.pc;
    cpu68k_regs_state.sr = cpu68k_live_regs.sr;
}
