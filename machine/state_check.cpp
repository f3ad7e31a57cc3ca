// The soundness check of an outside machine record (see state_check.h).
// Ranges are those the parts themselves store; the constants and tables that
// start-up builds are compared with the running machine's.
#include "machine/state_check.h"
#include "machine/machine.h"
#include <cstring>

namespace {
// Both bounds are inclusive: within(v, -1, 255) accepts -1 and 255 and refuses 256. The three
// arguments deduce one type, so calls that mix an int32_t field with int constants name the type.
template <typename T> bool within(T v, T lo, T hi) { return v >= lo && v <= hi; }

template <typename T> bool same(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// 68000 cycles in a frame of the longest kind, with room for the instruction
// that crosses its end: a counter or event past this was never reached by a run.
constexpr uint32_t kFrameCycles = 313 * 3420 / 7 + 1024;
// Twice a 313-line frame's master clocks, 313 * 3420 * 2 = 2,140,920: the bound for clocks and
// positions that may lie on either side of the frame's start. The 68000 bound above works out to
// 1,070,460 / 7 = 152,922, plus 1024, which is 153,946.
constexpr int32_t kFrameMaster = 313 * 3420 * 2;

// Returns the text of the first wrong field, or null; the order of the tests decides which text a
// record with several bad fields gets.
const char* check_cpu68k(const cpu68k_part& c) {
    if (c.regs.sr > 0xFFFF || c.regs.stop > 1) return "68000 status";
    if (c.clocks > kFrameCycles) return "68000 clock";
    if (c.ipl > 7 || c.ipl_latched > 7) return "68000 interrupt lines";
    // Every byte of the RAM array past its first 0x10000 must be zero; if the array holds just 64
    // KB, the loop runs no times.
    for (int i = 0x10000; i < static_cast<int>(sizeof c.ram); ++i)
        if (c.ram[i] != 0) return "68000 RAM padding";
    return nullptr;
}

const char* check_z80(const cpuz80_part& z) {
    // Only bits 15-23 may be set, which is what window_address relies on: 0x3F8000 passes,
    // 0x3F8001 is refused.
    if (z.bank & ~0xFF8000u) return "Z80 bank";
    if (z.running > 1 || z.reset_held > 1) return "Z80 bus lines";
    // window_wait keeps only the remainder after its modulo by kMasterPerZ80, so a stored value at
    // or above it was never reached by a run.
    if (z.window_wait >= kMasterPerZ80) return "Z80 wait states";
    if (!within<int32_t>(z.sync_clock, -kFrameMaster, kFrameMaster)) return "Z80 clock";
    if (z.core.im > 2 || z.core.iff > 3 || z.core.halted > 1 || z.core.int_pending > 1 || z.core.int_line > 1)
        return "Z80 registers";
    return nullptr;
}

const char* check_vdp(const vdp_state_t& v) {
    // The named codes pass whatever their values; any other code passes only if it fits six bits
    // (at most 0x3F).
    switch (v.type) {
    case VDP_VRAM_READ: case VDP_VRAM_WRITE: case VDP_CRAM_WRITE: case VDP_VSRAM_READ: case VDP_VSRAM_WRITE:
    case VDP_CRAM_READ: case VDP_VRAM_DMA: case VDP_CRAM_DMA: case VDP_VSRAM_DMA: case VDP_VRAM_COPY:
        break;
    default:
        if (v.type > 0x3F) return "VDP access code";
    }
    if (v.ctrl_pending > 1 || v.ctrl_pending < 0 || v.address_high > 1) return "VDP command latch";
    if (v.fifo_next > 3) return "VDP FIFO";
    for (const int32_t flag : {v.vint_pending, v.hint_pending, v.collision, v.sprite_overflow, v.odd_frame,
                               v.sprite_dot_overflow})
        if (flag != 0 && flag != 1) return "VDP status";
    // The line counter may also be -1, as well as 0 through 255.
    if (!within<int32_t>(v.hint_counter, -1, 255)) return "VDP line counter";
    // Port times count from the frame's start; a far one would hold the 68000 for ever.
    for (const int32_t t : {v.fifo_done[0], v.fifo_done[1], v.fifo_done[2], v.fifo_done[3], v.port_free, v.dma_end})
        if (!within<int32_t>(t, -1, kFrameMaster)) return "VDP port timing";
    for (const uint8_t d : v.cram_dirty)
        if (d > 1) return "VDP colour flags";
    return nullptr;
}

const char* check_fm(const fm_chip& f, const fm_chip& live) {
    // The index, clock and rate are set up at start-up, so they must match the running chip's own
    // values exactly.
    if (f.index != live.index || f.clock != live.clock || f.rate != live.rate) return "FM constants";
    if (!within(f.lfo_step, 0, 127) || !within(f.lfo_pm, 0, 31) || !within(f.lfo_am, 0, 126) ||
        !within(f.lfo_period, 0, 108) || f.lfo_count < 0)
        return "FM LFO";
    if (!within(f.dac_value, -256, 254) || !within(f.dac_enable, 0, 1) || f.timer_a_counter < 0 ||
        f.timer_b_counter < 0 || !within(f.timer_a_value, 0, 1024) || !within(f.timer_b_value, 0, 256 * 16) ||
        !within(f.timer_b_tick, 0, 16))
        return "FM timers";
    if (!within(f.eg_wait, 0, 2) || !within(f.csm_keyed, 0, 1)) return "FM envelope clock";
    if (!within(f.master_pos, -kFrameMaster, kFrameMaster) || !within(f.busy_until, -kFrameMaster, kFrameMaster))
        return "FM clock";
    for (int k = 0; k < 3; ++k)
        if (!within(f.ch3_fn_block[k], 0, 0x3FFF) || !within(f.ch3_fnum_high[k], 0, 0x3F)) return "FM channel 3";
    for (const fm_channel& ch : f.channels) {
        if (!within(ch.algorithm, 0, 7) || !within(ch.pan, 0, 3) || !within(ch.feedback, 0, 7) ||
            !within(ch.pms, 0, 7) || !within(ch.ams, 0, 3) || !within(ch.fn_block, 0, 0x3FFF) ||
            !within(ch.fnum_high, 0, 0x3F) || !within(ch.dirty, 0, 1))
            return "FM channel";
        for (const fm_operator& op : ch.op) {
            if (!within(op.dt, 0, 7) || !within(op.mul, 0, 15) || !within(op.tl, 0, 127) || !within(op.ks, 0, 3) ||
                !within(op.ar, 0, 31) || !within(op.d1r, 0, 31) || !within(op.d2r, 0, 31) || !within(op.rr, 0, 15) ||
                !within(op.sl, 0, 15) || !within(op.ssg, 0, 15) || !within(op.am_on, 0, 1) || !within(op.kc, 0, 31))
                return "FM operator";
            if (!within(op.eg_state, 0, 3) || !within(op.att, 0, 0x3FF) || !within(op.key, 0, 3) ||
                !within(op.ssg_inv, 0, 1))
                return "FM envelope";
            // Operator outputs must lie in the signed 14-bit range.
            if (!within(op.out, -8192, 8191) || !within(op.out_prev, -8192, 8191)) return "FM operator output";
        }
    }
    return nullptr;
}

const char* check_psg(const psg_record& p) {
    for (int k = 0; k < 4; ++k) {
        // Each of the four channels is checked for attenuation 0-15, an output bit of 0 or 1,
        // volume 0-240, a frequency that is not negative, and a next edge between -1 and
        // kFrameMaster.
        if (p.atten[k] > 15 || p.out[k] > 1 || !within(p.volume[k], 0, 240) || p.frequency[k] < 0)
            return "PSG channel";
        if (!within(p.next_edge[k], -1, kFrameMaster)) return "PSG clock";
    }
    for (const uint16_t t : p.tone)
        if (t > 0x3FF) return "PSG tone";
    // dirty may have only its low four bits set.
    if (p.noise_ctrl > 7 || p.reg_latch > 7 || (p.dirty & ~0xF) != 0 ||
        !within(p.latch, 0, 0xFF) || !within(p.noise_mode, 0, 7))
        return "PSG registers";
    if (!within(p.pos, -kFrameMaster, kFrameMaster) || !within(p.bin_end, -kFrameMaster, kFrameMaster))
        return "PSG clock";
    return nullptr;
}

const char* check_timing(const machine_state& m) {
    const frame_timing_t& t = m.timing;
    const frame_timing_t& live = machine.timing;
    // pal and japan must each be 0 or 1, because pal then picks the expected constants.
    if (m.model.pal > 1 || m.model.japan > 1) return "console model";
    const bool pal = m.model.pal != 0;
    // An interlaced picture's fields alternate one line more and one fewer.
    const int most = pal ? 313 : 263;
    // These follow frame_timing_reset and frame_lines: a PAL frame has 312 or 313 lines and an
    // NTSC frame 262 or 263. The clocks and frame rate must equal what reset sets for the model,
    // and master_per_line must equal the running machine's.
    if (!within(t.lines_per_frame, most - 1, most) || t.master_per_line != live.master_per_line ||
        t.master_clock != (pal ? 53203424 : 53693100) || t.cpu_clock != t.master_clock / 7 ||
        t.frames_per_second != (pal ? 50 : 60))
        return "frame timing";
    if ((t.visible_lines != 224 && t.visible_lines != 240) || !within(t.line, 0, t.lines_per_frame - 1) ||
        !within(t.next_event, 0, 4) || t.origin > static_cast<uint32_t>(t.master_per_line) * 2)
        return "frame position";
    for (const uint32_t e : t.event_clock)
        if (e > kFrameCycles) return "frame events";
    return nullptr;
}

// Addresses and offsets are reduced to the device's size where they are
// used; these are the fields whose values steer the code.
const char* check_cart(const cartridge_part& c) {
    if (c.sram_reg > 3) return "cartridge RAM register";
    // The first bank slot must be zero; after that, each slot must fit kBankMask.
    if (c.bank[0] != 0) return "cartridge banks";
    for (const uint8_t b : c.bank)
        if (b > kBankMask) return "cartridge banks";
    const eeprom_part& e = c.eeprom;
    if (e.scl > 1 || e.sda > 1 || e.out > 1 || e.acked > 1) return "EEPROM lines";
    if (e.phase >= EEPROM_PHASES || e.bits > 9 || e.address_bytes > 1) return "EEPROM transfer";
    return nullptr;
}

const char* check_pads(const machine_state& m) {
    // Every button of every pad must be 0 or 1.
    for (const pad_record& p : m.pads)
        for (const int32_t b : {p.up, p.down, p.left, p.right, p.a, p.b, p.c, p.start})
            if (b != 0 && b != 1) return "pad";
    return nullptr;
}
}  // namespace

// The parts are checked in a fixed order and the first failure's text is returned. A record with a
// bad Z80 bank and a bad VDP field therefore reports only "Z80 bank".
const char* machine_state_check(const machine_state& m) {
    if (const char* bad = check_cpu68k(m.cpu68k)) return bad;
    if (const char* bad = check_z80(m.z80)) return bad;
    if (const char* bad = check_vdp(m.vdp)) return bad;
    if (const char* bad = check_fm(m.fm, machine.fm)) return bad;
    if (const char* bad = check_psg(m.psg)) return bad;
    if (const char* bad = check_timing(m)) return bad;
    if (const char* bad = check_pads(m)) return bad;
    if (const char* bad = check_cart(m.cart)) return bad;
    return nullptr;
}
