// Malformed cartridges: each image runs a fixed number of frames headless
// through velmora_main and must end cleanly: either every frame runs, or
// the run stops with the fatal message the program has for that fault.
// The sanitizer build turns any stray read or write into a failure.
#include "frontend/frontend.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// A 68000 image under construction: big-endian words and longs at offsets,
// and a code cursor for hand-assembled instructions.
struct image {
    std::vector<uint8_t> bytes;
    size_t at = 0x200;

    explicit image(size_t size = 0x400) : bytes(size, 0) {}
    void put_word(size_t a, uint16_t v) {
        if (bytes.size() < a + 2) bytes.resize(a + 2);
        bytes[a] = static_cast<uint8_t>(v >> 8);
        bytes[a + 1] = static_cast<uint8_t>(v);
    }
    void put_long(size_t a, uint32_t v) {
        put_word(a, static_cast<uint16_t>(v >> 16));
        put_word(a + 2, static_cast<uint16_t>(v));
    }
    // Stack, reset vector, and every other vector to `other`.
    image& vectors(uint32_t sp, uint32_t pc, uint32_t other) {
        put_long(0, sp);
        put_long(4, pc);
        for (size_t v = 2; v < 64; ++v) put_long(4 * v, other);
        return *this;
    }
    image& w(uint16_t v) { put_word(at, v); at += 2; return *this; }
    image& l(uint32_t v) { put_long(at, v); at += 4; return *this; }
    image& move_w(uint16_t v, uint32_t addr) { return w(0x33FC).w(v).l(addr); }   // move.w #v,(addr).l
    image& move_l(uint32_t v, uint32_t addr) { return w(0x23FC).l(v).l(addr); }   // move.l #v,(addr).l
    image& move_b(uint8_t v, uint32_t addr) { return w(0x13FC).w(v).l(addr); }    // move.b #v,(addr).l
    image& idle() { return w(0x60FE); }                                             // bra.s *
};

constexpr uint32_t kCtrl = 0xC00004, kData = 0xC00000;

// Display on (H40, mode 5), DMA allowed, sprite table at 0xF000.
image vdp_cart() {
    image im;
    im.vectors(0x00FFFE00, 0x200, 0x3F0);
    im.put_word(0x3F0, 0x4E73);   // rte
    im.move_w(0x8154, kCtrl).move_w(0x8C81, kCtrl).move_w(0x8578, kCtrl).move_w(0x8F02, kCtrl);
    return im;
}

// Three sprites (0, 1, 2) with the given links; link 0 would end the list.
image sprite_loop(uint8_t link0, uint8_t link1, uint8_t link2) {
    image im = vdp_cart();
    im.move_l(0x70000003, kCtrl);                   // VRAM write at 0xF000
    im.move_l(0x00800F00u | link0, kData).move_l(0x00000080, kData);
    im.move_l(0x00900F00u | link1, kData).move_l(0x00000090, kData);
    im.move_l(0x00A00F00u | link2, kData).move_l(0x000000A0, kData);
    return im.idle();
}

// VRAM DMA of 0xFFFF words from source (a 68000 address).
image dma_from(uint32_t source) {
    image im = vdp_cart();
    uint32_t s = source >> 1;
    im.move_w(0x93FF, kCtrl).move_w(0x94FF, kCtrl);
    im.move_w(static_cast<uint16_t>(0x9500 | (s & 0xFF)), kCtrl);
    im.move_w(static_cast<uint16_t>(0x9600 | (s >> 8 & 0xFF)), kCtrl);
    im.move_w(static_cast<uint16_t>(0x9700 | (s >> 16 & 0x7F)), kCtrl);
    im.move_l(0x40000080, kCtrl);
    return im.idle();
}

// The 68000 loads "jp target" into Z80 RAM and hands the Z80 its bus.
image z80_jump(uint16_t target) {
    image im;
    im.vectors(0x00FFFE00, 0x200, 0x3F0);
    im.put_word(0x3F0, 0x4E73);
    im.move_w(0x0100, 0xA11100).move_w(0x0100, 0xA11200);
    im.move_b(0xC3, 0xA00000).move_b(static_cast<uint8_t>(target), 0xA00001);
    im.move_b(static_cast<uint8_t>(target >> 8), 0xA00002);
    im.move_w(0x0000, 0xA11100);
    return im.idle();
}

