// The rewind history (see rewind.h).
//
// Differences go into the ring in the order they are taken, each in one
// piece: one that does not fit before the ring's end starts again at its
// beginning, and whatever older pieces lie under the new one are dropped,
// oldest first. The newest record is kept whole, so taking a record costs one
// pass over it (the difference and the copy together) and one compression;
// a step back costs one decompression and one pass.
#include "frontend/rewind.h"
#include "base/machine_state.h"
#include "cartridge/sram.h"
#include "machine/machine.h"
#include <zstd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kRecordBytes = sizeof(machine_state);
constexpr size_t kWords = kRecordBytes / sizeof(uint64_t);
static_assert(kRecordBytes % sizeof(uint64_t) == 0, "the record is compared a word at a time");
// zstd's fastest settings: the differences are mostly zeros, which any level
// packs well; time matters more than the last few per cent.
constexpr int kLevel = -3;

struct piece {
    size_t offset, size;
};

struct history {
    uint64_t* newest = nullptr;    // the newest record, whole
    uint64_t* work = nullptr;      // a difference being made or undone
    uint8_t* packed = nullptr;     // one difference compressed
    size_t packed_capacity = 0;
    uint8_t* ring = nullptr;
    size_t ring_size = 0;
    size_t head = 0;               // where the next piece goes
    size_t ring_used = 0;          // bytes in the pieces held
    piece* pieces = nullptr;       // the differences, oldest first, as a circular list
    int depth = 0;                 // the most records held (pieces + 1)
    int first = 0, count = 0;      // the oldest piece, and how many
    bool have_newest = false;
    size_t fixed = 0;              // bytes of the buffers beside the ring
    ZSTD_CCtx* cctx = nullptr;
    ZSTD_DCtx* dctx = nullptr;
    uint64_t captures = 0;
    uint64_t compressed = 0;
    double capture_seconds = 0;
};
history h;
rewind_figures at_stop;   // what rewind_read_figures reports once the history is gone

piece& piece_at(int i) { return h.pieces[(h.first + i) % (h.depth - 1)]; }

void drop_oldest() {
    h.ring_used -= piece_at(0).size;
    h.first = (h.first + 1) % (h.depth - 1);
    h.count -= 1;
    if (h.count == 0) h.head = 0;
}

bool overlaps(const piece& p, size_t offset, size_t size) {
    return p.offset < offset + size && offset < p.offset + p.size;
}

// Room for size bytes: where they go, after the pieces under them (and, with
// the depth reached, the oldest) are dropped.
size_t make_room(size_t size) {
    if (h.count == h.depth - 1) drop_oldest();
    size_t at = h.head + size <= h.ring_size ? h.head : 0;
    while (h.count > 0 && overlaps(piece_at(0), at, size)) drop_oldest();
    if (h.count == 0) at = 0;
    return at;
}

