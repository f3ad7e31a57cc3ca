// Cartridge image loader: raw and interleaved (512-byte header, 16 KB blocks
// of odd bytes then even bytes) formats.
#include "cartridge/cartridge.h"
#include "cartridge/sram.h"
#include "machine/machine.h"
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
constexpr long kLargestFile = 256L * 1024 * 1024;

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

const char* cartridge_load(const char* path) {
    cartridge_unload();

    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return "Unable to open file.";
    // Only a regular file has a size to read; directories and devices do not.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return "Unable to open file.";
    }
    long length = std::ftell(f);
    if (length < 0) {
        std::fclose(f);
        return "Unable to open file.";
    }
    if (length > kLargestFile) {
        std::fclose(f);
        return "Out of memory!";
    }
    uint32_t size = static_cast<uint32_t>(length);
    auto* file = static_cast<uint8_t*>(std::calloc(size + kPadding, 1));
    if (file == nullptr) {
        std::fclose(f);
        return "Out of memory!";
    }
    std::fseek(f, 0, SEEK_SET);
    size_t got = std::fread(file, 1, size, f);   // a short read leaves zeros
    (void)got;
    std::fclose(f);
    return cartridge_load_bytes(file, size);
}

const char* cartridge_load_bytes(uint8_t* file, uint32_t size) {
    cartridge_unload();
    if (is_marked(file, size) || has_interleaved_name(file, size)) {
        if (size < kHeader || (size - kHeader) % kBlock != 0) {
            // The file as read stays in place, unreset.
            cartridge_image = file;
            cartridge_size = size;
            return "Image is corrupt.";
        }
        uint32_t image_size = size - kHeader;
        auto* image = static_cast<uint8_t*>(std::calloc(image_size + kPadding, 1));
        if (image == nullptr) {
            std::free(file);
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
