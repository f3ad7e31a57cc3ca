// The GDB server's protocol against the machine running the smoke
// cartridge: packets framed and checked as GDB sends them, registers and
// memory, breakpoints, steps, watchpoints and Ctrl-C as the main loop sees
// them, and hostile input that must never crash or be answered out of frame.
#include "base/report.h"
#include "cartridge/cartridge.h"
#include "frontend/gdb_server.h"
#include "m68000/cpu68k.h"
#include "machine/machine.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The smoke cartridge's labels (carts/smoke/main.s, checked against its ELF
// by the gdb-multiarch test): start 0x200, loop 0x218, vint_handler 0x21C.
constexpr uint32_t kStart = 0x200, kLoop = 0x218, kVint = 0x21C;

std::string frame(const std::string& body) {
    unsigned sum = 0;
    for (unsigned char c : body) sum += c;
    char tail[4];
    std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
    return "$" + body + tail;
}

// Splits the server's output into acknowledgements and reply bodies; fails
// the test on a frame with a wrong checksum.
struct replies {
    std::string acks;
    std::vector<std::string> bodies;
};
replies parse_output(const std::string& out) {
    replies r;
    size_t i = 0;
    while (i < out.size()) {
        if (out[i] == '+' || out[i] == '-') {
            r.acks += out[i++];
            continue;
        }
        EXPECT_EQ(out[i], '$') << "at " << i << " of " << out;
        const size_t hash = out.find('#', i);
        if (hash == std::string::npos || hash + 3 > out.size()) {
            ADD_FAILURE() << "unterminated reply: " << out.substr(i);
            break;
        }
        std::string body;
        unsigned sum = 0;
        for (size_t k = i + 1; k < hash; ++k) {
            sum += static_cast<unsigned char>(out[k]);
            if (out[k] == '}') {
                ++k;
                sum += static_cast<unsigned char>(out[k]);
                body += static_cast<char>(out[k] ^ 0x20);
            } else {
                body += out[k];
            }
        }
        EXPECT_EQ(std::strtoul(out.substr(hash + 1, 2).c_str(), nullptr, 16), sum & 0xFF) << out.substr(i, hash + 3 - i);
        r.bodies.push_back(body);
        i = hash + 3;
    }
    return r;
}

