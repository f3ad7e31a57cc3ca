// Key scripts: parsing, and their effect on pad 1 through the main window.
#include "machine/machine.h"
#include "frontend/input.h"
#include "frontend/keys.h"
#include "window_fixture.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <string>

namespace {

// Comment lines, blank lines and leading spaces are skipped, and events come out sorted by frame,
// so the two frame-3 lines lead and the two frame-10 lines follow; Alt is kept as a flag on the
// same key rather than as a key of its own.
TEST(KeyScript, ParsesEventsInFrameOrder) {
    key_script s;
    std::string error;
    ASSERT_TRUE(key_script_parse("# pad test\n"
                                 "\n"
                                 "10 enter down   # start\n"
                                 "  3 left down\n"
                                 "10 alt+enter up\n"
                                 "3 kp_minus up\n",
                                 &s, &error))
        << error;
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].frame, 3u);
    EXPECT_EQ(s.events[0].key, PK_LEFT);
    EXPECT_TRUE(s.events[0].down);
    EXPECT_EQ(s.events[1].key, PK_KP_MINUS);   // same frame: kept in written order
    EXPECT_FALSE(s.events[1].down);
    EXPECT_EQ(s.events[2].key, PK_RETURN);
    EXPECT_FALSE(s.events[2].alt);
    EXPECT_EQ(s.events[3].key, PK_RETURN);
    EXPECT_TRUE(s.events[3].alt);
    EXPECT_FALSE(s.events[3].down);
}

TEST(KeyScript, EveryKeyNameIsKnown) {
    const char* names[] = {"up", "down", "left", "right", "kp8", "kp2", "kp4", "kp6", "enter", "a",
                           "s", "d", "escape", "f1", "f2", "plus", "minus", "kp_plus", "kp_minus"};
    // Collecting the codes in a set shows that no two names share a key, since the set's size must
    // equal the number of names.
    std::set<int> keys;
    for (const char* n : names) {
        int k = key_by_name(n);
        EXPECT_NE(k, PK_NONE) << n;
        keys.insert(k);
    }
    EXPECT_EQ(keys.size(), std::size(names));
    // Names are matched by exact case, so only the lower-case spelling is known.
    EXPECT_EQ(key_by_name("Enter"), PK_NONE);
}

TEST(KeyScript, ErrorsNameTheLine) {
    struct bad {
        const char* text;
        const char* error;
    };
    const bad cases[] = {
        {"1 up down\n2 start down\n", "line 2: unknown key \"start\""},
        {"1 up pressed\n", "line 1: expected down or up, not \"pressed\""},
        {"x up down\n", "line 1: bad frame number \"x\""},
        {"-1 up down\n", "line 1: bad frame number \"-1\""},
        {"\n\n5 up\n", "line 3: expected FRAME KEY down|up"},
        {"5 up down now\n", "line 1: unexpected \"now\""},
        {"5 alt+ down\n", "line 1: unknown key \"\""},
    };
    for (const bad& b : cases) {
        key_script s;
        std::string error;
        EXPECT_FALSE(key_script_parse(b.text, &s, &error)) << b.text;
        EXPECT_EQ(error, b.error);
    }
}

using KeyScriptRun = WindowTest;

TEST_F(KeyScriptRun, EventsReachPadOneThroughTheWindow) {
    key_script s;
    std::string error;
    // key_script_apply posts every event whose frame has come and moves s.next past it; the key
    // state changes at once, while pad 1 changes only when pump handles the posted messages.
    ASSERT_TRUE(key_script_parse("0 left down\n0 kp4 down\n2 kp4 up\n3 a down\n3 enter down\n5 a up\n", &s, &error));
    key_script_apply(&s, 0);
    EXPECT_TRUE(plat_key_down(PK_LEFT));
    EXPECT_TRUE(plat_key_down(PK_KP4));
    EXPECT_EQ(pad_state[0].left, 0);   // posted, not yet handled
    pump();
    EXPECT_EQ(pad_state[0].left, 1);
    key_script_apply(&s, 1);
    // Frame 1 has no events, so next stays on the frame-2 release of kp4.
    EXPECT_EQ(s.next, 2u);
    key_script_apply(&s, 2);
    pump();
    EXPECT_EQ(pad_state[0].left, 0);   // both keys drive Left
    EXPECT_TRUE(plat_key_down(PK_LEFT));
    key_script_apply(&s, 3);
    pump();
    // Start and A are checked only after input_sample, which reads the controllers once a frame.
    input_sample();   // the controllers' side, once a frame, keeps the keys' side
    EXPECT_EQ(pad_state[0].a, 1);
    EXPECT_EQ(pad_state[0].start, 1);
    key_script_apply(&s, 9);   // a late call feeds everything due
    pump();
    EXPECT_EQ(pad_state[0].a, 0);
    // All six events have now been fed, so next equals the event count.
    EXPECT_EQ(s.next, s.events.size());
}

TEST_F(KeyScriptRun, AltEnterSwitchesWithoutTouchingStart) {
    key_script s;
    std::string error;
    ASSERT_TRUE(key_script_parse("1 alt+enter down\n2 alt+enter up\n4 alt+enter down\n5 alt+enter up\n", &s, &error));
    int w0 = 0, h0 = 0;
    plat_window_size(main_window, &w0, &h0);
    // Full screen is expected from frame 2 to frame 4: the switch shows when each Alt+Enter
    // release is handled at frames 2 and 5, not at the presses, and Start on pad 1 stays 0
    // throughout.
    for (uint64_t frame = 0; frame <= 5; ++frame) {
        key_script_apply(&s, frame);
        pump();
        EXPECT_EQ(full_screen, frame >= 2 && frame < 5 ? 1 : 0) << frame;
        EXPECT_EQ(pad_state[0].start, 0);
    }
    int w = 0, h = 0;
    plat_window_size(main_window, &w, &h);
    // Leaving full screen must give back the window size measured before the first switch.
    EXPECT_EQ(w, w0);
    EXPECT_EQ(h, h0);
}

// velmora-run refuses a script it cannot read before starting anything.
TEST(KeyScriptRunner, BadScriptsAreRefused) {
    std::string script = std::string(VELMORA_BINARY_DIR) + "/keys_script_test_bad.txt";
    std::ofstream(script) << "0 up down\n1 jump down\n";
    // The cartridge path does not exist, so any failure comes from the script, and stderr goes to
    // a file to be read back.
    std::string command = std::string(VELMORA_BINARY_DIR) + "/velmora-run --keys " + script +
                          " /nonexistent.bin 2>" + script + ".err";
    int status = std::system(command.c_str());
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream err(script + ".err");
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("line 2: unknown key \"jump\""), std::string::npos) << text;
    // Both the script and the captured error file are removed so that later runs start without
    // them.
    std::remove(script.c_str());
    std::remove((script + ".err").c_str());
}

}  // namespace
