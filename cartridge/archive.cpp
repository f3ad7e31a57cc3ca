// Images in zip and gzip archives (see archive.h). Sizes are checked before
// anything is allocated where the archive declares them, and as the data
// comes where it does not (gzip), so no archive can make us hold more than
// the loader accepts.
#include "cartridge/archive.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace {
// Bytes past the image's end that every buffer handed out carries, zeroed: calloc clears them in
// read_zip, the memset before read_gzip's success return in read_gzip.
constexpr uint32_t kPadding = 16;

// Matches the ending without regard to case and only when a name precedes it: "GAME.BIN" passes,
// while ".md" alone and directory entries ending in '/' do not.
bool is_image_name(const char* name) {
    static const char* const kEndings[] = {".bin", ".md", ".gen", ".smd"};
    const size_t n = std::strlen(name);
    if (n == 0 || name[n - 1] == '/') return false;
    for (const char* e : kEndings) {
        const size_t m = std::strlen(e);
        if (n > m && strcasecmp(name + n - m, e) == 0) return true;
    }
    return false;
}

// Takes the first entry with an image name and never looks at later ones. On success the caller
// owns *file and must free it; on failure the return is the short message and *reason the detail.
const char* read_zip(int fd, uint32_t largest, uint8_t** file, uint32_t* size, const char** reason) {
    const int copy = dup(fd);   // libzip closes what it is given
    if (copy < 0) {
        *reason = std::strerror(errno);
        return "Unable to open file.";
    }
    int err = 0;
    zip_t* z = zip_fdopen(copy, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (z == nullptr) {
        close(copy);
        zip_error_t error;
        zip_error_init_with_code(&error, err);
        // Static so that *reason still points at readable text after the return; the next such
        // failure overwrites it.
        static char text[160];
        std::snprintf(text, sizeof text, "not a readable zip archive (%s)", zip_error_strerror(&error));
        zip_error_fini(&error);
        *reason = text;
        return "The archive is damaged.";
    }
    // A failed count (-1) skips the loop and ends in the no-image message.
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !is_image_name(st.name))
            continue;
        if (!(st.valid & ZIP_STAT_SIZE)) {
            zip_discard(z);
            *reason = "the image's entry has no size";
            return "The archive is damaged.";
        }
        // Checked against the declared size before allocating, so n below fits in 32 bits and no
        // archive can make the buffer larger than largest plus the padding.
        if (st.size > largest) {
            zip_discard(z);
            *reason = "the image inside is larger than a cartridge can be";
            return "Image is too large.";
        }
        const auto n = static_cast<uint32_t>(st.size);
        auto* data = static_cast<uint8_t*>(std::calloc(n + kPadding, 1));
        if (data == nullptr) {
            zip_discard(z);
            *reason = "no memory for the image";
            return "Out of memory!";
        }
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        // got stays -1 when the entry cannot be opened, which fails the length check below.
        zip_int64_t got = f != nullptr ? zip_fread(f, data, n) : -1;
        // Reading one byte more finds the end, where the checksum is checked.
        uint8_t extra;
        if (got == static_cast<zip_int64_t>(n) && f != nullptr && zip_fread(f, &extra, 1) != 0) got = -1;
        if (f != nullptr && zip_fclose(f) != 0) got = -1;
        // Discarding closes the archive without writing to it; every return after the open goes
        // through a discard.
        zip_discard(z);
        if (got != static_cast<zip_int64_t>(n)) {
            std::free(data);
            *reason = "the image inside cannot be read back intact";
            return "The archive is damaged.";
        }
        *file = data;
        *size = n;
        return nullptr;
    }
    zip_discard(z);
    *reason = "it holds no .bin, .md, .gen or .smd file";
    return "No cartridge image in the archive.";
}

