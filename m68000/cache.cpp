// The block cache and the execution loop: blocks of decoded instructions
// keyed by start address in 16384 chained buckets, condition codes computed
// only where the block or the world after it can observe them, and the run
// loop that executes blocks (or, in work RAM, single instructions) up to a
// clock bound the machine sets (its next event), then returns. An opcode the
// 68000 does not define decodes into an entry that raises the
// illegal-instruction exception.
//
// A routine that takes an exception or stops the processor sets
// cpu68k_block_cut, as does a device or a status register write that raises
// an interrupt the mask lets through; the block loop tests it after each
// routine, abandons the rest of the block, charges only what ran
// (cpu68k_cut_clocks for the one that cut it), idles while the processor is
// stopped or halted and takes the interrupt that is due.
//
// Block clocks are charged when the block ends; a device that needs the time
// inside it (the VDP's counters, status and FIFO) asks cpu68k_now, which
// finds the running instruction from the live pc.
#include "base/report.h"
#include "base/machine_state.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"
#include <cstdlib>

cpu68k_block* cpu68k_buckets[kCpu68kBuckets];
cpu68k_debug_fn cpu68k_debug_hook;
bool cpu68k_debug_stopped;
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

// What runs now, for cpu68k_now: a cached block, or the one instruction of
// cpu68k_step, or neither (between instructions).
const cpu68k_block* running_block;
const cpu68k_insn* stepping_insn;
// Where the last look-up in running_block stopped: blocks are straight
// code, so a later access of the same run lies at or after it.
struct block_cursor {
    const cpu68k_block* block;
    const cpu68k_insn* insn;
    uint32_t pc;
    uint32_t before;   // clocks of the block's instructions before insn
};
block_cursor cursor;

// An access falls in the instruction's last bus cycles, before the final
// prefetch.
inline uint32_t access_point(uint32_t clocks) { return clocks > 4 ? clocks - 4 : 0; }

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

namespace {
// Blocks taken out of the buckets while one of them may still be running:
// freed when the next run starts.
cpu68k_block* retired = nullptr;

// Which 512 KB regions of the address space hold decoded code (bit per
// region): forgetting a region without any costs nothing.
constexpr uint32_t kRegionBits = 19;
uint32_t code_regions = 0;

uint32_t regions_of(uint32_t first, uint32_t last) {
    const uint32_t lo = first >> kRegionBits, hi = last >> kRegionBits;
    return static_cast<uint32_t>(((uint64_t{2} << hi) - 1) & ~((uint64_t{1} << lo) - 1));
}

void free_retired() {
    while (retired) {
        cpu68k_block* next = retired->next;
        std::free(retired);
        retired = next;
    }
    cursor = block_cursor{};
}
}  // namespace

// A block is at most kMaxBlockInsns instructions of at most 10 bytes: one
// that starts this far before the range may reach into it.
void cpu68k_forget_code(uint32_t first, uint32_t end) {
    constexpr uint32_t kLongestBlock = kMaxBlockInsns * 10;
    if (end <= first || !(code_regions & regions_of(first, end - 1))) return;
    const uint32_t from = first > kLongestBlock ? first - kLongestBlock : 0;
    for (cpu68k_block*& head : cpu68k_buckets) {
        for (cpu68k_block** link = &head; *link;) {
            cpu68k_block* b = *link;
            if (b->pc >= from && b->pc < end) {
                *link = b->next;
                b->next = retired;
                retired = b;
            } else {
                link = &b->next;
            }
        }
    }
    // No block reaches the regions the range covers whole any more.
    const uint32_t whole_first = (first + (1u << kRegionBits) - 1) >> kRegionBits, whole_end = end >> kRegionBits;
    for (uint32_t r = whole_first; r < whole_end && r < 32; ++r) code_regions &= ~(1u << r);
    // The running block's remaining instructions may come from the old bank:
    // the run goes on from the next instruction's new bytes.
    if (running_block && running_block->pc >= from && running_block->pc < end) cpu68k_request_cut();
}

void cpu68k_flush_blocks() {
    running_block = nullptr;
    free_retired();
    code_regions = 0;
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
    code_regions |= regions_of(b->pc, (cursor - 1) & 0xFFFFFF);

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
    stepping_insn = &insn;
    insn.routine(&insn);
    stepping_insn = nullptr;
    if (cpu68k_block_cut) {
        cpu68k_clocks += cpu68k_cut_clocks == kCpu68kOwnClocks ? insn.clocks : cpu68k_cut_clocks;
        cpu68k_cut_clocks = 0;
        cpu68k_block_cut = false;
        return true;
    }
    cpu68k_clocks += insn.clocks;
    return !def || def->ends_block;
}

namespace {
uint32_t access_time() {
    if (stepping_insn) return cpu68k_clocks + access_point(stepping_insn->clocks);
    const cpu68k_block* b = running_block;
    if (!b) return cpu68k_clocks;
    const uint32_t pc = cpu68k_live_regs.pc & 0xFFFFFF;
    block_cursor& c = cursor;
    if (c.block != b || c.pc > pc) c = {b, b->insns, b->pc, 0};
    while (c.pc != pc && c.insn->routine) {
        c.before += c.insn->clocks;
        c.pc += c.insn->words * 2u;
        ++c.insn;
    }
    if (!c.insn->routine) return cpu68k_clocks + c.before;   // not in this block: its end
    return cpu68k_clocks + c.before + access_point(c.insn->clocks);
}
}  // namespace

uint32_t cpu68k_first_word_lead = 0;

uint32_t cpu68k_now() {
    const uint32_t t = access_time();
    return t > cpu68k_first_word_lead ? t - cpu68k_first_word_lead : 0;
}

