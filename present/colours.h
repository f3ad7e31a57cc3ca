// The console's colours on the host: a CRAM entry's normal, highlight and
// shadow forms at a display depth. No display is needed; the presentation,
// screenshots and the libretro core all convert through here.
#pragma once
#include <cstdint>

// The three forms of CRAM entry (hi, lo) in a display of the given depth:
// 15 (5-5-5), 16 (5-6-5), 24 or 32 (0x00RRGGBB). Deeper displays get nothing.
bool colour_forms(int bits, uint32_t hi, uint32_t lo, uint32_t* normal, uint32_t* highlight, uint32_t* shadow);

// The frame buffer's 192 colour indices (0-63 normal, 64-127 highlight,
// 128-191 shadow) for a CRAM's 64 words (a frame's, machine_frame::cram),
// at a depth as above.
void colour_table_from_cram(int bits, const uint8_t* cram, uint32_t table[192]);
