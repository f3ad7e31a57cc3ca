// Zipped and gzipped images: good archives load the first image inside,
// empty ones, damaged ones and ones holding only text are refused with their
// message and reason, sizes are checked before anything large is held, and
// paths that are not regular files are refused before any read.
#include "frontend/archive.h"
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "frontend/cartridge_file.h"
#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef O_BINARY
// Defined as zero where the platform has no such flag, so or-ing it into open flags changes
// nothing there.
#define O_BINARY 0   // Windows opens files as text without it
#endif
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace {
namespace fs = std::filesystem;

// Machine modules come up once per suite because a successful load resets the machine. Each test
// gets a fresh folder under the build tree, named after the test. The folder is cleared at the
// next SetUp, not at TearDown, so the archives stay for inspection.
class ArchiveTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(machine_init_modules()); }
    void SetUp() override {
        dir_ = fs::path(VELMORA_BINARY_DIR) / "test_out" / "archive" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { cartridge_unload(); }

    // A zip holding the named entries, stored or deflated.
    std::string zip_of(const char* name, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                       bool deflate = true) {
        // Entries are added in the order given. With deflate false they are stored uncompressed,
        // which the damage test relies on to find the image data at a known file offset.
        const std::string path = (dir_ / name).string();
        int err = 0;
        // ZIP_TRUNCATE makes each call start a new archive, even if the name was used before.
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_NE(z, nullptr);
        for (const auto& [entry, bytes] : entries) {
            // A freep of 0 leaves the buffer with the caller, and libzip reads it only when
            // zip_close writes the archive, so the vectors must outlive that call.
            zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
            const zip_int64_t index = zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE);
            EXPECT_GE(index, 0);
            zip_set_file_compression(z, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        // Nothing is written to the path until zip_close, so the returned file exists only once it
        // succeeds.
        EXPECT_EQ(zip_close(z), 0);
        return path;
    }
    std::string gz_of(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        gzFile g = gzopen(path.c_str(), "wb");
        EXPECT_NE(g, nullptr);
        // With no bytes, gzwrite is skipped and gzclose still writes a valid gzip stream holding
        // no data, which the empty.gz case needs.
        if (!bytes.empty()) {
            EXPECT_EQ(gzwrite(g, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
        }
        gzclose(g);
        return path;
    }
    // read and write let a test copy an archive into memory, damage or cut it, and write it back
    // under a new name.
    static std::vector<uint8_t> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::string write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    fs::path dir_;
};

// A pattern that depends on the seed, so different images can be told apart. The i >> 9 term adds
// one every 512 bytes, so stretches 512 bytes apart differ even though i * 31 repeats every 256.
std::vector<uint8_t> image_bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 9));
    return v;
}

// Checks the size, the content, and the 16 zero bytes the loader leaves past the image's end.
void expect_image(const std::vector<uint8_t>& expected) {
    ASSERT_EQ(cartridge_size, expected.size());
    EXPECT_EQ(std::memcmp(cartridge_image, expected.data(), expected.size()), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cartridge_image[expected.size() + i], 0);
}

// The cases cover a deflated zip, a stored zip, a gzip whatever its name, and a zip where a text
// entry and a folder come first. In that last one GAME.GEN, with its upper-case extension, is
// chosen over the later b.bin. The reason is empty after a successful load.
TEST_F(ArchiveTest, GoodArchivesLoadTheFirstImageInside) {
    const auto game = image_bytes(0x20000, 1), other = image_bytes(0x800, 2);
    const std::vector<uint8_t> text = {'r', 'e', 'a', 'd', ' ', 'm', 'e'};
    struct good {
        std::string path;
        const std::vector<uint8_t>* expected;
    };
    const good cases[] = {
        {zip_of("one.zip", {{"Game (USA).md", game}}), &game},
        {zip_of("stored.zip", {{"game.bin", game}}, false), &game},
        {zip_of("text_first.zip", {{"readme.txt", text}, {"dir/", {}}, {"GAME.GEN", game}, {"b.bin", other}}), &game},
        {gz_of("game.bin.gz", game), &game},
        {gz_of("named_anything", other), &other},
    };
    for (const good& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(cartridge_load(c.path.c_str()), nullptr) << cartridge_load_reason();
        expect_image(*c.expected);
        EXPECT_STREQ(cartridge_load_reason(), "");
    }
}

