// Fuzz target: zip and gzip archives as the loader meets them (damaged,
// truncated, huge declared sizes, many entries, odd names). Byte 0 chooses
// how the rest is read: as its first bytes say, or forced to zip or gzip, and
// the largest image accepted (small limits reach the size refusals).
#include "fuzz/harness.h"
#include "frontend/archive.h"
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t how = data[0];
    const uint8_t* archive = data + 1;
    const size_t length = size - 1;
    archive_kind kind = archive_kind_of(archive, static_cast<uint32_t>(length));
    if ((how & 3) == 1) kind = ARCHIVE_ZIP;
    if ((how & 3) == 2) kind = ARCHIVE_GZIP;
    if (kind == ARCHIVE_NONE) return 0;
    const uint32_t largest = (how & 4) ? 0x200u << (how >> 5) : 0x1000000u;
    uint8_t* file = nullptr;
    uint32_t got = 0;
    const char* reason = nullptr;
    const char* message = archive_read(archive, length, kind, largest, &file, &got, &reason);
    if (message == nullptr) {
        if (file == nullptr || got > largest) std::abort();
        // The promised 16 zero bytes past the image.
        for (int i = 0; i < 16; ++i)
            if (file[got + i] != 0) std::abort();
        std::free(file);
    } else if (file != nullptr) {
        std::abort();   // a refusal hands back no buffer
    }
    return 0;
}
