// Save states in memory: the header and the record (see state_file.h).
#include "frontend/state_file.h"
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "machine/state_check.h"
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>
#include <zlib.h>

// Makes and checks the in-memory form of a save state. state_put writes a 32-byte header: the
// magic, the layout version, the cartridge checksum and size, the record size and the record's
// CRC. It then copies the machine record raw after it. state_check tests those header fields in
// that order, and only then the record's contents through machine_state_check. state_take reloads
// the record only after the check passes. Numbers go through put32 and get32 as little-endian, and
// checksums through crc.
static_assert(std::is_trivially_copyable_v<machine_state>, "a state is the record's bytes");

namespace {
// Raised by hand when a field keeps its place and size but changes meaning.
constexpr uint32_t kStateFormat = 3;
constexpr char kMagic[8] = {'V', 'E', 'L', 'M', 'S', 'T', 'A', 'T'};

uint32_t crc(const void* bytes, size_t size) {
    uLong c = crc32(0L, Z_NULL, 0);
    const auto* p = static_cast<const Bytef*>(bytes);
    while (size > 0) {   // zlib counts in uInt
        // zlib's crc32 takes a uInt length, so large sizes are fed in chunks of at most 0x40000000
        // bytes. The running value carries across calls, which gives the same result as a single
        // call.
        const uInt n = size > 0x40000000 ? 0x40000000 : static_cast<uInt>(size);
        c = crc32(c, p, n);
        p += n;
        size -= n;
    }
    return static_cast<uint32_t>(c);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

uint32_t state_format_version() {
#define PART(f) static_cast<uint32_t>(MACHINE_OFFSET(f)), static_cast<uint32_t>(sizeof(machine_state::f))
    const uint32_t layout[] = {
        kStateFormat, static_cast<uint32_t>(sizeof(machine_state)),
        PART(cpu68k), PART(z80), PART(vdp), PART(fm), PART(psg), PART(pads), PART(timing), PART(model), PART(cart),
    };
#undef PART
    // The top 8 bits are kStateFormat and the low 24 bits are a CRC of the record size plus each
    // part's offset and size. With kStateFormat 3 the version reads 0x03xxxxxx, and moving or
    // resizing any part changes the low bits.
    return kStateFormat << 24 | (crc(layout, sizeof layout) & 0xFFFFFF);
}

uint32_t state_image_checksum() {
    return cartridge_image != nullptr ? crc(cartridge_image, cartridge_size) : 0;
}

void state_put(uint8_t* out) {
    std::memcpy(out, kMagic, sizeof kMagic);
    put32(&out[8], state_format_version());
    put32(&out[12], state_image_checksum());
    put32(&out[16], cartridge_size);
    put32(&out[20], static_cast<uint32_t>(sizeof(machine_state)));
    put32(&out[24], crc(&machine, sizeof machine));
    put32(&out[28], 0);
    std::memcpy(&out[kStateHeaderSize], &machine, sizeof machine);
}

bool state_check(const uint8_t* bytes, size_t size, std::string* why) {
    if (size < kStateHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        *why = size < sizeof kMagic ? "not a save state (too short)" : "not a save state";
        return false;
    }
    if (get32(bytes + 8) != state_format_version() || get32(bytes + 20) != sizeof(machine_state)) {
        *why = "made by another version of Velmora";
        return false;
    }
    if (get32(bytes + 12) != state_image_checksum() || get32(bytes + 16) != cartridge_size) {
        *why = "made with another cartridge";
        return false;
    }
    // The total size is checked only after the version and cartridge fields. A state from another
    // build or cartridge therefore reports that, rather than a size mismatch.
    if (size != kStateHeaderSize + sizeof(machine_state)) {
        *why = size < kStateHeaderSize + sizeof(machine_state) ? "damaged (cut short)" : "damaged (too long)";
        return false;
    }
    const uint8_t* record = bytes + kStateHeaderSize;
    if (get32(bytes + 24) != crc(record, sizeof(machine_state))) {
        *why = "damaged (checksum)";
        return false;
    }
    // The record is copied out for the check: the bytes need not be aligned.
    const std::unique_ptr<machine_state> copy(new machine_state);
    std::memcpy(copy.get(), record, sizeof(machine_state));
    if (const char* bad = machine_state_check(*copy)) {
        *why = std::string("damaged (") + bad + ")";
        return false;
    }
    return true;
}

bool state_take(const uint8_t* bytes, size_t size, std::string* why) {
    if (!state_check(bytes, size, why)) return false;
    // The pads' buttons are the player's hands, not the game's: they stay.
    pad_record pads[2];
    std::memcpy(pads, machine.pads, sizeof pads);
    std::memcpy(&machine, bytes + kStateHeaderSize, sizeof machine);
    for (int n = 0; n < 2; ++n) {
        // Only data_latch comes from the loaded state. Every other field of each pad record is put
        // back as it was before the load.
        const int32_t latch = machine.pads[n].data_latch;
        machine.pads[n] = pads[n];
        machine.pads[n].data_latch = latch;
    }
    machine_state_loaded();
    return true;
}
