// The YM2612 as the processors see it: chip creation and reset, the four
// byte ports (chip 0's are first brought up to the present moment of
// emulated time, and a data write leaves the busy flag up for its time),
// register decoding into the records of the synthesis, the LFO register, the
// mode registers with timers A and B (counted in the chip's samples, reloading
// on overflow), CSM key control of channel 3 and the IRQ flag.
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

// Start of a rate in its table; register value 0 selects the zero tail.
int32_t rate_start(int start) { return start == 0 ? kFmZeroRate : start; }

void update_irq(fm_chip& chip) {
    if ((chip.status & chip.irq_mask) == 0) chip.irq = 0;
}

void raise_flag(fm_chip& chip, int bit) {
    chip.status |= bit;
    if (chip.status & chip.irq_mask) chip.irq = 1;
}

// fc and key code from an 11-bit frequency number and a 3-bit block.
void frequency(const fm_chip& chip, int fn, int block, int32_t* fc, int32_t* key_code) {
    *fc = chip.fm_fnum_table[fn] >> (7 - block);
    *key_code = (block << 2) | fm_keycode_table[fn >> 7];
}

void csm_key_control(fm_chip& chip) {
    fm_channel& ch = chip.channels[2];
    for (int n = 0; n < 4; ++n) fm::key_off(ch, fm::kOpSlot[n]);
    for (auto& op : ch.op) op.level = op.tl;
    for (int n = 0; n < 4; ++n) fm::key_on(ch, fm::kOpSlot[n]);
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
        // A timer starts a full period when its run bit goes from 0 to 1; a
        // running timer keeps counting, and clearing the bit stops it.
        if ((value & 1) && !(chip.mode & 1)) chip.timer_a_counter = 1024 - chip.timer_a_value;
        if ((value & 2) && !(chip.mode & 2)) chip.timer_b_counter = 16 * (256 - chip.timer_b_value);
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
        if (c == 2 && (chip.mode & 0x80)) return;   // CSM keys channel 3
        fm_channel& ch = chip.channels[c];
        for (int n = 0; n < 4; ++n) {
            if (value & (0x10 << n)) fm::key_on(ch, fm::kOpSlot[n]);
            else fm::key_off(ch, fm::kOpSlot[n]);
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
        op.mul = fm_multiple_table[value & 15];
        op.detune = (value >> 4) & 7;
        mark(ch);
        return;
    case 0x40:
        op.tl = ((value & 0x7F) * 129) >> 2;
        if (!(c == 2 && (chip.mode & 0x80))) op.level = op.tl;
        return;
    case 0x50:
        op.ks_shift = 3 - (value >> 6);
        op.rate_start[FM_RATE_ATTACK] = rate_start(2 * (value & 0x1F));
        op.attack_step = fm::rate_step(chip, op, FM_RATE_ATTACK, op.ks_index);
        if (op.env_state == FM_ENV_ATTACK) op.env_step = op.attack_step;
        mark(ch);
        return;
    case 0x60:
        op.am_on = (value & 0x80) ? -1 : 0;
        op.rate_start[FM_RATE_DECAY] = rate_start(2 * (value & 0x1F));
        op.decay_step = fm::rate_step(chip, op, FM_RATE_DECAY, op.ks_index);
        if (op.env_state == FM_ENV_DECAY) op.env_step = op.decay_step;
        return;
    case 0x70:
        op.rate_start[FM_RATE_SUSTAIN] = rate_start(2 * (value & 0x1F));
        op.sustain_step = fm::rate_step(chip, op, FM_RATE_SUSTAIN, op.ks_index);
        if (op.env_state == FM_ENV_SUSTAIN) op.env_step = op.sustain_step;
        return;
    case 0x80:
        op.sl = fm_sustain_table[value >> 4];
        op.rate_start[FM_RATE_RELEASE] = 4 * (value & 15) + 2;
        op.release_step = fm::rate_step(chip, op, FM_RATE_RELEASE, op.ks_index);
        if (op.env_state == FM_ENV_RELEASE) op.env_step = op.release_step;
        return;
    case 0x90:
        op.ssg = value & 15;
        return;
    case 0xA0:
        switch (sub) {
        case 0: {
            int fn = ((ch.fnum_high & 7) << 8) + value;
            ch.fn_block = ((ch.fnum_high >> 3) << 11) | fn;
            frequency(chip, fn, ch.fnum_high >> 3, &ch.fc, &ch.key_code);
            mark(ch);
            return;
        }
        case 1: ch.fnum_high = value & 0x3F; return;
        case 2: {
            if (bank1) return;
            int fn = ((chip.ch3_fnum_high[c] & 7) << 8) + value;
            chip.ch3_fn_block[c] = ((chip.ch3_fnum_high[c] >> 3) << 11) | fn;
            frequency(chip, fn, chip.ch3_fnum_high[c] >> 3, &chip.ch3_fc[c], &chip.ch3_key_code[c]);
            mark(chip.channels[2]);
            return;
        }
        default:
            if (!bank1) chip.ch3_fnum_high[c] = value & 0x3F;
            return;
        }
    case 0xB0:
        if (sub == 0) {
            ch.algorithm = value & 7;
            int f = (value >> 3) & 7;
            ch.feedback = f != 0 ? 8 - f : 0;
            fm::rewire(ch);
        } else if (sub == 1) {
            ch.pan = (value >> 6) & 3;
            static constexpr int32_t kAmsShift[4] = {8, 3, 1, 0};
            ch.ams = kAmsShift[(value >> 4) & 3];
            ch.pms = value & 7;
            fm::rewire(ch);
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
        else if (r == 0x2B) chip.dac_enable = value & 0x80;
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
    fm::build_shared_tables();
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

fm_chip* ym2612_chip(int chip) {
    if (chip < 0 || chip >= chip_count) return nullptr;
    return chip == 0 ? &machine.fm : &extra_chips[chip - 1];
}

void ym2612_reset(int chip_number) {
    fm_chip* p = ym2612_chip(chip_number);
    if (p == nullptr) return;
    fm_chip& chip = *p;
    if (chip_number == 0 && sound_timed()) sound_catch_up();
    fm::build_chip_tables(chip);
    chip.irq_mask = 3;
    write_register(chip, 0x27, 0x30);
    chip.mode = 0;
    chip.status = 0;
    chip.irq = 0;
    chip.timer_a_value = chip.timer_a_counter = 0;
    chip.timer_b_value = chip.timer_b_counter = 0;
    chip.lfo_period = chip.lfo_count = chip.lfo_step = chip.lfo_am = chip.lfo_pm = 0;
    chip.dac_value = 0;   // master_pos and busy_until are time, not chip state: they stay
    for (fm_channel& ch : chip.channels) {
        ch.fc = 0;
        ch.pan = 3;
        for (fm_operator& op : ch.op) {
            op.ssg = 0;
            op.env_state = FM_ENV_OFF;
            op.env_counter = 0x30000000;
            op.env_end = 0x30000001;
            op.env_step = 0;
        }
    }
    for (int r : {0xB6, 0xB5, 0xB4}) {
        write_register(chip, r, 0xC0);
        write_register(chip, r + 0x100, 0xC0);
    }
    for (int r = 0xB2; r >= 0x30; --r) {
        write_register(chip, r, 0);
        write_register(chip, r + 0x100, 0);
    }
    for (int r = 0x26; r >= 0x20; --r) {
        write_channel(chip, r, 0);
        write_channel(chip, r + 0x100, 0);
    }
    chip.dac_enable = 0;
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
    // A loaded state may hold any counter: beyond the longest period is one period.
    const int32_t period = 1024 - (chip.timer_a_value & 0x3FF);   // the period written by now
    if (chip.timer_a_counter > 1024 || chip.timer_a_counter < -1024) chip.timer_a_counter = period;
    chip.timer_a_counter -= samples;
    while (chip.timer_a_counter <= 0) {
        if (chip.mode & 4) raise_flag(chip, 1);
        if (chip.mode & 0x80) csm_key_control(chip);
        chip.timer_a_counter += period;
    }
}

void fm::timer_b_step(fm_chip& chip, int samples) {
    if (!(chip.mode & 2)) return;
    const int32_t period = 16 * (256 - (chip.timer_b_value & 0xFF));
    if (chip.timer_b_counter > 4096 || chip.timer_b_counter < -4096) chip.timer_b_counter = period;
    chip.timer_b_counter -= samples;
    if (chip.timer_b_counter <= 0) {
        if (chip.mode & 8) raise_flag(chip, 2);
        chip.timer_b_counter = period + chip.timer_b_counter % period;
    }
}
