// The PSG decoder: turns the bytes either processor writes to the PSG port
// into a frequency in Hz and a volume per channel (three tones and the
// noise), and delivers changed channels to a callback, at once or, in
// deferred mode, collected until psg_flush. There is no reset: the record is
// zero at start and lives in the machine record (psg_state).
#pragma once
#include <cstdint>

using psg_callback_fn = void (*)(int channel, int frequency, int volume);

struct psg_record {
    int frequency[4];      // Hz, 0 = silent; entry 3 is the noise channel
    int volume[4];         // 0-240: (15 - attenuation) * 16
    int deferred;          // 1: changes wait for psg_flush; 0: delivered at once
    int noise_mode;        // shift-rate field of the last noise-control byte
    int latch;             // last tone-latch byte (0x80-0x8F, 0xA0-0xAF, 0xC0-0xCF)
    int dirty;             // one bit per channel changed since the last flush
};

// Where changed channels go (the front end's tone output); null: nowhere.
// Not machine state: the front end sets it when its output starts.
extern psg_callback_fn psg_callback;

// One byte written to the PSG port (0xC00011 for the 68000, 0x7F11 for the Z80).
void psg_write(uint8_t b);

// Delivers the dirty channels (order 0-3) when deferred, clears dirty, then
// sets deferred to mode unless mode is 2.
void psg_flush(int mode);
