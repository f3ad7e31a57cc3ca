// Rewind: a history of the machine record, taken after every frame, kept as
// the newest record whole and, behind it, each older record as its
// difference from the next newer one (exclusive or), compressed with zstd
// into one ring of bytes. The oldest differences give way when the ring or
// the depth is full. Stepping back decompresses one difference and puts the
// record before it back into the machine.
//
// Battery RAM is the one part a step leaves as it is: what the game wrote
// stays written, in the machine and in its file.
#pragma once
#include <cstddef>
#include <cstdint>

struct rewind_figures {
    int frames;                // records held (the newest included)
    size_t bytes;              // what the history holds now: the ring's used bytes and its fixed buffers
    size_t limit;              // the most it may hold (the memory setting)
    size_t fixed;              // of bytes, the buffers beside the ring (the newest record among them)
    uint64_t captures;         // records taken since rewind_start
    double capture_seconds;    // host time spent taking them
    uint64_t compressed;       // bytes of all differences taken, as compressed
};

// Sets the history up for at most depth records within memory bytes (the
// ring is what is left after the fixed buffers). False when the memory is
// too small to hold one difference, or cannot be had; the history is then off.
bool rewind_start(int depth, size_t memory);
// Frees the history.
void rewind_stop();
// True between a successful rewind_start and rewind_stop.
bool rewind_on();
// Forgets every record (a new cartridge, a reset of the machine's size).
void rewind_clear();

// Takes the machine record as the newest.
void rewind_capture();
// Puts the record one frame older than the newest into the machine (the
// newest is dropped) and re-derives what the record does not hold. With a
// single record left, that record is put back and nothing is dropped.
// Returns false when there was nothing older (or no record at all).
bool rewind_step();

// Records held now: a step is possible while this is 2 or more.
int rewind_frames();
// The history's figures; after rewind_stop, those it had when it stopped.
rewind_figures rewind_read_figures();
