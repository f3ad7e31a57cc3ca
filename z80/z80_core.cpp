// The Z80 core's slice loop and its private state: the context record, the
// cycle counters (brought up to date lazily, before handler calls and at the
// end of a slice), interrupts with the latch and the EI window, and the slow
// paths of data and port accesses that reach range handlers.
#include <cstring>
#include "z80/z80_internal.h"

namespace {
z80_regs own_registers;   // until the owner names a record of its own
}
z80_wiring z80_wire = {&own_registers, nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

bool ei_window;             // the instruction after EI is running
int32_t parked_budget;      // the budget held aside while it runs
z80_live* running;          // the live registers of the slice in progress
bool context_changed;       // a handler changed the context through the interface

void add_cycles(int64_t n) {
    if (n <= 0) return;
    z80_ctx().cycles_elapsed += static_cast<uint32_t>(n);
    z80_ctx().cycles_total += static_cast<uint32_t>(n);
}

// The chip's block goes into the slice and back as a whole; R, Q and the
// LD A,I/R mark are kept as fetch counts while the slice runs.
void load(z80_live& z) {
    static_cast<z80_cpu&>(z) = z80_ctx();
    z.mem = z80_wire.memory;
    z.m1 = 0;
    z.q_at = z.q == z.f ? 0 : ~0u;
    z.p_at = z.p ? 0 : ~0u;
}

void store(const z80_live& z) {
    z80_regs& c = z80_ctx();
    static_cast<z80_cpu&>(c) = z;
    c.r = z80_r_now(z);
    c.q = z.q_at == z.m1 ? z.f : 0;
    c.p = z.p_at == z.m1;
}

// Before a handler runs, the counters include everything up to the current
// instruction. The registers reach the context lazily: a handler can only see
// or change them through this interface, which stores the live registers
// first (z80_get_context, z80_interrupt, z80_nmi, z80_clear_interrupt) and
// marks the context changed, so the core reloads it when the handler returns.
void sync_for_handler(z80_live& z) {
    add_cycles(static_cast<int64_t>(z.mark) - z.remaining);
    z.mark = z.remaining;
    context_changed = false;
}
void after_handler(z80_live& z) {
    if (!context_changed) return;
    context_changed = false;
    load(z);
}
// Called by the interface before it reads or changes the context.
void context_from_slice() {
    if (running) store(*running);
}
void context_touched() {
    if (running) context_changed = true;
}

// Takes a maskable interrupt: returns its cost. The acknowledge is an
// opcode fetch of its own; the Mega Drive leaves 0xFF on the data bus, which
// mode 0 runs as RST 38h and mode 2 uses as the vector's low byte.
int32_t accept(z80_live& z, uint8_t vector) {
    if (z.p_at == z.m1) z.f &= static_cast<uint8_t>(~Z80_FPV);   // right after LD A,I/R
    z.halted = 0;
    z.iff = 0;
    z.int_pending = z.int_line;
    ++z.m1;
    z80_push_image(z, z.pc);
    int32_t cost = 13;
    if (z.im == 2) {
        uint16_t at = static_cast<uint16_t>((z.i << 8) | vector);
        z.pc = static_cast<uint16_t>(z.mem[at] | (z.mem[static_cast<uint16_t>(at + 1)] << 8));
        cost = 19;
    } else if (z.im == 0 && (vector & 0xC7) == 0xC7) {
        z.pc = vector & 0x38;
    } else {
        z.pc = z.int_target;
    }
    z.wz = z.pc;
    return cost;
}

// A latched request inside a slice: taken if IFF1 allows, at the slice's cost.
bool try_latched(z80_live& z) {
    if (!z.int_pending || !(z.iff & 1)) return false;
    z.remaining -= accept(z, z.int_vector);
    return true;
}

// The window: the budget is parked so that exactly one more instruction runs
// before latched requests are looked at again.
void open_ei_window(z80_live& z) {
    parked_budget = z.remaining;
    z.mark -= parked_budget;
    z.remaining = 0;
    ei_window = true;
}

void close_ei_window(z80_live& z) {
    ei_window = false;
    z.remaining += parked_budget;
    z.mark += parked_budget;
    parked_budget = 0;
}

}  // namespace

uint8_t z80_read_slow(z80_live& z, const z80_range* range, uint16_t address) {
    if (!range->handler.read) return static_cast<const uint8_t*>(range->user)[address - range->low];
    sync_for_handler(z);
    uint8_t v = static_cast<uint8_t>(range->handler.read(address, range));
    after_handler(z);
    return v;
}

void z80_write_slow(z80_live& z, const z80_range* range, uint16_t address, uint8_t value) {
    if (!range->handler.write) {
        static_cast<uint8_t*>(range->user)[address - range->low] = value;
        return;
    }
    sync_for_handler(z);
    range->handler.write(address, value, range);
    after_handler(z);
}

uint16_t z80_rd16_slow(z80_live& z, const z80_range* range, uint16_t address) {
    uint16_t b = static_cast<uint16_t>(address + 1);
    uint8_t lo = z80_read_slow(z, range, address);
    if (!range->handler.read && !(range->low <= b && b <= range->high)) return static_cast<uint16_t>(lo | (z80_rd(z, b) << 8));
    return static_cast<uint16_t>(lo | (z80_read_slow(z, range, b) << 8));
}

void z80_wr16_slow(z80_live& z, const z80_range* range, uint16_t address, uint16_t value) {
    uint16_t b = static_cast<uint16_t>(address + 1);
    z80_write_slow(z, range, address, static_cast<uint8_t>(value));
    if (!range->handler.write && !(range->low <= b && b <= range->high)) {
        z80_wr(z, b, static_cast<uint8_t>(value >> 8));
        return;
    }
    z80_write_slow(z, range, b, static_cast<uint8_t>(value >> 8));
}

