// WAV file writing (see wav_file.h).
#include "platform/wav_file.h"
#include <cstdio>

namespace {
// Writes the low `bytes` bytes of v, least significant first; v = 0x0102 with bytes 2 writes 02
// then 01.
void put_le(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}
}  // namespace

// Writes a 44-byte header and then the samples. Example: count 100 stereo gives data_bytes 400 and
// a RIFF size of 436.
bool plat_wav_write(const char* path, const int16_t* values, size_t count, int channels, int rate) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const uint32_t data_bytes = static_cast<uint32_t>(count * channels * 2);
    std::fwrite("RIFF", 1, 4, f);
    put_le(f, 36 + data_bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_le(f, 16, 4);                                          // format chunk size
    put_le(f, 1, 2);                                           // PCM
    put_le(f, static_cast<uint32_t>(channels), 2);
    put_le(f, static_cast<uint32_t>(rate), 4);
    put_le(f, static_cast<uint32_t>(rate * channels * 2), 4);  // bytes per second
    put_le(f, static_cast<uint32_t>(channels * 2), 2);         // block align
    put_le(f, 16, 2);                                          // bits per sample
    std::fwrite("data", 1, 4, f);
    put_le(f, data_bytes, 4);
    // The cast keeps the two's-complement bits, so -1 is written as FF FF.
    for (size_t i = 0; i < count * channels; ++i) put_le(f, static_cast<uint16_t>(values[i]), 2);
    // Write errors are checked before closing, and a failed close also returns false.
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}