// Rewinds first, since gzdopen reads from the descriptor's current position.
const char* read_gzip(int fd, uint32_t largest, uint8_t** file, uint32_t* size, const char** reason) {
    if (lseek(fd, 0, SEEK_SET) != 0) {
        *reason = std::strerror(errno);
        return "Unable to open file.";
    }
    const int copy = dup(fd);   // gzclose closes what it is given
    gzFile g = copy >= 0 ? gzdopen(copy, "rb") : nullptr;
    if (g == nullptr) {
        if (copy >= 0) close(copy);
        *reason = "no memory for the decompressor";
        return "Out of memory!";
    }
    // One byte over largest is room enough to see that a stream is too long. With largest at 4 MB
    // the buffer starts at 1 MB and grows to 2 MB, then 4 MB, then 4 MB + 1; once those 4 MB + 1
    // bytes fill, the check at the top of the loop fails the read.
    uint32_t capacity = largest < (1u << 20) ? largest + 1 : 1u << 20, used = 0;
    auto* data = static_cast<uint8_t*>(std::malloc(capacity + kPadding));
    const char* failure = nullptr;
    while (data != nullptr) {
        if (used == capacity) {
            if (capacity > largest) {
                failure = "Image is too large.";
                *reason = "the image inside is larger than a cartridge can be";
                break;
            }
            const uint32_t grown = capacity > largest / 2 ? largest + 1 : capacity * 2;
            auto* bigger = static_cast<uint8_t*>(std::realloc(data, grown + kPadding));
            if (bigger == nullptr) {
                failure = "Out of memory!";
                *reason = "no memory for the image";
                break;
            }
            data = bigger;
            capacity = grown;
        }
        // gzread returns 0 at the end of the data and a negative count on damage.
        const int n = gzread(g, data + used, capacity - used);
        if (n < 0) {
            failure = "The archive is damaged.";
            *reason = "the compressed data is damaged";
            break;
        }
        if (n == 0) break;
        used += static_cast<uint32_t>(n);
    }
    // Only reached with a null buffer when the first malloc failed, because a failed realloc sets
    // failure itself.
    if (data == nullptr && failure == nullptr) {
        failure = "Out of memory!";
        *reason = "no memory for the image";
    }
    // A stream cut short reads as an early end; closing tells.
    const int closed = gzclose_r(g);
    if (failure == nullptr && closed != Z_OK) {
        failure = "The archive is damaged.";
        *reason = "the compressed data ends before its end mark";
    }
    if (failure == nullptr && used > largest) {
        failure = "Image is too large.";
        *reason = "the image inside is larger than a cartridge can be";
    }
    if (failure == nullptr && used == 0) {
        failure = "No cartridge image in the archive.";
        *reason = "it holds no data";
    }
    if (failure != nullptr) {
        std::free(data);
        return failure;
    }
    // malloc and realloc leave the padding unset, unlike the zip path's calloc.
    std::memset(data + used, 0, kPadding);
    *file = data;
    *size = used;
    return nullptr;
}
}  // namespace

// "PK\3\4" starts a zip's first local entry and "PK\5\6" an empty zip's end record; 1F 8B starts a
// gzip stream. The length checks keep the test inside the bytes given.
archive_kind archive_kind_of(const uint8_t* head, uint32_t length) {
    if (length >= 4 && head[0] == 'P' && head[1] == 'K' &&
        ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
        return ARCHIVE_ZIP;
    if (length >= 2 && head[0] == 0x1F && head[1] == 0x8B) return ARCHIVE_GZIP;
    return ARCHIVE_NONE;
}

// Clears the outputs first so that a caller sees a null file and zero size on every failure. Every
// kind but ARCHIVE_ZIP goes to the gzip reader.
const char* archive_read(int fd, archive_kind kind, uint32_t largest, uint8_t** file, uint32_t* size,
                         const char** reason) {
    *file = nullptr;
    *size = 0;
    *reason = "";
    if (kind == ARCHIVE_ZIP) return read_zip(fd, largest, file, size, reason);
    return read_gzip(fd, largest, file, size, reason);
}