bool cpu68k_in_instruction() { return running_block != nullptr || stepping_insn != nullptr; }

void cpu68k_request_cut() {
    if (cpu68k_block_cut) return;
    cpu68k_block_cut = true;
    cpu68k_cut_clocks = kCpu68kOwnClocks;
}

namespace {
// Runs work-RAM code one instruction at a time, with flags, up to and
// including an instruction that may change the flow of control (or as many
// as a block may hold).
void interpret() {
    for (uint32_t n = 1; !cpu68k_step() && n < kMaxBlockInsns; ++n) {
    }
}

// The refresh waits that fell while a block's own clocks ran from `start`
// (the frame's clock); time it spent held by a device (the VDP's FIFO, a
// DMA) is not its accesses and pays none.
inline void charge_refresh(uint32_t start, uint32_t clocks) {
    static_assert((kCpu68kRefreshPeriod & (kCpu68kRefreshPeriod - 1)) == 0);
    const uint32_t end = start + clocks;
    if ((end ^ start) >= kCpu68kRefreshPeriod) [[unlikely]]   // a multiple crossed
        cpu68k_clocks += (end / kCpu68kRefreshPeriod - start / kCpu68kRefreshPeriod) * kCpu68kRefreshWait;
}

// The clocks of a block cut short: the instructions before the one that cut
// it (the one before `after`), and that one's whole time.
[[gnu::cold, gnu::noinline]] void charge_cut(const cpu68k_insn* first, const cpu68k_insn* after, uint32_t start) {
    uint32_t clocks = cpu68k_cut_clocks == kCpu68kOwnClocks ? after[-1].clocks : cpu68k_cut_clocks;
    for (const cpu68k_insn* i = first; i + 1 != after; ++i) clocks += i->clocks;
    cpu68k_clocks += clocks;
    charge_refresh(start, clocks);
    cpu68k_cut_clocks = 0;
    cpu68k_block_cut = false;
}

// Stopped or halted: the processor idles to the bound, where the machine's
// events may raise the interrupt that wakes it.
void idle(uint32_t until) {
    if (cpu68k_regs_state.stop == CPU68K_RUNNING) return;
    if (cpu68k_poll_interrupts()) return;   // pending before the processor stopped
    if (static_cast<int32_t>(until - cpu68k_clocks) > 0) cpu68k_clocks = until;
}

// After a block was cut short, or where a run starts with the lines raised
// or the processor stopped: a level latched inside an instruction is taken
// one instruction later, as latched (the device acknowledges whatever it
// drives by then); then the processor takes what the lines request, and
// idles to the bound while stopped.
[[gnu::noinline]] void settle(uint32_t until) {
    if (const uint32_t level = machine.cpu68k.ipl_latched) {
        if (cpu68k_regs_state.stop == CPU68K_RUNNING && !fatal_error_raised()) cpu68k_step();
        machine.cpu68k.ipl_latched = 0;
        if (!fatal_error_raised()) cpu68k_interrupt(static_cast<int>(level));
    }
    cpu68k_poll_interrupts();
    idle(until);
}

// The run under a debugger: the instructions of each block one by one (as
// work-RAM code runs), the hook asked before each.
[[gnu::cold, gnu::noinline]] void debug_run(uint32_t until) {
    do {
        for (uint32_t n = 0; n < kMaxBlockInsns; ++n) {
            if (cpu68k_debug_hook(cpu68k_live_regs.pc & 0xFFFFFF)) {
                cpu68k_debug_stopped = true;
                return;
            }
            const bool ends = cpu68k_step();
            if (fatal_error_raised()) return;
            if (ends) break;
        }
        settle(until);
    } while (cpu68k_clocks < until);
}
}  // namespace

bool cpu68k_running = false;

void cpu68k_run(uint32_t until) {
    if (retired) [[unlikely]] free_retired();
    cpu68k_live_regs.pc = cpu68k_regs_state.pc;
    cpu68k_live_regs.sr = cpu68k_regs_state.sr;
    cpu68k_live_regs.regs = cpu68k_regs_state.regs;
    cpu68k_running = true;

    // The processor checks its state only where a block was cut short (an
    // exception, STOP) and once here, so running code pays nothing for it.
    // At least one block runs: the machine's events come between blocks, so
    // an interrupt taken here reaches its handler's first block before the
    // next event, even when taking it crossed the bound.
    if (machine.cpu68k.ipl | machine.cpu68k.ipl_latched | cpu68k_regs_state.stop) [[unlikely]] {
        settle(until);
        if (cpu68k_regs_state.stop != CPU68K_RUNNING) goto done;   // idled to the bound
    }
    if (cpu68k_debug_hook) [[unlikely]] {
        debug_run(until);
        goto done;
    }
    do {
        const uint32_t a = cpu68k_live_regs.pc & 0xFFFFFF;
        if (a >= 0xE00000) {   // work RAM and its mirrors: never cached
            interpret();
            if (fatal_error_raised()) break;
            settle(until);
            continue;
        }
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
        const uint32_t start = cpu68k_clocks;
        running_block = b;
        do {
            insn->routine(insn);
            ++insn;
        } while (insn->routine && !cpu68k_block_cut);
        running_block = nullptr;
        if (!cpu68k_block_cut) [[likely]] {
            cpu68k_clocks += b->clocks;
            charge_refresh(start, b->clocks);
        } else {
            charge_cut(b->insns, insn, start);
            if (fatal_error_raised()) break;
            settle(until);
        }
    } while (cpu68k_clocks < until);

done:
    cpu68k_running = false;
    cpu68k_regs_state.pc = cpu68k_live_regs.pc;
    cpu68k_regs_state.sr = cpu68k_live_regs.sr;
}

