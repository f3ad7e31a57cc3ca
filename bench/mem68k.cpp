// Host nanoseconds per 68000 memory access through mem68k_map: one table
// load and one indirect call per access, for the places a program touches
// most (ROM fetches, work RAM fetches and stores, pad reads).
#include <chrono>
#include <cstdio>
#include <memory>
#include "machine/machine.h"
#include "cartridge/cartridge.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "machine/map.h"

namespace {

volatile uint32_t keep;   // keeps the fetched values alive

// Calls access 2^24 times with i counting up from 0 and returns wall-clock nanoseconds per call,
// loop overhead included. Summing the results into sink and storing it in the volatile keep keeps
// the calls from being dropped.
template <typename F> double ns_per_access(F&& access) {
    using clock = std::chrono::steady_clock;
    constexpr uint32_t kAccesses = 1u << 24;
    auto start = clock::now();
    uint32_t sink = 0;
    for (uint32_t i = 0; i < kAccesses; ++i) sink += access(i);
    double seconds = std::chrono::duration<double>(clock::now() - start).count();
    keep = sink;
    return seconds * 1e9 / kAccesses;
}

}  // namespace

int main() {
    constexpr uint32_t kImageSize = 0x100000;
    // The 16 bytes past the image are zero, since make_unique value-initializes the array; each
    // image byte i holds i & 0xFF.
    auto image = std::make_unique<uint8_t[]>(kImageSize + 16);
    for (uint32_t i = 0; i < kImageSize; ++i) image[i] = static_cast<uint8_t>(i);
    // The image and its size are in place before mem68k_init runs.
    cartridge_image = image.get();
    cartridge_size = kImageSize;
    mem68k_init();

    struct row {
        const char* name;
        double ns;
    };
    // The masks keep addresses aligned and inside their area: ROM words stay in the 1 MB image (i
    // = 0x80000 wraps to 0), and RAM offsets stay within 64 KB above 0xFF0000.
    const row rows[] = {
        {"ROM fetch_word", ns_per_access([](uint32_t i) { return mem68k_fetch_word((i * 2) & 0xFFFFE); })},
        {"ROM fetch_long", ns_per_access([](uint32_t i) { return mem68k_fetch_long((i * 4) & 0xFFFFC); })},
        {"RAM fetch_word", ns_per_access([](uint32_t i) { return mem68k_fetch_word(0xFF0000 | ((i * 2) & 0xFFFE)); })},
        {"RAM store_word", ns_per_access([](uint32_t i) {
             mem68k_store_word(0xFF0000 | ((i * 2) & 0xFFFE), i);
             return 0u;
         })},
        {"RAM store_long", ns_per_access([](uint32_t i) {
             mem68k_store_long(0xFF0000 | ((i * 4) & 0xFFFC), i);
             return 0u;
         })},
        {"pad fetch_byte", ns_per_access([](uint32_t) { return mem68k_fetch_byte(0xA10003); })},
    };
    for (const row& r : rows) std::printf("%-16s %6.2f ns per access\n", r.name, r.ns);
    // Both globals are cleared before image frees its buffer on return.
    cartridge_image = nullptr;
    cartridge_size = 0;
    return 0;
}
