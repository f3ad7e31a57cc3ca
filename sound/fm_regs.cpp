// The YM2612 as the processors see it: chip creation and reset, the four
// byte ports (chip 0's are first brought up to the present moment of
// emulated time, and a data write leaves the busy flag up for its time),
// register decoding into the chip's record, key on and off, the LFO register,
// the mode registers with timers A and B (counted in the chip's samples,
// B through a divider that never stops, reloading on overflow), CSM key-on of
// channel 3 and the IRQ flag.
#include "sound/ym2612.h"
#include "base/machine_state.h"
#include "sound/sound.h"
#include <new>

namespace {
fm_chip* extra_chips = nullptr;   // chips 1 and up (tests only)
int chip_count = 0;

using fm::mark;

// Samples per LFO step for rates 0-7.
constexpr int32_t kLfoPeriod[8] = {108, 77, 71, 67, 62, 44, 8, 5};

void update_irq(fm_chip& chip) {
    if ((chip.status & chip.irq_mask) == 0) chip.irq = 0;
}

void raise_flag(fm_chip& chip, int bit) {
    chip.status |= bit;
    if (chip.status & chip.irq_mask) chip.irq = 1;
}

// Timer A's overflow in CSM mode keys all of channel 3's operators; the
// synthesis releases them again after one sample.
void csm_key_control(fm_chip& chip) {
    for (fm_operator& op : chip.channels[2].op) fm::key_on(op, FM_KEY_CSM);
    chip.csm_keyed = 1;
}

void write_mode(fm_chip& chip, int r, int value) {
    switch (r) {
    case 0x22: {
        const int32_t period = (value & 8) ? kLfoPeriod[value & 7] : 0;
        if (period == 0 && chip.lfo_period != 0) {
            // Disabled: held at step 0, which neither shakes nor dims.
            chip.lfo_count = chip.lfo_step = chip.lfo_am = 0;
            if (chip.lfo_pm != 0)
                for (fm_channel& ch : chip.channels)
                    if (ch.pms != 0) mark(ch);
            chip.lfo_pm = 0;
        }
        chip.lfo_period = period;
        if (chip.lfo_count >= period) chip.lfo_count = 0;
        return;
    }
    case 0x24: chip.timer_a_value = (chip.timer_a_value & 3) | (value << 2); return;
    case 0x25: chip.timer_a_value = (chip.timer_a_value & 0x3FC) | (value & 3); return;
    case 0x26: chip.timer_b_value = value; return;
    case 0x27:
    {
        // A run bit going from 0 to 1 loads its counter at the next sample,
        // which does not count; a running timer keeps counting, and clearing
        // the bit stops it. Timer A then counts every sample; timer B at
        // the ticks of its free-running divider after the load.
        if ((value & 1) && !(chip.mode & 1)) chip.timer_a_counter = 1 + 1024 - chip.timer_a_value;
        if ((value & 2) && !(chip.mode & 2)) {
            const int32_t tick = ((chip.timer_b_tick - 1) & 15) + 1;   // a record never reset holds 0
            const int32_t first_tick = tick == 1 ? 17 : tick;
            chip.timer_b_counter = first_tick + 16 * (255 - chip.timer_b_value);
        }
        const int old_mode = chip.mode;
        chip.mode = value;
        if (value & 0x20) { chip.status &= ~2; update_irq(chip); }
        if (value & 0x10) { chip.status &= ~1; update_irq(chip); }
        if ((old_mode ^ value) & 0xC0) mark(chip.channels[2]);   // channel 3's frequencies change source
        return;
    }
    case 0x28: {
        int c = value & 3;
        if (c == 3) return;
        if (value & 4) c += 3;
        fm_channel& ch = chip.channels[c];
        for (int n = 0; n < 4; ++n) {
            fm_operator& op = ch.op[fm::kOpSlot[n]];
            if (value & (0x10 << n)) fm::key_on(op, FM_KEY_REGISTER);
            else fm::key_off(op, FM_KEY_REGISTER);
        }
        return;
    }
    default:   // 0x20-0x23 (LFO and test), 0x29, 0x2C-0x2F
        return;
    }
}

// Channel and operator registers (0x30-0xBF of either bank).
void write_channel(fm_chip& chip, int r, int value) {
    int c = r & 3;
    if (c == 3) return;
    const bool bank1 = (r & 0x100) != 0;
    if (bank1) c += 3;
    fm_channel& ch = chip.channels[c];
    fm_operator& op = ch.op[(r >> 2) & 3];
    const int sub = (r >> 2) & 3;
    switch (r & 0xF0) {
    case 0x30:
        op.mul = value & 15;
        op.dt = (value >> 4) & 7;
        mark(ch);
        return;
    case 0x40: op.tl = value & 0x7F; return;
    case 0x50:
        op.ks = value >> 6;
        op.ar = value & 0x1F;
        return;
    case 0x60:
        op.am_on = value >> 7;
        op.d1r = value & 0x1F;
        return;
    case 0x70: op.d2r = value & 0x1F; return;
    case 0x80:
        op.sl = value >> 4;
        op.rr = value & 15;
        return;
    case 0x90: op.ssg = value & 15; return;
    case 0xA0:
        switch (sub) {
        case 0:
            ch.fn_block = ((ch.fnum_high & 0x3F) << 8) | value;
            mark(ch);
            return;
        case 1: ch.fnum_high = value & 0x3F; return;
        case 2:
            if (bank1) return;
            chip.ch3_fn_block[c] = ((chip.ch3_fnum_high[c] & 0x3F) << 8) | value;
            mark(chip.channels[2]);
            return;
        default:
            if (!bank1) chip.ch3_fnum_high[c] = value & 0x3F;
            return;
        }
    case 0xB0:
        if (sub == 0) {
            ch.algorithm = value & 7;
            ch.feedback = (value >> 3) & 7;
        } else if (sub == 1) {
            ch.pan = (value >> 6) & 3;
            ch.ams = (value >> 4) & 3;
            ch.pms = value & 7;
            mark(ch);
        }
        return;
    default:
        return;
    }
}

// A data write to register r of bank 0 (r < 0x100) or bank 1 (r + 0x100).
void write_register(fm_chip& chip, int r, int value) {
    value &= 0xFF;
    if ((r & 0xF0) == 0x20) {
        if (r & 0x100) return;
        if (r == 0x2A) chip.dac_value = (value - 0x80) * 2;   // 0x80 is silence
        else if (r == 0x2B) chip.dac_enable = value >> 7;
        else write_mode(chip, r, value);
        return;
    }
    write_channel(chip, r, value);
}
}  // namespace

