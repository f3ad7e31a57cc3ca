// The audio stream: interleaved 16-bit stereo frames played on one device at
// one rate with a bounded latency. The writer queues whatever a frame made;
// the device plays the queue. stream_pace lets the caller's frames follow the
// device's clock: frames are spaced by what each wrote, stretched or shrunk
// by at most 0.5 % to keep the queue at its target (audio_pace.cpp, over
// every backend). The SDL and Win32 backends play the stream; the headless
// backend plays nothing and can record what is written (WAV capture).
#pragma once
#include <cstddef>
#include <cstdint>

struct plat_window;

inline constexpr int stream_default_rate = 48000;
inline constexpr int stream_default_latency_ms = 40;
inline constexpr int stream_longest_latency_ms = 50;

// Opens the stream for the window at `rate` frames per second (or the
// nearest rate the device allows) with at most `latency_ms` between a write
// and its sound (kept to 10-50 ms). Returns the rate in use, or 0 when the
// stream stays closed (no window, no device): the system then runs silent.
int stream_open(plat_window* window, int rate, int latency_ms);
// The rate in use; 0 when closed.
int stream_rate();
// Queues count frames (2 x count values). Returns 0, or 1 when the stream is
// not open. A write that would take the queue past twice its latency is
// dropped (the writer is far ahead of the device) and also returns 1.
int stream_write(const int16_t* frames, int count);
// Frames written and not yet played.
int stream_queued();
// False when nothing written would be heard or kept (a closed stream, or the
// headless stream while it is not recording): the writer may skip making it.
bool stream_wanted();
// Waits until the next frame is due on the stream's clock and returns true;
// false (at once) when the caller should pace on its own timer: the stream
// is closed or not playing. The headless stream never waits.
bool stream_pace();
// Pauses (true) or resumes playback. Pausing stops the sound at once and
// discards what was queued; resuming starts again from an empty queue, filled
// to its target with silence. Safe when closed.
void stream_pause(bool paused);
// Stops playback and releases the device; safe when already closed.
void stream_close();
bool stream_is_open();

// Headless backend only.
// Starts (true) or stops recording every frame written; starting discards an
// earlier recording.
void plat_headless_audio_record(bool on);
// While on (and not recording), the stream is wanted as if a device played
// it, and every frame written is thrown away.
void plat_headless_audio_discard(bool on);
// The recording as interleaved frames; returns the number of frames.
size_t plat_headless_audio_recorded(const int16_t** frames);
// Writes the recording as a 16-bit stereo WAV file at the stream's rate;
// false on a write error.
bool plat_headless_audio_save_wav(const char* path);