class GdbServer : public ::testing::Test {
protected:
    void SetUp() override {
        static bool ready = machine_init_modules() && machine_sound_init();
        ASSERT_TRUE(ready);
        std::ifstream in(std::string(VELMORA_BINARY_DIR) + "/carts/smoke.bin", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(image.empty());
        load_cartridge();
        gdb_session_start();
    }
    void load_cartridge() {
        auto* bytes = static_cast<uint8_t*>(std::calloc(image.size() + 16, 1));
        std::memcpy(bytes, image.data(), image.size());
        ASSERT_EQ(machine_insert_cartridge(bytes, static_cast<uint32_t>(image.size())), nullptr);
    }
    std::vector<uint8_t> image;
    void TearDown() override { gdb_session_end(); }

    // Sends one packet; returns the reply's body (acknowledgement checked).
    std::string ask(const std::string& body) {
        gdb_output().clear();
        const std::string f = frame(body);
        gdb_receive(reinterpret_cast<const uint8_t*>(f.data()), f.size());
        const replies r = parse_output(gdb_output());
        EXPECT_EQ(r.acks, "+") << body;
        return r.bodies.empty() ? std::string("<none>") : r.bodies.back();
    }
    // Runs frames as the main loop does until the debugger holds the machine.
    bool run_until_stopped(int frames) {
        for (int i = 0; i < frames; ++i) {
            if (gdb_holds_machine()) return true;
            if (machine_run_frame().stopped) {
                gdb_output().clear();
                gdb_machine_stopped();
                stop = parse_output(gdb_output()).bodies.at(0);
                return true;
            }
        }
        return gdb_holds_machine();
    }
    uint32_t reg(int n) {
        char packet[8];
        std::snprintf(packet, sizeof packet, "p%x", n);
        return static_cast<uint32_t>(std::strtoul(ask(packet).c_str(), nullptr, 16));
    }
    std::string stop;
};

TEST_F(GdbServer, HoldsTheMachineUntilToldToGo) {
    EXPECT_TRUE(gdb_holds_machine());
    EXPECT_EQ(ask("?"), "T05");
    EXPECT_EQ(reg(17), kStart) << "the reset vector's address, no instruction run";
    const std::string supported = ask("qSupported:multiprocess+;swbreak+;hwbreak+");
    EXPECT_NE(supported.find("qXfer:features:read+"), std::string::npos);
    EXPECT_NE(supported.find("PacketSize=1000"), std::string::npos);
    const std::string xml = ask("qXfer:features:read:target.xml:0,fff");
    EXPECT_EQ(xml[0], 'l') << "all of it in one reply";
    EXPECT_NE(xml.find("org.gnu.gdb.m68k.core"), std::string::npos);
    EXPECT_EQ(ask("qXfer:features:read:target.xml:10,8").substr(0, 1), "m") << "a piece, more to come";
    EXPECT_EQ(ask("qXfer:features:read:other.xml:0,10"), "E00");
}

TEST_F(GdbServer, RegistersReadAndWritten) {
    const std::string all = ask("g");
    ASSERT_EQ(all.size(), 18u * 8);
    EXPECT_EQ(all.substr(16 * 8, 8), "00002700") << "ps after reset: supervisor, interrupts masked";
    EXPECT_EQ(all.substr(17 * 8, 8), "00000200");
    EXPECT_EQ(ask("P3=12345678"), "OK");
    EXPECT_EQ(cpu68k_regs_state.regs[3], 0x12345678u);
    EXPECT_EQ(ask("P9=00ff0010"), "OK");
    EXPECT_EQ(reg(9), 0xFF0010u) << "a1";
    std::string written = all;
    written.replace(0, 8, "cafef00d");
    EXPECT_EQ(ask("G" + written), "OK");
    EXPECT_EQ(cpu68k_regs_state.regs[0], 0xCAFEF00Du);
    // Leaving supervisor mode swaps the stack pointers.
    const uint32_t ssp = reg(15), usp = cpu68k_regs_state.sp_other;
    EXPECT_EQ(ask("P10=00000700"), "OK");
    EXPECT_EQ(reg(15), usp);
    EXPECT_EQ(cpu68k_regs_state.sp_other, ssp);
    struct bad_case {
        const char* packet;
        const char* reply;
    };
    for (const bad_case b : {bad_case{"p12", "E00"}, bad_case{"pzz", "E01"}, bad_case{"P3=123", "E01"},
                             bad_case{"P3=1234567x", "E01"}, bad_case{"G00", "E01"}, bad_case{"gx", "E01"}}) {
        SCOPED_TRACE(b.packet);
        EXPECT_EQ(ask(b.packet), b.reply);
    }
}

TEST_F(GdbServer, MemoryOfTheMapWithoutSideEffects) {
    EXPECT_EQ(ask("m0,8"), "00fffe0000000200") << "the vector table";
    EXPECT_EQ(ask("m218,4"), "528060fc") << "loop: addq.l #1,d0; bra.s loop";
    EXPECT_EQ(ask("Mff0010,4:a1b2c3d4"), "OK");
    EXPECT_EQ(ask("mff0010,4"), "a1b2c3d4");
    EXPECT_EQ(ask("mffff0012,2"), "c3d4") << "32-bit addresses wrap to the 68000's 24";
    EXPECT_EQ(ask("Ma00000,2:3e00"), "OK") << "Z80 RAM";
    EXPECT_EQ(ask("ma02000,2"), "3e00") << "mirrored every 8 KB";
    // The VDP's status read clears its pending flags on the bus; the
    // debugger's read leaves them.
    vdp_state.ctrl_pending = 1;
    vdp_state.collision = 1;
    EXPECT_EQ(ask("mc00004,4"), "00000000");
    EXPECT_EQ(vdp_state.ctrl_pending, 1);
    EXPECT_EQ(vdp_state.collision, 1);
    EXPECT_EQ(ask("Mc00000,2:1234"), "E0e") << "no plain memory there";
    EXPECT_EQ(ask("M100,2:4e71"), "OK") << "the image can be patched";
    EXPECT_EQ(ask("m100,2"), "4e71");
    EXPECT_EQ(ask("m0,100000").size(), 2u * 2040) << "clipped to the packet size";
    for (const char* bad : {"m", "m10", "m10,", "mzz,4", "M10,2:12", "M10,1:zz", "M10,2:123456", "m123456789,4"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ask(bad), "E01");
    }
}

TEST_F(GdbServer, BreakpointsStepsAndContinue) {
    EXPECT_EQ(ask("Z0," + std::string("21c") + ",2"), "OK");
    EXPECT_EQ(ask("c"), "<none>") << "no reply until the machine stops";
    EXPECT_FALSE(gdb_holds_machine());
    ASSERT_TRUE(run_until_stopped(5));
    EXPECT_EQ(stop, "T05");
    EXPECT_EQ(reg(17), kVint);
    const uint32_t d0 = reg(0);
    EXPECT_GT(d0, 0u) << "the loop ran before the interrupt";
    // One step: the instruction at the breakpoint runs, with the breakpoint left in.
    EXPECT_EQ(ask("s"), "<none>");
    ASSERT_TRUE(run_until_stopped(2));
    EXPECT_EQ(reg(17), kVint + 6);
    EXPECT_EQ(ask("mff0000,4"), "00000001") << "addq.l #1, WORK_RAM ran once";
    // Continue reaches the breakpoint once a frame (the vertical interrupt).
    const uint32_t frame_before = frame_timing.frame;
    EXPECT_EQ(ask("vCont;c"), "<none>");
    ASSERT_TRUE(run_until_stopped(3));
    EXPECT_EQ(reg(17), kVint);
    EXPECT_EQ(frame_timing.frame, frame_before + 1);
    // A hardware breakpoint on the loop stops before the interrupt does.
    EXPECT_EQ(ask("z0,21c,2"), "OK");
    EXPECT_EQ(ask("Z1,218,2"), "OK");
    EXPECT_EQ(ask("c"), "<none>");
    ASSERT_TRUE(run_until_stopped(2));
    EXPECT_EQ(reg(17), kLoop);
    EXPECT_EQ(ask("z1,218,2"), "OK");
    // Without breakpoints a continue runs whole frames.
    EXPECT_EQ(ask("c"), "<none>");
    EXPECT_FALSE(run_until_stopped(3));
}

TEST_F(GdbServer, WatchpointsOnWorkRam) {
    EXPECT_EQ(ask("Z2,ff0000,4"), "OK");
    EXPECT_EQ(ask("Z2,c00000,2"), "E22") << "only work RAM is watched";
    EXPECT_EQ(ask("Z3,ff0000,4"), "") << "read watchpoints are not offered";
    EXPECT_EQ(ask("c"), "<none>");
    ASSERT_TRUE(run_until_stopped(5));
    EXPECT_EQ(stop, "T05watch:00ff0000;");
    EXPECT_EQ(reg(17), kVint + 6) << "stopped after the writing instruction";
    EXPECT_EQ(ask("z2,ff0000,4"), "OK");
    EXPECT_EQ(ask("c"), "<none>");
    EXPECT_FALSE(run_until_stopped(3));
}

TEST_F(GdbServer, CtrlCStopsARunningMachine) {
    EXPECT_EQ(ask("c"), "<none>");
    machine_run_frame();
    gdb_output().clear();
    const uint8_t ctrl_c = 0x03;
    gdb_receive(&ctrl_c, 1);
    EXPECT_TRUE(gdb_holds_machine());
    EXPECT_EQ(parse_output(gdb_output()).bodies, std::vector<std::string>{"T02"});
}

TEST_F(GdbServer, FramingAcknowledgementsAndDetach) {
    // A bad checksum is refused and nothing runs; '-' asks for the last reply again.
    gdb_output().clear();
    const std::string bad = "$g#00";
    gdb_receive(reinterpret_cast<const uint8_t*>(bad.data()), bad.size());
    EXPECT_EQ(gdb_output(), "-");
    EXPECT_EQ(ask("mff0000,1"), "00");
    gdb_output().clear();
    gdb_receive(reinterpret_cast<const uint8_t*>("-"), 1);
    EXPECT_EQ(parse_output(gdb_output()).bodies, std::vector<std::string>{"00"});
    // An escaped byte in a packet: '}' and the byte XOR 0x20 ("}F" is 'f').
    EXPECT_EQ(ask("Mff0000,1:5a"), "OK");
    EXPECT_EQ(ask("m}Fff0000,1"), "5a");
    // An overlong packet is refused whole.
    gdb_output().clear();
    const std::string huge = frame("m" + std::string(kGdbPacketMax + 10, '0') + ",4");
    gdb_receive(reinterpret_cast<const uint8_t*>(huge.data()), huge.size());
    EXPECT_EQ(gdb_output(), "-");
    // Without acknowledgements.
    EXPECT_EQ(ask("QStartNoAckMode"), "OK");
    gdb_output().clear();
    const std::string q = frame("qAttached");
    gdb_receive(reinterpret_cast<const uint8_t*>(q.data()), q.size());
    EXPECT_EQ(parse_output(gdb_output()).acks, "");
    gdb_output().clear();
    const std::string d = frame("D");
    gdb_receive(reinterpret_cast<const uint8_t*>(d.data()), d.size());
    EXPECT_EQ(parse_output(gdb_output()).bodies, std::vector<std::string>{"OK"});
    EXPECT_TRUE(gdb_session_closing());
}

// Random bytes, and valid packets cut, spliced and bit-flipped, in small
// and large pieces: every reply is a well-formed frame, and the machine and
// the server keep working.
TEST_F(GdbServer, HostileStreamsNeverBreakIt) {
    std::mt19937 rng(1234);
    const std::vector<std::string> seeds = {"g", "G" + std::string(144, '1'), "m0,10", "Mff0000,2:abcd", "p11",
                                            "P0=01020304", "Z0,21c,2", "z0,21c,2", "Z2,ff0000,4", "s", "c",
                                            "qSupported:xmlRegisters=i386", "qXfer:features:read:target.xml:0,ffff",
                                            "vCont;s", "vCont?", "?", "H0", "qC"};
    for (int round = 0; round < 3000; ++round) {
        std::string chunk;
        switch (rng() % 4) {
        case 0:
            for (int n = rng() % 64; n > 0; --n) chunk += static_cast<char>(rng() & 0xFF);
            break;
        case 1: chunk = frame(seeds[rng() % seeds.size()]); break;
        case 2: {
            chunk = frame(seeds[rng() % seeds.size()]);
            for (int n = rng() % 4; n > 0; --n) chunk[rng() % chunk.size()] ^= static_cast<char>(1 << (rng() % 8));
            break;
        }
        default: chunk = frame(std::string(rng() % (2 * kGdbPacketMax), static_cast<char>('0' + rng() % 75))); break;
        }
        if (gdb_session_closing()) gdb_session_start();   // a D or k went through: a new connection
        gdb_output().clear();
        gdb_receive(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
        parse_output(gdb_output());
        if (HasFailure()) FAIL() << "round " << round;
        if (!gdb_holds_machine() && machine_run_frame().failed) {
            // Registers or code the stream wrote can stop the program, as
            // they would on the console; the server goes on regardless.
            fatal_error_clear();
            load_cartridge();
        }
    }
    gdb_session_start();
    cpu68k_regs_state.pc = kStart;
    EXPECT_EQ(ask("?"), "T05");
    EXPECT_EQ(ask("m218,2"), "5280");
}

}  // namespace
