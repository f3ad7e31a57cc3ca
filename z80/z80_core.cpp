// The Z80 core's slice loop and its private state: the context record, the
// cycle counters (brought up to date lazily, before handler calls and at the
// end of a slice), interrupts with the latch and the EI window, and the slow
// paths of data and port accesses that reach range handlers.
#include <cstring>
#include "z80/z80_internal.h"

z80_wiring z80_wire;

namespace {

bool ei_window;             // the instruction after EI is running
int32_t parked_budget;      // the budget held aside while it runs
z80_live* running;          // the live registers of the slice in progress
bool context_changed;       // a handler changed the context through the interface

void add_cycles(int64_t n) {
    if (n <= 0) return;
    z80_ctx.cycles_elapsed += static_cast<uint32_t>(n);
    z80_ctx.cycles_total += static_cast<uint32_t>(n);
}

void load(z80_live& z) {
    const z80_regs& c = z80_ctx;
    z.mem = z80_wire.memory;
    z.a = static_cast<uint8_t>(c.af >> 8);
    z.f = static_cast<uint8_t>(c.af);
    z.bc = c.bc; z.de = c.de; z.hl = c.hl;
    z.af_alt = c.af_alt; z.bc_alt = c.bc_alt; z.de_alt = c.de_alt; z.hl_alt = c.hl_alt;
    z.ix = c.ix; z.iy = c.iy; z.sp = c.sp; z.pc = c.pc;
    z.nmi_target = c.nmi_target; z.int_target = c.int_target;
    z.iff = c.iff; z.im = c.im; z.halted = c.halted;
    z.i = c.i; z.r = c.r; z.int_pending = c.int_pending;
}

void store(const z80_live& z) {
    z80_regs& c = z80_ctx;
    c.af = static_cast<uint16_t>((z.a << 8) | z.f);
    c.bc = z.bc; c.de = z.de; c.hl = z.hl;
    c.af_alt = z.af_alt; c.bc_alt = z.bc_alt; c.de_alt = z.de_alt; c.hl_alt = z.hl_alt;
    c.ix = z.ix; c.iy = z.iy; c.sp = z.sp; c.pc = z.pc;
    c.nmi_target = z.nmi_target; c.int_target = z.int_target;
    c.iff = z.iff; c.im = z.im; c.halted = z.halted;
    c.i = z.i; c.r = z.r; c.int_pending = z.int_pending;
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

// Takes a maskable interrupt: returns its cost.
int32_t accept(z80_live& z, uint8_t vector) {
    z.halted = 0;
    z.iff = 0;
    z.int_pending = 0;
    z80_push_image(z, z.pc);
    if (z.im == 2) {
        uint16_t at = static_cast<uint16_t>((z.i << 8) | vector);
        z.pc = static_cast<uint16_t>(z.mem[at] | (z.mem[static_cast<uint16_t>(at + 1)] << 8));
        return 11;
    }
    z.pc = z.int_target;
    return z.im == 0 ? 13 : 11;
}

// A latched request inside a slice: taken if IFF1 allows, at the slice's cost.
bool try_latched(z80_live& z) {
    if (!z.int_pending || !(z.iff & 1)) return false;
    z.remaining -= accept(z, z80_ctx.int_vector);
    return true;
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

uint8_t z80_in(z80_live& z, uint8_t port) {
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

void z80_out(z80_live& z, uint8_t port, uint8_t value) {
    for (const z80_port_range* p = z80_wire.out_ranges; p && p->low != 0xFFFF; ++p) {
        if (p->low <= port && port <= p->high && p->handler.out) {
            sync_for_handler(z);
            p->handler.out(port, value, p);
            after_handler(z);
            return;
        }
    }
}

void z80_op_ei(z80_live& z) {
    z.iff = 3;
    if (ei_window) {
        // Already in a window: charge EI to the parked budget, one more
        // instruction runs before interrupts are looked at.
        parked_budget -= 4;
        return;
    }
    z.remaining -= 4;
    parked_budget = z.remaining;
    z.mark -= parked_budget;
    z.remaining = 0;
    ei_window = true;
}

void z80_op_ld_a_r(z80_live& z) {
    z.a = z.r;
    z.f = static_cast<uint8_t>((z.f & (Z80_FC | Z80_F5 | Z80_F3)) | z80_flags.sz[z.a] | ((z.iff & 2) ? Z80_FPV : 0));
    int32_t now = z.remaining + (ei_window ? parked_budget : 0);
    uint32_t ran = static_cast<uint32_t>(static_cast<int64_t>(z.r_ref) - now);
    z.r = static_cast<uint8_t>((z.r & 0x80) | (((ran + z80_ctx.cycles_total) / 4) & 0x7F));
    z.r_ref = now;
    z.remaining -= 9;
}

uint32_t z80_execute(int32_t budget) {
    if (z80_ctx.halted) {
        add_cycles(budget);
        return Z80_SLICE_DONE;
    }
    z80_live z;
    load(z);
    z.remaining = z.mark = z.r_ref = budget;
    z.exit = Z80_EXIT_NONE;
    z.ea = 0;
    running = &z;
    ei_window = false;
    parked_budget = 0;
    try_latched(z);

    for (;;) {
        do {
            uint8_t op = z.mem[z.pc++];
            z80_table_base[op](z);
        } while (z.remaining >= 0);

        if (z.exit == Z80_EXIT_UNIMPLEMENTED) {
            // Nothing since the last device access is counted.
            ei_window = false;
            parked_budget = 0;
            store(z);
            running = nullptr;
            return z.pc;
        }
        bool ends_slice = z.exit != Z80_EXIT_NONE;   // HALT or JR to itself
        if (ends_slice) z.remaining = 0;              // they use up the slice
        if (!ei_window) break;

        close_ei_window(z);
        if (ends_slice) {
            if (try_latched(z)) {
                z.exit = Z80_EXIT_NONE;   // the slice goes on in the handler
                continue;
            }
            if (z.remaining > 0) z.remaining = 0;
            break;
        }
        if (z.remaining < 0) break;
        try_latched(z);                   // and the slice continues
    }
    add_cycles(static_cast<int64_t>(z.mark) - z.remaining);
    store(z);
    running = nullptr;
    return Z80_SLICE_DONE;
}

int32_t z80_interrupt(uint8_t vector) {
    context_from_slice();
    context_touched();
    z80_ctx.halted = 0;
    if (!(z80_ctx.iff & 1)) {
        z80_ctx.int_pending = 1;
        z80_ctx.int_vector = vector;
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
    z80_ctx.int_pending = 0;
}

int32_t z80_nmi() {
    context_from_slice();
    context_touched();
    z80_live z;
    load(z);
    z.halted = 0;
    z.iff = (z.iff & 1) << 1;
    z80_push_image(z, z.pc);
    z.pc = z.nmi_target;
    store(z);
    add_cycles(11);
    return 0;
}

int32_t z80_elapsed(uint32_t clear) {
    int32_t v = static_cast<int32_t>(z80_ctx.cycles_elapsed);
    if (clear) z80_ctx.cycles_elapsed = 0;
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
    z80_ctx = *ctx;
    z80_wire = {ctx->memory, ctx->read_ranges, ctx->write_ranges, ctx->in_ranges, ctx->out_ranges};
}
void z80_get_context(z80_context* ctx) {
    context_from_slice();
    static_cast<z80_regs&>(*ctx) = z80_ctx;
    ctx->memory = z80_wire.memory;
    ctx->read_ranges = z80_wire.read_ranges;
    ctx->write_ranges = z80_wire.write_ranges;
    ctx->in_ranges = z80_wire.in_ranges;
    ctx->out_ranges = z80_wire.out_ranges;
}

void z80_reset() {
    z80_regs& c = z80_ctx;
    c.af = 0x0040;
    c.bc = c.de = c.hl = 0;
    c.af_alt = c.bc_alt = c.de_alt = c.hl_alt = 0;
    c.ix = c.iy = 0xFFFF;
    c.sp = c.pc = 0;
    c.i = c.r = 0;
    c.iff = 0;
    c.im = 0;
    c.halted = 0;
    c.int_target = 0x0038;
    c.nmi_target = 0x0066;
}