// An interleaved image inside a zip is deinterleaved like a plain file: image byte 0 comes from
// block offset 8192, and byte 1 from offset 0.
TEST_F(ArchiveTest, AnInterleavedImageInsideIsDeinterleaved) {
    std::vector<uint8_t> smd(512 + 16384, 0);
    smd[8] = 0xAA;
    smd[9] = 0xBB;
    smd[10] = 0x06;
    smd[512] = 0x11;          // the block's first odd byte: image byte 1
    smd[512 + 8192] = 0x22;   // its first even byte: image byte 0
    ASSERT_EQ(cartridge_load(zip_of("smd.zip", {{"game.smd", smd}}).c_str()), nullptr);
    ASSERT_EQ(cartridge_size, 16384u);
    EXPECT_EQ(cartridge_image[0], 0x22);
    EXPECT_EQ(cartridge_image[1], 0x11);
}

TEST_F(ArchiveTest, BadArchivesAreRefusedWithTheirMessage) {
    const auto game = image_bytes(0x10000, 3);
    // A zip whose image's bytes are damaged after it was written: the checksum finds it.
    std::vector<uint8_t> damaged = read(zip_of("to_damage.zip", {{"game.bin", game}}, false));
    // The 30 bytes of fixed local header plus the 8 of the name "game.bin" put this flip at image
    // byte 0x1000 of the stored data. There the CRC-32 check catches it, not the zip structure.
    damaged[30 + 8 + 0x1000] ^= 0xFF;   // inside the stored data, past the local header and name
    std::vector<uint8_t> cut = read(zip_of("to_cut.zip", {{"game.bin", game}}));
    // Halving the file drops the central directory at the end of a zip, so the file is not
    // readable as a zip at all.
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> gz_cut = read(gz_of("to_cut.gz", game));
    // A gzip stream ends with 8 bytes of CRC-32 and length, so dropping 12 bytes also cuts into
    // the compressed data.
    gz_cut.resize(gz_cut.size() - 12);
    std::vector<uint8_t> gz_bad = read(gz_of("to_damage.gz", game));
    // Bytes 20 to 39 lie past the gzip header, inside the deflate data.
    for (size_t i = 20; i < 40; ++i) gz_bad[i] ^= 0x5A;
    // 22 bytes starting PK 5 6 form an end-of-central-directory record with no entries: a
    // well-formed zip with nothing inside.
    std::vector<uint8_t> empty_zip = {'P', 'K', 5, 6};
    empty_zip.resize(22, 0);
    struct bad {
        std::string path;
        const char* message;
        const char* reason;
    };
    // Reasons are matched as substrings. The folder entry "game.bin/" in text.zip does not count
    // as an image despite its extension.
    const bad cases[] = {
        {write("empty.zip", empty_zip), "No cartridge image in the archive.", "it holds no .bin, .md, .gen or .smd file"},
        {zip_of("text.zip", {{"notes.txt", {'h', 'i'}}, {"game.bin/", {}}}), "No cartridge image in the archive.",
         "it holds no .bin, .md, .gen or .smd file"},
        {write("damaged.zip", damaged), "The archive is damaged.", "the image inside cannot be read back intact"},
        {write("cut.zip", cut), "The archive is damaged.", "not a readable zip archive"},
        {write("cut.gz", gz_cut), "The archive is damaged.", "the compressed data"},
        {write("damaged.gz", gz_bad), "The archive is damaged.", "the compressed data"},
        {gz_of("empty.gz", {}), "No cartridge image in the archive.", "it holds no data"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(cartridge_load(c.path.c_str()), c.message);
        EXPECT_NE(std::string(cartridge_load_reason()).find(c.reason), std::string::npos)
            << cartridge_load_reason();
        // A refused archive leaves no image, unlike a refused marked file, which keeps the file's
        // length.
        EXPECT_EQ(cartridge_size, 0u);
    }
}

// The loader's limit, made small: an image inside larger than it is refused,
// for zip before anything is read, for gzip as soon as the data passes it.
TEST_F(ArchiveTest, AnImageLargerThanTheLoaderTakesIsRefused) {
    // A limit of 4999 refuses the 5000-byte image and a limit of 5000 accepts it, so an image
    // exactly the limit's size passes.
    const auto game = image_bytes(5000, 4);
    struct large {
        std::string path;
        archive_kind kind;
        uint32_t largest;
        const char* message;
    };
    const large cases[] = {
        {zip_of("big.zip", {{"game.bin", game}}), ARCHIVE_ZIP, 4999, "Image is too large."},
        {zip_of("fits.zip", {{"game.bin", game}}), ARCHIVE_ZIP, 5000, nullptr},
        {gz_of("big.gz", game), ARCHIVE_GZIP, 4999, "Image is too large."},
        {gz_of("fits.gz", game), ARCHIVE_GZIP, 5000, nullptr},
    };
    for (const large& c : cases) {
        SCOPED_TRACE(c.path);
        std::ifstream in(c.path, std::ios::binary);
        const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(archive.empty());
        uint8_t* file = nullptr;
        uint32_t size = 0;
        const char* reason = "";
        // archive_read works on the archive bytes in memory with the kind given by the caller. On
        // success it hands back a buffer that is released with std::free below; on failure file
        // stays null, and freeing null does nothing.
        const char* failure = archive_read(archive.data(), archive.size(), c.kind, c.largest, &file, &size, &reason);
        if (c.message == nullptr) {
            ASSERT_EQ(failure, nullptr) << reason;
            EXPECT_EQ(size, 5000u);
            EXPECT_EQ(std::memcmp(file, game.data(), 5000), 0);
        } else {
            EXPECT_STREQ(failure, c.message);
            EXPECT_EQ(file, nullptr);
        }
        std::free(file);
    }
}

TEST_F(ArchiveTest, PathsThatAreNotRegularFilesAreRefusedBeforeAnyRead) {
#ifdef _WIN32
    GTEST_SKIP() << "no FIFOs or device files on Windows";
#else
    // The names carry an image or an archive extension, which does not get them past the check on
    // the file type.
    const std::string fifo = (dir_ / "game.bin").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directories(dir_ / "folder.zip");
    struct odd {
        std::string path;
        const char* reason;
    };
    const odd cases[] = {
        {fifo, "is a pipe (FIFO), not a file"},   // no writer: a read would wait for ever
        {(dir_ / "folder.zip").string(), "is a folder, not a file"},
        {"/dev/zero", "is a device, not a file"},
    };
    for (const odd& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(cartridge_load(c.path.c_str()), "Unable to open file.");
        EXPECT_STREQ(cartridge_load_reason(), c.reason);
    }
#endif
}

// PK 3 4 (a local header) and PK 5 6 (an empty archive) count as zip, and 1F 8B as gzip. PK 7 8
// and other starts do not. Too few bytes give ARCHIVE_NONE: three bytes of a zip header, or a
// single gzip byte.
TEST(ArchiveKind, MagicNumbers) {
    const uint8_t zip[] = {'P', 'K', 3, 4}, empty[] = {'P', 'K', 5, 6}, gz[] = {0x1F, 0x8B, 8, 0},
                  rom[] = {0x00, 0xFF, 0xFE, 0x00}, spanned[] = {'P', 'K', 7, 8};
    EXPECT_EQ(archive_kind_of(zip, 4), ARCHIVE_ZIP);
    EXPECT_EQ(archive_kind_of(empty, 4), ARCHIVE_ZIP);
    EXPECT_EQ(archive_kind_of(gz, 4), ARCHIVE_GZIP);
    EXPECT_EQ(archive_kind_of(rom, 4), ARCHIVE_NONE);
    EXPECT_EQ(archive_kind_of(spanned, 4), ARCHIVE_NONE);
    EXPECT_EQ(archive_kind_of(zip, 3), ARCHIVE_NONE);
    EXPECT_EQ(archive_kind_of(gz, 1), ARCHIVE_NONE);
}

}  // namespace
