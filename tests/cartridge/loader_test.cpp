// The image loader against the file forms it must accept and refuse.
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "frontend/cartridge_file.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Each test gets a scratch folder under the system temp directory, and TearDown unloads the image.
// Several loads within one test reuse the folder and replace the image, so a case inside a loop
// sees only its own load.
class LoaderTest : public ::testing::Test {
protected:
    fs::path dir;
    // A successful load resets the machine, so the modules must be up.
    static void SetUpTestSuite() { ASSERT_TRUE(machine_init_modules()); }
    void SetUp() override {
        // Keyed by the process id, so test processes running side by side do not share files;
        // TearDown removes the folder, and the next test in the same process creates it again.
        dir = fs::temp_directory_path() / ("velmora_loader_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        cartridge_unload();
        fs::remove_all(dir);
    }
    // Opening with "wb" truncates, so reusing a name replaces the earlier bytes; an empty vector
    // leaves a file of length zero.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path p = dir / name;
        std::FILE* f = std::fopen(p.string().c_str(), "wb");
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return p.string();
    }
    // A buffer of 0x11 bytes with 0xAA 0xBB 0x06 at offsets 8 to 10, the mark that makes the
    // loader treat the file as a 512-byte header followed by 16 KB blocks; size must be at least
    // 11.
    static std::vector<uint8_t> marked(size_t size) {
        std::vector<uint8_t> v(size, 0x11);
        v[8] = 0xAA; v[9] = 0xBB; v[10] = 0x06;
        return v;
    }
    // The loader must leave 16 zero bytes after the image, so cartridge_image holds at least
    // cartridge_size + 16 bytes; this is also checked after refused loads in
    // MarkedFilesMustBeWholeBlocks.
    void expect_padding() {
        ASSERT_NE(cartridge_image, nullptr);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(cartridge_image[cartridge_size + i], 0) << i;
    }
};

// A missing file, a folder and two device files all get the same message and leave no image, even
// though /dev/null and /dev/zero open without error.
TEST_F(LoaderTest, RefusesWhatCannotBeOpened) {
    std::string missing = (dir / "missing.bin").string();
    for (const std::string& path : {missing, dir.string(), std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_STREQ(cartridge_load(path.c_str()), "Unable to open file.");
        EXPECT_EQ(cartridge_image, nullptr);
        EXPECT_EQ(cartridge_size, 0u);
    }
}

TEST_F(LoaderTest, UnreadableFileCannotBeOpened) {
#ifdef _WIN32
    GTEST_SKIP() << "permissions do not stop reads on Windows";
#else
    // Root bypasses permission bits, so the perms::none set below would not stop the open.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file; this case runs only as a normal user";
#endif
    std::string path = write("locked.bin", {1, 2, 3});
    fs::permissions(path, fs::perms::none);
    EXPECT_STREQ(cartridge_load(path.c_str()), "Unable to open file.");
    EXPECT_EQ(cartridge_size, 0u);
}

// Files without the mark load byte for byte at their exact length, zero included; sizes 1, 3,
// 0x2283 and 131073 are neither even nor whole 16 KB blocks. The values i * 7 + 1 make a copy
// shifted by one byte mismatch.
TEST_F(LoaderTest, RawImagesOfAnyLengthLoadAsRead) {
    struct Case { size_t size; };
    for (size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{0x2283}, size_t{131073}}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        EXPECT_EQ(cartridge_load(write("raw.bin", bytes).c_str()), nullptr);
        ASSERT_EQ(cartridge_size, size);
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(cartridge_image[i], bytes[i]) << i;
        expect_padding();
    }
}

// A marked file must be 512 header bytes plus whole 16384-byte blocks: 528 and 512 + 16384 + 1 are
// refused, while 512 alone loads as an empty image. The table's last column shows that a refused
// load still sets cartridge_size to the file length.
TEST_F(LoaderTest, MarkedFilesMustBeWholeBlocks) {
    struct Case { size_t size; const char* result; uint32_t image_size; };
    const Case cases[] = {
        {11, "Image is corrupt.", 11},          // shorter than the header
        {528, "Image is corrupt.", 528},        // 512 + 16
        {512 + 16384 + 1, "Image is corrupt.", 512 + 16384 + 1},
        {512, nullptr, 0},                      // no blocks at all
        {512 + 2 * 16384, nullptr, 2 * 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const char* r = cartridge_load(write("marked.bin", marked(c.size)).c_str());
        if (c.result) EXPECT_STREQ(r, c.result); else EXPECT_EQ(r, nullptr);
        EXPECT_EQ(cartridge_size, c.image_size);
        expect_padding();
    }
}

// Within each 16384-byte block, the first 8192 bytes become the image's odd bytes and the last
// 8192 its even bytes. For example, image byte 0 comes from file offset 512 + 8192 = 8704 and
// image byte 1 from 512.
TEST_F(LoaderTest, DeinterleavesEveryBlock) {
    // Two blocks, each byte numbered by its file offset so any misplacement shows.
    std::vector<uint8_t> file(512 + 2 * 16384);
    // The shifted terms mix higher offset bits in, so bytes 256 or 16384 apart get different
    // values and a misplaced byte is caught.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i ^ (i >> 8) ^ (i >> 14));
    file[8] = 0xAA; file[9] = 0xBB; file[10] = 0x06;
    ASSERT_EQ(cartridge_load(write("smd.bin", file).c_str()), nullptr);
    ASSERT_EQ(cartridge_size, 2u * 16384);
    EXPECT_EQ(cartridge_image[0], file[8704]);
    EXPECT_EQ(cartridge_image[1], file[512]);
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t j = 0; j < 8192; ++j) {
            ASSERT_EQ(cartridge_image[16384 * k + 2 * j], file[512 + 16384 * k + 8192 + j]) << k << ' ' << j;
            ASSERT_EQ(cartridge_image[16384 * k + 2 * j + 1], file[512 + 16384 * k + j]) << k << ' ' << j;
        }
    expect_padding();
}

// This file has no AA BB mark, but once deinterleaved it holds "SEGA GEN" at image offset 0x100.
// It is still taken as interleaved, so the image is 16384 bytes rather than 16896.
TEST_F(LoaderTest, ConsoleNameInTheFirstBlockMarksAnInterleavedFile) {
    std::vector<uint8_t> file(512 + 16384, 0);
    const char* name = "SEGA GENESIS";   // S E G A ' ' G E N: the alternatives of the test
    for (int i = 0; i < 8; ++i) {
        uint32_t offset = 0x100 + i;     // image offset; even bytes sit in the second half
        // Example: offset 0x100 is even and goes to 512 + 8192 + 0x80; offset 0x101 is odd and
        // goes to 512 + 0x80.
        size_t at = 512 + (offset % 2 ? offset / 2 : 8192 + offset / 2);
        file[at] = static_cast<uint8_t>(name[i]);
    }
    ASSERT_EQ(cartridge_load(write("named.bin", file).c_str()), nullptr);
    EXPECT_EQ(cartridge_size, 16384u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cartridge_image) + 0x100, 8), "SEGA GEN");
}

// 1024 bytes with the mark are taken as interleaved. What follows the header is 512 bytes, not a
// whole block, so the file is refused instead of loading raw.
TEST_F(LoaderTest, RawFileThatLooksMarkedIsTakenAsInterleaved) {
    std::vector<uint8_t> raw(1024, 0x4E);
    raw[8] = 0xAA; raw[9] = 0xBB; raw[10] = 0x06;
    EXPECT_STREQ(cartridge_load(write("raw_marked.bin", raw).c_str()), "Image is corrupt.");
}
}  // namespace