uint8_t z80_in(z80_live& z, uint16_t port) {
    for (const z80_port_range* p = z80_wire.in_ranges; p && p->low != 0xFFFF; ++p) {
        if (p->low <= port && port <= p->high && p->handler.in) {
            sync_for_handler(z);
            uint8_t v = static_cast<uint8_t>(p->handler.in(port, p));
            after_handler(z);
            return v;
        }
    }
    return 0xFF;
}

void z80_out(z80_live& z, uint16_t port, uint8_t value) {
    for (const z80_port_range* p = z80_wire.out_ranges; p && p->low != 0xFFFF; ++p) {
        if (p->low <= port && port <= p->high && p->handler.out) {
            sync_for_handler(z);
            p->handler.out(port, value, p);
            after_handler(z);
            return;
        }
    }
}

// After EI or a lone index prefix no interrupt is taken until the next
// instruction has run: the window opens (again) after this instruction, or,
// when the slice is spent, the next slice begins with it.
void z80_hold_interrupts(z80_live& z, int cycles) {
    z.remaining -= cycles;
    if (ei_window) close_ei_window(z);
    if (z.remaining < 0) {
        z.ei_delay = 1;
        return;
    }
    open_ei_window(z);
}

uint32_t z80_execute(int32_t budget) {
    z80_live z;
    load(z);
    z.remaining = z.mark = budget;
    running = &z;
    ei_window = false;
    parked_budget = 0;
    if (z.ei_delay) {
        z.ei_delay = 0;
        open_ei_window(z);
    } else {
        try_latched(z);
        if (z.halted) {
            // Halted: NOPs only, at least one as for any slice.
            if (z.remaining < 0) z.remaining = 0;
            z80_halt_idle(z);
        }
    }

    while (z.remaining >= 0) {
        do {
            ++z.m1;
            uint8_t op = z.mem[z.pc++];
            z80_table_base[op](z);
        } while (z.remaining >= 0);

        if (!ei_window) break;
        close_ei_window(z);
        try_latched(z);
        if (z.halted) z80_halt_idle(z);
    }
    add_cycles(static_cast<int64_t>(z.mark) - z.remaining);
    store(z);
    running = nullptr;
    return Z80_SLICE_DONE;
}

// A request is taken at once unless IFF1 is clear or the instruction after
// EI (or a prefix) has yet to run: then it is latched. A halted chip with
// interrupts disabled stays halted.
int32_t z80_interrupt(uint8_t vector) {
    context_from_slice();
    context_touched();
    if (!(z80_ctx().iff & 1) || z80_ctx().ei_delay || (running && ei_window)) {
        z80_ctx().int_pending = 1;
        z80_ctx().int_vector = vector;
        return -1;
    }
    z80_live z;
    load(z);
    add_cycles(accept(z, vector));
    store(z);
    return 0;
}

void z80_clear_interrupt() {
    context_from_slice();
    context_touched();
    z80_ctx().int_pending = 0;
}

void z80_interrupt_line(bool asserted, uint8_t vector) {
    context_from_slice();
    context_touched();
    z80_ctx().int_line = asserted ? 1 : 0;
    if (asserted) z80_interrupt(vector);
    else z80_ctx().int_pending = 0;
}

// NMI: IFF1 cleared, IFF2 kept for RETN.
int32_t z80_nmi() {
    context_from_slice();
    context_touched();
    z80_live z;
    load(z);
    z.halted = 0;
    z.iff &= 2;
    ++z.m1;
    z80_push_image(z, z.pc);
    z.pc = z.wz = z.nmi_target;
    store(z);
    add_cycles(11);
    return 0;
}

void z80_wait(int32_t cycles) {
    if (running) running->remaining -= cycles;
    else add_cycles(cycles);
}

int32_t z80_elapsed(uint32_t clear) {
    int32_t v = static_cast<int32_t>(z80_ctx().cycles_elapsed);
    if (clear) z80_ctx().cycles_elapsed = 0;
    return v;
}

int32_t z80_end_slice() {
    if (!running) return 0;
    z80_live& z = *running;
    if (ei_window) {
        z.remaining += parked_budget;
        z.mark += parked_budget;
        parked_budget = 0;
    }
    int32_t left = z.remaining;
    z.remaining -= left;
    z.mark -= left;
    return left;
}

void z80_set_context(const z80_context* ctx) {
    z80_ctx() = *ctx;
    z80_wire = {z80_wire.regs, ctx->memory, ctx->read_ranges, ctx->write_ranges, ctx->in_ranges, ctx->out_ranges};
}
void z80_get_context(z80_context* ctx) {
    context_from_slice();
    static_cast<z80_regs&>(*ctx) = z80_ctx();
    ctx->memory = z80_wire.memory;
    ctx->read_ranges = z80_wire.read_ranges;
    ctx->write_ranges = z80_wire.write_ranges;
    ctx->in_ranges = z80_wire.in_ranges;
    ctx->out_ranges = z80_wire.out_ranges;
}

void z80_use_registers(z80_regs* regs) {
    context_from_slice();
    z80_wire.regs = regs != nullptr ? regs : &own_registers;
}

void z80_reset() {
    z80_regs& c = z80_ctx();
    c.af = 0x0040;
    c.bc = c.de = c.hl = 0;
    c.af_alt = c.bc_alt = c.de_alt = c.hl_alt = 0;
    c.ix = c.iy = 0xFFFF;
    c.sp = c.pc = 0;
    c.wz = 0;
    c.i = c.r = 0;
    c.q = c.p = 0;
    c.ei_delay = 0;
    c.iff = 0;
    c.im = 0;
    c.halted = 0;
    c.int_target = 0x0038;
    c.nmi_target = 0x0066;
}
