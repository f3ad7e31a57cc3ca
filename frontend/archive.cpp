// Images in zip and gzip archives (see archive.h). Sizes are checked before
// anything is allocated where the archive declares them, and as the data
// comes where it does not (gzip), so no archive can make us hold more than
// the loader accepts.
#include "frontend/archive.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zip.h>
#include <zlib.h>

namespace {
// Zeroed bytes kept after every image buffer, beyond its size, as archive.h promises. Both readers
// allocate the size plus this.
constexpr uint32_t kPadding = 16;

// Compares ASCII letters without case (names inside archives are bytes).
bool ends_with_folded(const char* tail, const char* ending) {
    // Only the name's characters are lowered, so each ending must be written in lower case. A
    // match needs both strings to end together, so "x.bi" against ".bin" fails.
    for (; *tail != '\0' && *ending != '\0'; ++tail, ++ending)
        if (std::tolower(static_cast<unsigned char>(*tail)) != *ending) return false;
    return *tail == *ending;
}

bool is_image_name(const char* name) {
    static const char* const kEndings[] = {".bin", ".md", ".gen", ".smd"};
    const size_t n = std::strlen(name);
    // An empty name, or one ending in '/' (a folder entry in zip), is never an image.
    if (n == 0 || name[n - 1] == '/') return false;
    for (const char* e : kEndings) {
        const size_t m = std::strlen(e);
        // n > m demands at least one character before the ending, so an entry named just ".md" is
        // skipped.
        if (n > m && ends_with_folded(name + n - m, e)) return true;
    }
    return false;
}

const char* read_zip(const uint8_t* archive, size_t length, uint32_t largest, uint8_t** file, uint32_t* size,
                     const char** reason) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 means the source will not free the buffer, so the caller keeps ownership of archive's
    // bytes.
    zip_source_t* source = zip_source_buffer_create(archive, length, 0, &error);
    zip_t* z = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (z == nullptr) {
        // When the open fails the source is still ours to free; once opened, z owns it and
        // zip_discard releases both.
        if (source != nullptr) zip_source_free(source);
        // Static so that *reason still points at readable text after return. The message is copied
        // before zip_error_fini releases what zip_error_strerror gave.
        static char text[160];
        std::snprintf(text, sizeof text, "not a readable zip archive (%s)", zip_error_strerror(&error));
        zip_error_fini(&error);
        *reason = text;
        return "The archive is damaged.";
    }
    zip_error_fini(&error);
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    // The first entry whose name passes is_image_name is the one read. Entries without a stat or a
    // name are passed over.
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
        // Checked before any allocation, so a declared size above largest never reaches calloc,
        // and the cast below cannot lose bits.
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
        zip_int64_t got = f != nullptr ? zip_fread(f, data, n) : -1;
        // Reading one byte more finds the end, where the checksum is checked.
        uint8_t extra;
        // Any nonzero answer fails. A positive count means the entry holds more than its declared
        // size, and -1 a read or checksum error.
        if (got == static_cast<zip_int64_t>(n) && f != nullptr && zip_fread(f, &extra, 1) != 0) got = -1;
        if (f != nullptr && zip_fclose(f) != 0) got = -1;
        zip_discard(z);
        // A short read, a failed open (got -1) and a failed close all end here, and the buffer is
        // freed before returning.
        if (got != static_cast<zip_int64_t>(n)) {
            std::free(data);
            *reason = "the image inside cannot be read back intact";
            return "The archive is damaged.";
        }
        *file = data;
        *size = n;
        return nullptr;
    }
    // Reached when no entry qualifies, an archive with no entries included.
    zip_discard(z);
    *reason = "it holds no .bin, .md, .gen or .smd file";
    return "No cartridge image in the archive.";
}