// The Z80 points its bank window at 68000 address bank << 15, then reads and
// writes through it at offset (0x8000 + offset).
image z80_through_window(uint16_t bank, uint16_t offset) {
    std::vector<uint8_t> z = {0x21, 0x00, 0x60};                      // ld hl,6000h
    for (int i = 0; i < 9; ++i) z.insert(z.end(), {0x36, static_cast<uint8_t>(bank >> i & 1)});   // ld (hl),bit
    uint8_t lo = static_cast<uint8_t>(offset), hi = static_cast<uint8_t>(0x80 | offset >> 8);
    z.insert(z.end(), {0x3A, lo, hi, 0x32, lo, hi, 0x3C, 0x32, lo, hi, 0x18, 0xF6});   // ld a,(w); ld (w),a; inc a; ld (w),a; jr back
    image im;
    im.vectors(0x00FFFE00, 0x200, 0x3F0);
    im.put_word(0x3F0, 0x4E73);
    im.move_w(0x0100, 0xA11100).move_w(0x0100, 0xA11200);
    for (size_t i = 0; i < z.size(); ++i) im.move_b(z[i], 0xA00000 + static_cast<uint32_t>(i));
    im.move_w(0x0000, 0xA11100);
    return im.idle();
}

image code_at(uint32_t pc, std::vector<uint16_t> code, size_t size = 0x400, uint32_t sp = 0x00FFFE00) {
    image im(size);
    im.vectors(sp, pc, pc);
    im.at = pc;
    for (uint16_t c : code) im.w(c);
    return im;
}

// Starts in the image and jumps (JMP abs.l) to target; every other vector
// points there too. A reset vector outside the image is refused before it runs.
image jump_to(uint32_t target, uint32_t sp = 0x00FFFE00) {
    image im;
    im.vectors(sp, 0x200, target);
    im.w(0x4EF9).l(target);
    return im;
}

struct malformed_case {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
    const char* fatal;   // what the run's box must say when it stops, or null: all frames run
    int frames = 8;
};

std::vector<uint8_t> bytes_of(image im) { return im.bytes; }

