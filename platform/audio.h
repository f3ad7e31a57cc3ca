// The FM audio stream: a looping ring of block_count blocks, each of
// block_samples stereo 16-bit frames at 22050 Hz, started at open, written
// one block at a time at a wrapping index and released at close. The SDL
// backend plays the ring on the sound device; the headless backend keeps it
// in memory and can record every block written (for WAV capture).
#pragma once
#include <cstddef>
#include <cstdint>

struct plat_window;

inline constexpr int stream_rate = 22050;
inline constexpr int block_samples = 22050 / 60;   // 367 frames per block
inline constexpr int block_count = 12;

// Opens the stream for the window. Always returns 0: without a window or a
// device the stream stays closed and the system runs silent.
int stream_open(plat_window* window);
// Writes block_samples frames (left[i], right[i]) into the next block of the
// ring and advances the write index. Returns 0, or 1 when the stream is not
// open or the block cannot be written (the index then stays).
int stream_write_block(const int16_t* left, const int16_t* right);
// Stops playback and releases the device; safe when already closed.
void stream_close();
bool stream_is_open();
// Frame pacing on the audio clock: while the stream plays, waits until
// playback is at most a few blocks behind the next block to be written and
// returns true; false (at once, or after a short wait on a stalled device)
// when the caller should pace on its own timer. The headless stream never waits.
bool stream_pace();
// Index (0 to block_count - 1) of the next block to be written.
int stream_write_index();

// Headless backend only.
// The ring's block b as interleaved left/right frames (null when b is out of range).
const int16_t* plat_headless_audio_block(int b);
// Starts (true) or stops recording every block written; starting discards
// an earlier recording.
void plat_headless_audio_record(bool on);
// The recording as interleaved frames; returns the number of frames.
size_t plat_headless_audio_recorded(const int16_t** frames);
// Writes the recording as a 16-bit stereo WAV file; false on a write error.
bool plat_headless_audio_save_wav(const char* path);