int ym2612_init(int count, int clock, int rate) {
    if (chip_count != 0 || count <= 0 || rate <= 0) return -1;
    if (count > 1) {
        extra_chips = new (std::nothrow) fm_chip[count - 1]();
        if (extra_chips == nullptr) return -1;
    }
    machine.fm = fm_chip{};
    chip_count = count;
    fm::build_tables();
    for (int i = 0; i < count; ++i) {
        fm_chip& chip = *ym2612_chip(i);
        chip.index = i;
        chip.clock = clock;
        chip.rate = rate;
        ym2612_reset(i);
    }
    return 0;
}

int ym2612_chip_count() { return chip_count; }

void ym2612_release() {
    delete[] extra_chips;
    extra_chips = nullptr;
    chip_count = 0;
}

fm_chip* ym2612_chip(int chip) {
    if (chip < 0 || chip >= chip_count) return nullptr;
    return chip == 0 ? &machine.fm : &extra_chips[chip - 1];
}

void ym2612_reset(int chip_number) {
    fm_chip* p = ym2612_chip(chip_number);
    if (p == nullptr) return;
    fm_chip& chip = *p;
    if (chip_number == 0 && sound_timed()) sound_catch_up();
    // Time (master_pos, busy_until) is not chip state: it stays.
    const fm_chip kept = chip;
    chip = fm_chip{};
    chip.index = kept.index;
    chip.clock = kept.clock;
    chip.rate = kept.rate;
    chip.master_pos = kept.master_pos;
    chip.busy_until = kept.busy_until;
    chip.irq_mask = 3;
    chip.timer_b_tick = 16;
    for (fm_channel& ch : chip.channels) {
        ch.pan = 3;   // both sides: some programs never write the pan bits
        ch.dirty = 1;
        for (fm_operator& op : ch.op) {
            op.eg_state = FM_EG_RELEASE;
            op.att = 0x3FF;
        }
    }
}

int ym2612_write(int chip_number, int port, int value) {
    fm_chip* p = ym2612_chip(chip_number);
    if (p == nullptr) return 0;
    fm_chip& chip = *p;
    value &= 0xFF;
    if (chip_number == 0 && sound_timed()) {
        // Earlier samples are made with the registers as they were.
        sound_catch_up();
        if (port & 1) chip.busy_until = sound_now() + kFmBusyMaster;
    }
    switch (port & 3) {
    case 0: chip.address0 = static_cast<uint8_t>(value); break;
    case 1: write_register(chip, chip.address0, value); break;
    case 2: chip.address1 = static_cast<uint8_t>(value); break;
    default: write_register(chip, chip.address1 + 0x100, value); break;
    }
    return chip.irq;
}

int ym2612_read(int chip_number, int port) {
    fm_chip* p = ym2612_chip(chip_number);
    if (p == nullptr) return 0;
    (void)port;   // every port reads the status
    if (chip_number == 0 && sound_timed()) {
        sound_catch_up();   // the timers have counted up to now
        return p->status | (sound_now() < p->busy_until ? 0x80 : 0);
    }
    return p->status;
}

void fm::timer_a_step(fm_chip& chip, int samples) {
    if (!(chip.mode & 1)) return;
    // A loaded state may hold any counter: beyond the longest start is one period.
    const int32_t period = 1024 - (chip.timer_a_value & 0x3FF);   // the period written by now
    if (chip.timer_a_counter > 1025 || chip.timer_a_counter < -1024) chip.timer_a_counter = period;
    chip.timer_a_counter -= samples;
    while (chip.timer_a_counter <= 0) {
        if (chip.mode & 4) raise_flag(chip, 1);
        if ((chip.mode & 0xC0) == 0x80) csm_key_control(chip);
        chip.timer_a_counter += period;
    }
}

void fm::timer_b_step(fm_chip& chip, int samples) {
    chip.timer_b_tick = ((chip.timer_b_tick - 1 - samples) & 15) + 1;
    if (!(chip.mode & 2)) return;
    const int32_t period = 16 * (256 - (chip.timer_b_value & 0xFF));
    if (chip.timer_b_counter > 4097 || chip.timer_b_counter < -4096) chip.timer_b_counter = period;
    chip.timer_b_counter -= samples;
    if (chip.timer_b_counter <= 0) {
        if (chip.mode & 8) raise_flag(chip, 2);
        chip.timer_b_counter = period + chip.timer_b_counter % period;
    }
}