// The record put back into the machine, battery RAM kept as the game left it.
void put_back(const uint64_t* record) {
    static uint8_t kept[kSramMax];
    const uint32_t sram = sram_layout.battery ? sram_layout.size : 0;
    if (sram != 0) std::memcpy(kept, machine.cart.sram, sram);
    std::memcpy(&machine, record, kRecordBytes);
    if (sram != 0) std::memcpy(machine.cart.sram, kept, sram);
    machine_state_restored();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

bool rewind_start(int depth, size_t memory) {
    rewind_stop();
    if (depth < 2) return false;
    h.depth = depth;
    h.packed_capacity = ZSTD_compressBound(kRecordBytes);
    h.fixed = 2 * kRecordBytes + h.packed_capacity + sizeof(piece) * static_cast<size_t>(depth - 1);
    // The ring holds at least two differences of the worst size, so one
    // never has to push out everything else.
    if (memory < h.fixed + 2 * h.packed_capacity) return false;
    h.ring_size = memory - h.fixed;
    h.newest = static_cast<uint64_t*>(std::malloc(kRecordBytes));
    h.work = static_cast<uint64_t*>(std::malloc(kRecordBytes));
    h.packed = static_cast<uint8_t*>(std::malloc(h.packed_capacity));
    // Only the pages written are ever given memory by the host: a ring that
    // is never filled costs what it holds.
    h.ring = static_cast<uint8_t*>(std::malloc(h.ring_size));
    h.pieces = static_cast<piece*>(std::calloc(static_cast<size_t>(depth - 1), sizeof(piece)));
    h.cctx = ZSTD_createCCtx();
    h.dctx = ZSTD_createDCtx();
    if (h.newest == nullptr || h.work == nullptr || h.packed == nullptr || h.ring == nullptr ||
        h.pieces == nullptr || h.cctx == nullptr || h.dctx == nullptr ||
        ZSTD_isError(ZSTD_CCtx_setParameter(h.cctx, ZSTD_c_compressionLevel, kLevel))) {
        rewind_stop();
        return false;
    }
    rewind_clear();
    at_stop = rewind_figures{};
    return true;
}

void rewind_stop() {
    if (rewind_on()) at_stop = rewind_read_figures();
    std::free(h.newest);
    std::free(h.work);
    std::free(h.packed);
    std::free(h.ring);
    std::free(h.pieces);
    ZSTD_freeCCtx(h.cctx);
    ZSTD_freeDCtx(h.dctx);
    h = history{};
}

bool rewind_on() { return h.ring != nullptr; }

void rewind_clear() {
    h.head = h.ring_used = 0;
    h.first = h.count = 0;
    h.have_newest = false;
}

void rewind_capture() {
    if (!rewind_on()) return;
    const auto start = std::chrono::steady_clock::now();
    uint64_t* now = reinterpret_cast<uint64_t*>(&machine);
    if (!h.have_newest) {
        std::memcpy(h.newest, now, kRecordBytes);
        h.have_newest = true;
    } else {
        // The difference from the newest record, which becomes this one.
        uint64_t* newest = h.newest;
        uint64_t* work = h.work;
        for (size_t i = 0; i < kWords; ++i) {
            const uint64_t v = now[i];
            work[i] = newest[i] ^ v;
            newest[i] = v;
        }
        const size_t size = ZSTD_compress2(h.cctx, h.packed, h.packed_capacity, work, kRecordBytes);
        if (ZSTD_isError(size)) {
            // Cannot happen with a buffer of the bound's size; the older
            // records can no longer be reached from this one.
            h.first = h.count = 0;
            h.head = h.ring_used = 0;
        } else {
            const size_t at = make_room(size);
            std::memcpy(h.ring + at, h.packed, size);
            piece_at(h.count) = piece{at, size};
            h.count += 1;
            h.head = at + size;
            h.ring_used += size;
            h.compressed += size;
        }
    }
    h.captures += 1;
    h.capture_seconds += seconds_since(start);
}

bool rewind_step() {
    if (!rewind_on() || !h.have_newest) return false;
    if (h.count == 0) {
        put_back(h.newest);
        return false;
    }
    const piece p = piece_at(h.count - 1);
    const size_t size = ZSTD_decompressDCtx(h.dctx, h.work, kRecordBytes, h.ring + p.offset, p.size);
    if (ZSTD_isError(size) || size != kRecordBytes) {
        // Our own bytes in our own memory: only a fault could bring this.
        rewind_clear();
        return false;
    }
    for (size_t i = 0; i < kWords; ++i) h.newest[i] ^= h.work[i];
    h.count -= 1;
    h.ring_used -= p.size;
    h.head = h.count == 0 ? 0 : p.offset;
    put_back(h.newest);
    return true;
}

int rewind_frames() { return h.have_newest ? h.count + 1 : 0; }

rewind_figures rewind_read_figures() {
    if (!rewind_on()) return at_stop;
    rewind_figures f{};
    f.frames = rewind_frames();
    f.bytes = h.fixed + h.ring_used;
    f.limit = h.fixed + h.ring_size;
    f.fixed = h.fixed;
    f.captures = h.captures;
    f.capture_seconds = h.capture_seconds;
    f.compressed = h.compressed;
    return f;
}