// One gzip member after another, as gzip itself reads them; bytes after the
// last member that do not start another are ignored.
const char* read_gzip(const uint8_t* archive, size_t length, uint32_t largest, uint8_t** file, uint32_t* size,
                      const char** reason) {
    z_stream z{};
    // 16 + MAX_WBITS makes zlib expect the gzip wrapper and check its trailer.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        *reason = "no memory for the decompressor";
        return "Out of memory!";
    }
    // When largest is below 1 MB, the buffer starts one byte larger than largest, so filling it
    // means the image is too large. Otherwise it starts at 1 MB and grows.
    uint32_t capacity = largest < (1u << 20) ? largest + 1 : 1u << 20, used = 0;
    auto* data = static_cast<uint8_t*>(std::malloc(capacity + kPadding));
    const char* failure = nullptr;
    size_t consumed = 0;
    while (data != nullptr && failure == nullptr) {
        if (used == capacity) {
            // Capacity only exceeds largest as largest + 1, so a full buffer of that size means
            // the stream held more than largest bytes.
            if (capacity > largest) {
                failure = "Image is too large.";
                *reason = "the image inside is larger than a cartridge can be";
                break;
            }
            // Doubling stops at largest + 1. For largest 256 MB the capacity goes 1, 2, ... 128,
            // 256 MB, then 256 MB + 1, and one more fill fails above.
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
        const size_t left = length - consumed;
        z.next_in = const_cast<Bytef*>(archive + consumed);
        // avail_in is a uInt, so input is fed at most 1 GB per call, and the loop resumes from
        // consumed.
        z.avail_in = left > 0x40000000 ? 0x40000000u : static_cast<uInt>(left);
        z.next_out = data + used;
        z.avail_out = capacity - used;
        const uInt in_before = z.avail_in, out_before = z.avail_out;
        // Z_OK, or Z_BUF_ERROR with avail_out 0, only means the output ran out. The loop then
        // grows the buffer and calls again.
        const int r = inflate(&z, Z_NO_FLUSH);
        consumed += in_before - z.avail_in;
        used += out_before - z.avail_out;
        if (r == Z_STREAM_END) {
            // Another member follows only where its magic does.
            if (length - consumed < 2 || archive[consumed] != 0x1F || archive[consumed + 1] != 0x8B) break;
            // next_out is set from used on every pass, so each member's bytes follow the previous
            // member's in the same buffer.
            inflateReset(&z);
        } else if (r == Z_DATA_ERROR || r == Z_NEED_DICT || r == Z_STREAM_ERROR) {
            failure = "The archive is damaged.";
            *reason = "the compressed data is damaged";
        } else if (r == Z_MEM_ERROR) {
            failure = "Out of memory!";
            *reason = "no memory for the decompressor";
        } else if (r == Z_BUF_ERROR && z.avail_out != 0) {
            // No input left and the member not finished.
            failure = "The archive is damaged.";
            *reason = "the compressed data ends before its end mark";
        }
    }
    // Runs on every way out of the loop, success or failure.
    inflateEnd(&z);
    // data is null here only when the first malloc failed.
    if (data == nullptr && failure == nullptr) {
        failure = "Out of memory!";
        *reason = "no memory for the image";
    }
    // used can exceed largest only when capacity was largest + 1 and the stream ended at that
    // point.
    if (failure == nullptr && used > largest) {
        failure = "Image is too large.";
        *reason = "the image inside is larger than a cartridge can be";
    }
    // A stream that decompresses to nothing counts as holding no image.
    if (failure == nullptr && used == 0) {
        failure = "No cartridge image in the archive.";
        *reason = "it holds no data";
    }
    if (failure != nullptr) {
        std::free(data);
        return failure;
    }
    // malloc and realloc leave the padding unset, so it is zeroed here. Since used <= capacity,
    // this stays inside capacity + kPadding.
    std::memset(data + used, 0, kPadding);
    *file = data;
    *size = used;
    return nullptr;
}
}  // namespace

archive_kind archive_kind_of(const uint8_t* head, uint32_t length) {
    // "PK\3\4" starts a local file header and "PK\5\6" the end record of an empty zip. length is
    // tested first so a short head is never overread.
    if (length >= 4 && head[0] == 'P' && head[1] == 'K' &&
        ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
        return ARCHIVE_ZIP;
    if (length >= 2 && head[0] == 0x1F && head[1] == 0x8B) return ARCHIVE_GZIP;
    return ARCHIVE_NONE;
}

// The outputs are reset first, so on any failure *file is null, *size is 0 and *reason is at least
// "".
const char* archive_read(const uint8_t* archive, size_t length, archive_kind kind, uint32_t largest, uint8_t** file,
                         uint32_t* size, const char** reason) {
    *file = nullptr;
    *size = 0;
    *reason = "";
    // Any kind other than ARCHIVE_ZIP, ARCHIVE_NONE included, is read as gzip.
    if (kind == ARCHIVE_ZIP) return read_zip(archive, length, largest, file, size, reason);
    return read_gzip(archive, length, largest, file, size, reason);
}
