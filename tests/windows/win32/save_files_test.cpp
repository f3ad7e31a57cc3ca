// Save files on Windows, through the same code as on Linux: the folder under
// %APPDATA%, names from paths with either separator, a write that replaces
// the old file in one step and leaves nothing beside it, backups that never
// replace a file, and reads that tell a missing file from a folder.
#include "frontend/save_files.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <windows.h>

namespace {
namespace fs = std::filesystem;

// Each test gets its own empty folder in the temp directory. The folder name carries the process
// id, so two runs of the suite at once never share one.
class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velmora_saves_" + std::to_string(GetCurrentProcessId()));
        // The folder is cleared before it is made, so files left by a run that stopped before
        // TearDown cannot show up as extra names in names().
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The leaf may hold backslashes, and fs::path treats them as separators on Windows, so
    // "deep\\er\\game.srm" lies two folders below dir.
    std::string path(const char* leaf) const { return (dir / leaf).string(); }
    // Reads in binary so no newline translation alters the bytes being compared; a file that
    // cannot be opened gives an empty string.
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Sorted, so comparing against an expected list does not depend on the order the directory
    // listing returns.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
};

// APPDATA is saved first and put back at the end. Setting it to an empty string with _putenv_s
// removes it, which is the unset case: data_folder then gives "", and make_folders on that ""
// fails with the message that names the variable.
TEST_F(SaveFiles, FolderComesFromAppdata) {
    const char* kept = std::getenv("APPDATA");
    const std::string before = kept ? kept : "";
    _putenv_s("APPDATA", "C:\\Users\\player\\AppData\\Roaming");
    EXPECT_EQ(data_folder("saves"), "C:\\Users\\player\\AppData\\Roaming\\velmora\\saves");
    _putenv_s("APPDATA", "");
    EXPECT_EQ(data_folder("saves"), "");
    std::string why;
    EXPECT_FALSE(make_folders("", &why));
    EXPECT_EQ(why, "no folder for saves (APPDATA is not set)");
    _putenv_s("APPDATA", before.c_str());
}

// Only the last extension is dropped, whichever separator comes before the name:
// "streets.of.rage.md" gives "streets.of.rage". An empty path gets the fixed fallback name.
TEST_F(SaveFiles, NamesComeFromEitherSeparator) {
    EXPECT_EQ(image_save_name("C:\\games\\sonic.bin"), "sonic");
    EXPECT_EQ(image_save_name("C:/games/streets.of.rage.md"), "streets.of.rage");
    EXPECT_EQ(image_save_name(""), "velmora-demo");
}

// Neither "deep" nor "er" exists before the first write, so write_file_atomic must create them.
// After two writes, game.srm is the only entry in the folder, so no temporary file is left beside
// it.
TEST_F(SaveFiles, WriteReplacesTheOldFileAndLeavesNothingBeside) {
    const std::string file = path("deep\\er\\game.srm");
    std::string why;
    ASSERT_TRUE(write_file_atomic(file, "old", 3, &why)) << why;
    ASSERT_TRUE(write_file_atomic(file, "newer", 5, &why)) << why;
    EXPECT_EQ(contents(file), "newer");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "deep" / "er")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"game.srm"});
}

// The first backup takes ".bak"; the second finds ".bak" taken and goes to ".bak1" rather than
// overwriting it. Each backup moves the file away, so the third call has nothing to keep, still
// succeeds and reports an empty name.
TEST_F(SaveFiles, BackupsNeverReplaceAFile) {
    const std::string file = path("game.srm");
    std::string why, kept;
    ASSERT_TRUE(write_file_atomic(file, "one", 3, &why)) << why;
    ASSERT_TRUE(keep_as_backup(file, &kept, &why)) << why;
    EXPECT_EQ(kept, file + ".bak");
    ASSERT_TRUE(write_file_atomic(file, "two", 3, &why)) << why;
    ASSERT_TRUE(keep_as_backup(file, &kept, &why)) << why;
    EXPECT_EQ(kept, file + ".bak1");
    EXPECT_EQ(contents(file + ".bak"), "one");
    EXPECT_EQ(contents(file + ".bak1"), "two");
    EXPECT_TRUE(keep_as_backup(file, &kept, &why)) << why;   // nothing left to keep
    EXPECT_EQ(kept, "");
    EXPECT_EQ(names(), (std::vector<std::string>{"game.srm.bak", "game.srm.bak1"}));
}

// A missing file and a file in a missing folder both count as missing; a folder counts as failed,
// with a reason. With a limit of 4 on a 10-byte file, size reports the whole 10 while bytes holds
// only "0123".
TEST_F(SaveFiles, ReadsTellMissingFilesFromFoldersAndKeepToTheLimit) {
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string why;
    EXPECT_EQ(read_file_limited(path("none.srm"), 100, &bytes, &size, &why), read_result::missing);
    EXPECT_EQ(read_file_limited(path("none\\deeper.srm"), 100, &bytes, &size, &why), read_result::missing);
    EXPECT_EQ(read_file_limited(dir.string(), 100, &bytes, &size, &why), read_result::failed);
    EXPECT_EQ(why, "it is a folder");
    ASSERT_TRUE(write_file_atomic(path("a.srm"), "0123456789", 10, &why)) << why;
    ASSERT_EQ(read_file_limited(path("a.srm"), 4, &bytes, &size, &why), read_result::ok);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123");
}

}  // namespace
