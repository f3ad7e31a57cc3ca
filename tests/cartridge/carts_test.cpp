// Our cartridges with board hardware, run as a user runs them through
// velmora-run: the bank mapper's 6 MB image, a 24C02 EEPROM known from the
// table, and battery RAM the header does not declare. The saves go to a
// folder of the test's own and must carry the data into the next run.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t word_at(const std::vector<uint8_t>& m, size_t at) { return uint32_t(m.at(at)) << 8 | m.at(at + 1); }
uint32_t long_at(const std::vector<uint8_t>& m, size_t at) { return word_at(m, at) << 16 | word_at(m, at + 2); }

class BoardCarts : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = std::string(VELMORA_BINARY_DIR) + "/test_out/board/" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs the cartridge for `frames` with its saves in dir/saves; returns work RAM.
    std::vector<uint8_t> run(const std::string& name, int frames, int boot) {
        const std::string dump = dir + "/boot" + std::to_string(boot);
        fs::create_directories(dump);
        const std::string cmd = std::string(VELMORA_BINARY_DIR) + "/velmora-run --frames " + std::to_string(frames) +
                                " --sram-dir " + dir + "/saves --dump " + dump + " " + VELMORA_BINARY_DIR +
                                "/carts/" + name + ".bin > " + dump + ".log 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return read_file(dump + "/wram.bin");
    }
};

// Every bank through every switchable slot: signature and code.
TEST_F(BoardCarts, BankPagesRunsEveryBankInEverySlot) {
    const std::vector<uint8_t> ram = run("bank_pages", 10, 1);
    ASSERT_EQ(ram.size(), 0x10000u);
    EXPECT_EQ(word_at(ram, 4), 0x600Du);   // finished
    EXPECT_EQ(word_at(ram, 0), 7u * 12 * 2);
    EXPECT_EQ(word_at(ram, 2), 0u);
    EXPECT_EQ(word_at(ram, 6), 0u);   // slot 0 is bank 0
    for (uint32_t slot = 1; slot < 8; ++slot) EXPECT_EQ(long_at(ram, 0x10 + 4 * slot), 0xFFFu) << slot;
}

// Two boots: the second finds what the first wrote, through the file.
TEST_F(BoardCarts, EepromKeepsItsPageAcrossRuns) {
    for (int boot = 1; boot <= 2; ++boot) {
        SCOPED_TRACE(boot);
        const std::vector<uint8_t> ram = run("eeprom_24c02", 10, boot);
        ASSERT_EQ(ram.size(), 0x10000u);
        EXPECT_EQ(word_at(ram, 0), uint32_t(boot));
        EXPECT_EQ(word_at(ram, 2), 0u);        // every byte acknowledged
        EXPECT_GE(word_at(ram, 4), 1u);        // polls
        EXPECT_LT(word_at(ram, 4), 1000u);
        EXPECT_EQ(word_at(ram, 6), 0x600Du);   // read back as written
        if (boot == 1) {
            EXPECT_EQ(long_at(ram, 8), 0xFFFFFFFFu);   // an erased EEPROM
        } else {
            EXPECT_EQ(long_at(ram, 8), 0x56454C4Du);
            EXPECT_EQ(word_at(ram, 12), 1u);
        }
        const std::vector<uint8_t> saved = read_file(dir + "/saves/eeprom_24c02.srm");
        ASSERT_EQ(saved.size(), 256u);
        EXPECT_EQ(long_at(saved, 0x30), 0x56454C4Du);
        EXPECT_EQ(word_at(saved, 0x34), uint32_t(boot));
        EXPECT_EQ(word_at(saved, 0x36), 0x5AA5u);
        EXPECT_EQ(saved[0x2F], 0xFF);
        EXPECT_EQ(saved[0x38], 0xFF);
    }
}

TEST_F(BoardCarts, UndeclaredRamFromTheTableIsKept) {
    for (int boot = 1; boot <= 2; ++boot) {
        SCOPED_TRACE(boot);
        const std::vector<uint8_t> ram = run("sram_table", 10, boot);
        ASSERT_EQ(ram.size(), 0x10000u);
        EXPECT_EQ(word_at(ram, 0), uint32_t(boot));
        EXPECT_EQ(word_at(ram, 2), uint32_t(boot));
        EXPECT_EQ(ram[4], 0xC3);
        const std::vector<uint8_t> saved = read_file(dir + "/saves/sram_table.srm");
        ASSERT_EQ(saved.size(), 0x2000u);
        EXPECT_EQ(long_at(saved, 0), 0x5441424Cu);   // "TABL"
        EXPECT_EQ(word_at(saved, 4), uint32_t(boot));
        EXPECT_EQ(saved[0x1FFF], 0xC3);
    }
}

}  // namespace
