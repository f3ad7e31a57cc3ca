// Cartridge image loader: raw and interleaved (512-byte header, 16 KB blocks
// of odd bytes then even bytes) formats.
#include "cartridge/cartridge.h"
#include "cartridge/archive.h"
#include "cartridge/sram.h"
#include "machine/machine.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

uint8_t* cartridge_image = nullptr;
uint32_t cartridge_size = 0;

namespace {
constexpr uint32_t kPadding = 16;
constexpr uint32_t kHeader = 512;
constexpr uint32_t kBlock = 16384;
// Larger files are refused as unallocatable: the size is a 32-bit count and
// no cartridge comes near this.
constexpr uint32_t kLargestFile = 256u * 1024 * 1024;

bool is_marked(const uint8_t* file, uint32_t size) {
    return size > 10 && file[8] == 0xAA && file[9] == 0xBB && file[10] == 0x06;
}

// The console name read through the first block's de-interleaving.
bool has_interleaved_name(const uint8_t* file, uint32_t size) {
    if (size <= 0x2283) return false;
    return file[0x2280] == 'S' && file[0x280] == 'E' && file[0x2281] == 'G' &&
           file[0x281] == 'A' && file[0x2282] == ' ' &&
           (file[0x282] == 'M' || file[0x282] == 'G') && file[0x2283] == 'E' &&
           (file[0x283] == 'G' || file[0x283] == 'N');
}
}  // namespace

void cartridge_unload() {
    std::free(cartridge_image);
    cartridge_image = nullptr;
    cartridge_size = 0;
}

namespace {
const char* failure_reason = "";

const char* refuse(const char* message, const char* reason) {
    failure_reason = reason;
    return message;
}

const char* file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}
}  // namespace

const char* cartridge_failure_reason() { return failure_reason; }

const char* cartridge_load(const char* path) {
    cartridge_unload();
    failure_reason = "";
    // Opened without waiting (a FIFO would block until a writer came) and
    // looked at before any byte is read: only a regular file is an image.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refuse("Unable to open file.", std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const char* reason = std::strerror(errno);
        close(fd);
        return refuse("Unable to open file.", reason);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return refuse("Unable to open file.", file_kind(st.st_mode));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    uint8_t head[4] = {};
    const ssize_t head_length = pread(fd, head, sizeof head, 0);
    const archive_kind kind = archive_kind_of(head, head_length > 0 ? static_cast<uint32_t>(head_length) : 0);
    if (kind != ARCHIVE_NONE) {
        uint8_t* file = nullptr;
        uint32_t size = 0;
        const char* reason = "";
        const char* failure = archive_read(fd, kind, kLargestFile, &file, &size, &reason);
        close(fd);
        if (failure != nullptr) return refuse(failure, reason);
        return cartridge_load_bytes(file, size);
    }
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        const char* reason = std::strerror(errno);
        close(fd);
        return refuse("Unable to open file.", reason);
    }
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return refuse("Unable to open file.", "its size cannot be read");
    }
    long length = std::ftell(f);
    if (length < 0) {
        std::fclose(f);
        return refuse("Unable to open file.", "its size cannot be read");
    }
    if (length > static_cast<long>(kLargestFile)) {
        std::fclose(f);
        return refuse("Out of memory!", "larger than a cartridge can be");
    }
    uint32_t size = static_cast<uint32_t>(length);
    auto* file = static_cast<uint8_t*>(std::calloc(size + kPadding, 1));
    if (file == nullptr) {
        std::fclose(f);
        return refuse("Out of memory!", "no memory for the image");
    }
    std::fseek(f, 0, SEEK_SET);
    size_t got = std::fread(file, 1, size, f);   // a short read leaves zeros
    (void)got;
    std::fclose(f);
    return cartridge_load_bytes(file, size);
}

const char* cartridge_load_bytes(uint8_t* file, uint32_t size) {
    cartridge_unload();
    failure_reason = "";
    if (is_marked(file, size) || has_interleaved_name(file, size)) {
        if (size < kHeader || (size - kHeader) % kBlock != 0) {
            // The file as read stays in place, unreset.
            cartridge_image = file;
            cartridge_size = size;
            failure_reason = "an interleaved image is 512 bytes and whole blocks of 16 KB";
            return "Image is corrupt.";
        }
        uint32_t image_size = size - kHeader;
        auto* image = static_cast<uint8_t*>(std::calloc(image_size + kPadding, 1));
        if (image == nullptr) {
            std::free(file);
            failure_reason = "no memory for the image";
            return "Out of memory!";
        }
        for (uint32_t block = 0; block < image_size; block += kBlock) {
            const uint8_t* odd = file + kHeader + block;
            const uint8_t* even = odd + kBlock / 2;
            for (uint32_t j = 0; j < kBlock / 2; ++j) {
                image[block + 2 * j] = even[j];
                image[block + 2 * j + 1] = odd[j];
            }
        }
        std::free(file);
        file = image;
        size = image_size;
    }
    cartridge_image = file;
    cartridge_size = size;
    sram_attach();
    machine_reset();
    return nullptr;
}
