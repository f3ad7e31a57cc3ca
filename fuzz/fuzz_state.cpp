// Fuzz target: save-state files. A real state of the host cartridge is taken
// once; each input patches it (header and record alike), may cut it short,
// and may set the header's sizes and checksums to match what was patched so
// that the record's own field checks are reached, not only the CRC. The
// result goes through the file reader or the in-memory loader, and a frame
// runs on whatever was accepted.
//   byte 0: bit 0 fix the header, bit 1 cut to the next 3 bytes' length,
//           bit 2 through a file (state_read) instead of bytes (state_take)
//   then patches: 3-byte offset, 1-byte length, that many bytes
#include "fuzz/harness.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "frontend/state_file.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {
constexpr size_t kStateSize = kStateHeaderSize + sizeof(machine_state);

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine_start();
    fuzz_load_host_cartridge();
    static std::vector<uint8_t> original;
    if (original.empty()) {
        fuzz_run_frames(2);
        original.resize(kStateSize);
        state_put(original.data());
        fuzz_load_host_cartridge();
    }
    std::vector<uint8_t> state = original;
    fuzz_reader in{data, size};
    const uint8_t flags = in.byte();
    size_t length = kStateSize;
    if (flags & 2) length = (static_cast<size_t>(in.byte()) << 16 | in.word()) % (kStateSize + 1);
    while (in.more()) {
        const size_t at = (static_cast<size_t>(in.byte()) << 16 | in.word()) % kStateSize;
        const size_t n = in.byte();
        for (size_t i = 0; i < n && in.more(); ++i) state[(at + i) % kStateSize] = in.byte();
    }
    if (flags & 1) {
        std::memcpy(state.data(), "VELMSTAT", 8);
        put_le32(&state[8], state_format_version());
        std::memcpy(&state[12], &original[12], 8);   // the image's checksum and size
        put_le32(&state[20], static_cast<uint32_t>(sizeof(machine_state)));
        put_le32(&state[24], static_cast<uint32_t>(crc32(0, state.data() + kStateHeaderSize,
                                                         static_cast<uInt>(sizeof(machine_state)))));
    }
    std::string why;
    bool taken;
    if (flags & 4) {
        static const std::string path = "/tmp/velmora-fuzz-state-" + std::to_string(getpid()) + ".state";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 0;
        std::fwrite(state.data(), 1, length, f);
        std::fclose(f);
        taken = state_read(path, &why) == state_load::ok;
        std::remove(path.c_str());
    } else {
        taken = state_take(state.data(), length, &why);
    }
    if (!taken && why.empty()) std::abort();   // a refusal always says why
    if (taken) fuzz_run_frames(1);
    return 0;
}
