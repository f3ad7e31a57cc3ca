// Shared ground of the fuzz targets: the whole machine on the headless
// backend, started once per process; image loading from fuzz input; a frame
// loop that stops at the first fatal error (the program would quit there);
// and a small host cartridge for the targets that drive one chip's ports.
#pragma once
#include <cstddef>
#include <cstdint>

// Starts the backend and the modules (only the first call does work).
void fuzz_machine_start();

// Copies size bytes into a fresh image buffer and loads it (which resets the
// machine). Returns true when the image was accepted.
bool fuzz_load_image(const uint8_t* data, size_t size);

// Loads the host cartridge: vectors to an endless BRA at 0x200 with
// interrupts masked, then a 4 KB byte pattern (a source for DMA).
void fuzz_load_host_cartridge();

// Runs up to count frames, stopping once a fatal error has been raised;
// then empties the message queue and clears the fatal flag for the next
// input. Returns the frames run.
int fuzz_run_frames(int count);

// Reads the input as a stream: the next byte, or 0 past the end.
struct fuzz_reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word() { uint16_t hi = byte(); return static_cast<uint16_t>(hi << 8 | byte()); }
    uint32_t longword() { uint32_t hi = word(); return hi << 16 | word(); }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
