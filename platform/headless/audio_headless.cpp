// Headless audio stream: the ring lives in memory and nothing plays it. Every
// block written can also be recorded, so runs can be saved as WAV files.
#include "platform/audio.h"
#include <array>
#include <cstdio>
#include <vector>

namespace {
bool open = false;
int write_block = 0;
std::array<int16_t, block_count * block_samples * 2> ring{};
bool recording = false;
std::vector<int16_t> recorded;   // allocated only when recording

void put_le(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}
}  // namespace

int stream_open(plat_window* window) {
    if (window == nullptr) return 0;
    ring.fill(0);
    write_block = 0;
    open = true;
    return 0;
}

int stream_write_block(const int16_t* left, const int16_t* right) {
    if (!open) return 1;
    int16_t* out = ring.data() + write_block * block_samples * 2;
    for (int i = 0; i < block_samples; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    if (recording) recorded.insert(recorded.end(), out, out + block_samples * 2);
    write_block = (write_block + 1) % block_count;
    return 0;
}

void stream_close() {
    open = false;
    write_block = 0;
}

bool stream_is_open() { return open; }
bool stream_pace() { return false; }
int stream_write_index() { return write_block; }

const int16_t* plat_headless_audio_block(int b) {
    if (b < 0 || b >= block_count) return nullptr;
    return ring.data() + b * block_samples * 2;
}

void plat_headless_audio_record(bool on) {
    if (on) recorded.clear();
    recording = on;
}

size_t plat_headless_audio_recorded(const int16_t** frames) {
    *frames = recorded.data();
    return recorded.size() / 2;
}

bool plat_headless_audio_save_wav(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const uint32_t data_bytes = static_cast<uint32_t>(recorded.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put_le(f, 36 + data_bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_le(f, 16, 4);                   // format chunk size
    put_le(f, 1, 2);                    // PCM
    put_le(f, 2, 2);                    // channels
    put_le(f, stream_rate, 4);
    put_le(f, stream_rate * 4, 4);      // bytes per second
    put_le(f, 4, 2);                    // block align
    put_le(f, 16, 2);                   // bits per sample
    std::fwrite("data", 1, 4, f);
    put_le(f, data_bytes, 4);
    for (int16_t s : recorded) put_le(f, static_cast<uint16_t>(s), 2);
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}