const malformed_case kCases[] = {
    // Refused before running: nothing there, or no start address in the image.
    {"Empty", [] { return std::vector<uint8_t>{}; }, "not a Mega Drive cartridge image (the file is empty)"},
    {"OneByte", [] { return std::vector<uint8_t>{0x00}; }, "not a Mega Drive cartridge image (only 1 byte,"},
    {"OneLetter", [] { return std::vector<uint8_t>{0x4E}; }, "not a Mega Drive cartridge image (a text file)"},
    {"ResetVectorInWorkRam", [] { return bytes_of(image().vectors(0x00FFFE00, 0xFF0000, 0xFF0000)); },
     "not a Mega Drive cartridge image (its start address FF0000 lies outside its 1024 bytes)"},
    // Odd size: the last instruction's second byte lies past the image.
    {"OddSized", [] { auto b = bytes_of(code_at(0x200, {0x4E71}, 0x202)); b.push_back(0x60); return b; }, nullptr},
    {"FourMegabytesOfFF", [] { return std::vector<uint8_t>(0x400000, 0xFF); },
     "not a Mega Drive cartridge image (its start address FFFFFF is odd"},
    // Code in unmapped space (zeros, ORI.B) and in the I/O page (the version
    // register's 0xA0A0, line 1010 trapping back to itself) runs on.
    {"VectorsIntoDefaultRegion", [] { return bytes_of(jump_to(0x500000)); }, nullptr, 20},
    {"VectorsIntoIo", [] { return bytes_of(jump_to(0xA10000)); }, nullptr, 20},
    // Started in the image, then off to an odd address (and every exception there).
    {"VectorsAtOddAddresses",
     [] {
         image im = code_at(0x201, {0x4E71, 0x4E71, 0x60FA});
         im.put_long(4, 0x300);
         im.at = 0x300;
         im.w(0x4EF9).l(0x201);
         return bytes_of(im);
     },
     nullptr},
    {"VectorsAtLastBytesOfWorkRam",
     [] {
         image im;
         im.vectors(0x00000000, 0x200, 0xFFFFFF);
         im.w(0x4EF9).l(0xFFFFFE);
         return bytes_of(im);
     },
     nullptr},
    // TRAP #1 over and over with the stack starting at the last byte of work RAM.
    {"StackAtLastByteOfWorkRam", [] { return bytes_of(code_at(0x200, {0x4E41}, 0x400, 0x00FFFFFF)); }, nullptr},
    // Zeros (ORI.B) to the top of work RAM, then round to 0: the stack vector's
    // bytes trap (undefined, line 1111) into handlers that lead back to work RAM.
    {"CodeInZeroedWorkRam", [] { return bytes_of(jump_to(0xFF0000)); }, nullptr},
    {"CodeRunsOffTheEnd", [] { return bytes_of(code_at(0x3F8, {0x4E71, 0x4E71, 0x4E71, 0x4E71})); }, nullptr},
    // The box names the file; the sentence for players, then the technical line.
    {"UndefinedOpcode", [] { return bytes_of(code_at(0x200, {0x4E71, 0x4E7A})); },
     "UndefinedOpcode.bin: The cartridge stopped: invalid instruction at 00000202\n(Invalid instruction @ 00000202)"},
    {"SpriteSelfLink", [] { return bytes_of(sprite_loop(1, 1, 0)); }, nullptr},
    {"SpriteTwoEntryLoop", [] { return bytes_of(sprite_loop(1, 2, 1)); }, nullptr},
    {"SpriteLinkPastTable", [] { return bytes_of(sprite_loop(1, 0x7F, 0)); }, nullptr},
    {"DmaFromBeyondImage", [] { return bytes_of(dma_from(0x300000)); }, nullptr},
    {"DmaAcrossEndOfRomSpace", [] { return bytes_of(dma_from(0x3FFF00)); }, nullptr},
    {"DmaFromTopOfWorkRam", [] { return bytes_of(dma_from(0xFFFF00)); }, nullptr},
    {"Z80JumpsIntoUnmappedSpace", [] { return bytes_of(z80_jump(0x7000)); }, nullptr},
    {"Z80JumpsIntoVdpPage", [] { return bytes_of(z80_jump(0x7F00)); }, nullptr},
    {"Z80JumpsIntoBankWindow", [] { return bytes_of(z80_jump(0x8000)); }, nullptr},
    {"Z80JumpsToTopOfMemory", [] { return bytes_of(z80_jump(0xFFFF)); }, nullptr},
    // Through the bank window: the bus and reset lines, the Z80's own RAM,
    // the VDP ports and the top of work RAM.
    {"Z80WindowOnBusControl", [] { return bytes_of(z80_through_window(0x142, 0x1100)); }, nullptr},
    {"Z80WindowOnZ80Reset", [] { return bytes_of(z80_through_window(0x142, 0x1200)); }, nullptr},
    {"Z80WindowOnItsOwnRam", [] { return bytes_of(z80_through_window(0x140, 0x0010)); }, nullptr},
    {"Z80WindowOnVdpPorts", [] { return bytes_of(z80_through_window(0x180, 0x0004)); }, nullptr},
    {"Z80WindowOnTopOfWorkRam", [] { return bytes_of(z80_through_window(0x1FF, 0x7FFF)); }, nullptr},
};

class Malformed : public ::testing::TestWithParam<malformed_case> {};

TEST_P(Malformed, RunEndsCleanly) {
    const malformed_case& c = GetParam();
    std::string path = std::filesystem::temp_directory_path() /
                       ("velmora-malformed-" + std::to_string(getpid()) + "-" + c.name + ".bin");
    std::vector<uint8_t> bytes = c.build();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);

    run_options options;
    options.frame_limit = c.frames;
    testing::internal::CaptureStderr();
    int status = velmora_main(path.c_str(), options);
    std::string err = testing::internal::GetCapturedStderr();
    std::filesystem::remove(path);

    if (c.fatal == nullptr) {
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(velmora_frames_run(), static_cast<uint64_t>(c.frames));
        EXPECT_EQ(err.find("Velmora:"), std::string::npos) << err;
    } else {
        EXPECT_EQ(status, 1);
        EXPECT_NE(err.find(std::string("Velmora: ") + path), std::string::npos) << err;
        EXPECT_NE(err.find(c.fatal), std::string::npos) << err;
        EXPECT_LT(velmora_frames_run(), static_cast<uint64_t>(c.frames));
    }
}

INSTANTIATE_TEST_SUITE_P(Cartridges, Malformed, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<malformed_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
