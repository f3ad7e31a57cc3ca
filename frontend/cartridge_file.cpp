// Reading cartridge image files: only a regular file is read (a FIFO would
// wait for a writer, a device never ends), archives are unpacked in memory,
// and the bytes go to the machine.
#include "frontend/cartridge_file.h"
#include "cartridge/cartridge.h"
#include "frontend/archive.h"
#include "machine/machine.h"
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kPadding = 16;
// Larger files are refused as unallocatable: the size is a 32-bit count and
// no cartridge comes near this.
constexpr uintmax_t kLargestFile = 256u * 1024 * 1024;

std::string reason_text;   // the system's words live here while they are shown

const char* refuse(const char* message, std::string reason) {
    reason_text = std::move(reason);
    return message;
}

const char* file_kind(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "is a folder, not a file";
    case fs::file_type::fifo: return "is a pipe (FIFO), not a file";
    case fs::file_type::character: case fs::file_type::block: return "is a device, not a file";
    case fs::file_type::socket: return "is a socket, not a file";
    default: return "is not a regular file";
    }
}

// The whole file into a calloc'd buffer with 16 zero bytes after it.
const char* read_whole(const fs::path& path, uintmax_t length, uint8_t** out) {
    auto* file = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(length) + kPadding, 1));
    if (file == nullptr) return refuse("Out of memory!", "no memory for the image");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::free(file);
        return refuse("Unable to open file.", std::generic_category().message(errno));
    }
    // A file that shrank since its size was read leaves zeros.
    in.read(reinterpret_cast<char*>(file), static_cast<std::streamsize>(length));
    *out = file;
    return nullptr;
}

const char* insert(uint8_t* file, uint32_t size) {
    if (const char* failure = machine_insert_cartridge(file, size)) return refuse(failure, cartridge_failure_reason());
    return nullptr;
}
}  // namespace

const char* cartridge_load(const char* path_text) {
    cartridge_unload();
    reason_text.clear();
    const fs::path path = fs::u8path(path_text);
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec) return refuse("Unable to open file.", ec.message());
    if (st.type() != fs::file_type::regular) return refuse("Unable to open file.", file_kind(st.type()));
    const uintmax_t length = fs::file_size(path, ec);
    if (ec) return refuse("Unable to open file.", "its size cannot be read");
    if (length > kLargestFile) return refuse("Out of memory!", "larger than a cartridge can be");

    uint8_t* file = nullptr;
    if (const char* failure = read_whole(path, length, &file)) return failure;
    const archive_kind kind = archive_kind_of(file, static_cast<uint32_t>(length < 4 ? length : 4));
    if (kind == ARCHIVE_NONE) return insert(file, static_cast<uint32_t>(length));

    uint8_t* image = nullptr;
    uint32_t size = 0;
    const char* reason = "";
    const char* failure = archive_read(file, static_cast<size_t>(length), kind, static_cast<uint32_t>(kLargestFile),
                                       &image, &size, &reason);
    std::free(file);
    if (failure != nullptr) return refuse(failure, reason);
    return insert(image, size);
}

const char* cartridge_load_builtin() {
    cartridge_unload();
    reason_text.clear();
    uint32_t size = 0;
    uint8_t* file = cartridge_builtin_copy(&size);
    if (file == nullptr) return refuse("Out of memory!", "no memory for the image");
    return insert(file, size);
}

const char* cartridge_load_reason() { return reason_text.c_str(); }
