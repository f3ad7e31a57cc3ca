// What velmora-run leaves behind after a run: the last shown picture as a
// PNG, and the machine's memories and registers for inspection.
#pragma once

struct machine_frame;

// Writes the frame's picture (320 x 224, or 256 x 224 in 32-cell mode).
// False when no frame was run or the file cannot be written.
bool run_write_screenshot(const char* path, const machine_frame& frame);
// Writes vram.bin, cram.bin, vsram.bin, wram.bin, zram.bin and
// registers.txt into the existing directory dir. False on a write failure.
bool run_write_dump(const char* dir);
