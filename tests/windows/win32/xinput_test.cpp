// Controllers on the Win32 backend: an XInput pad's state as the front end's
// buttons (SDL's mapping of the same pad, thresholds included); controllers
// plugged in and out while the queue is read, through a stand-in for
// XInputGetState; and the real library under Wine (or Windows), or none.
#include "platform/gamepad.h"
#include "platform/platform.h"
#include "platform/win32/xinput_win32.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr uint32_t bit(int b) { return 1u << b; }

// Only the buttons, the left stick and the triggers are set; the right stick stays at zero.
XINPUT_GAMEPAD pad(WORD buttons, SHORT lx = 0, SHORT ly = 0, BYTE lt = 0, BYTE rt = 0) {
    XINPUT_GAMEPAD p{};
    p.wButtons = buttons;
    p.sThumbLX = lx;
    p.sThumbLY = ly;
    p.bLeftTrigger = lt;
    p.bRightTrigger = rt;
    return p;
}

// Stick thresholds as traced in the cases: horizontal trips at -16384 and 16384. Vertical is
// flipped to -1 - y first, so y = 16383 becomes -16384 and trips up, while 16382 becomes -16383
// and does not. Likewise, y = -16385 becomes 16384 and trips down. Triggers trip at 128. A stick
// and d-pad pointing the same way give a single bit.
TEST(XInputMapping, ButtonsSticksAndTriggersAsSdlMapsThem) {
    struct mapping_case {
        const char* what;
        XINPUT_GAMEPAD state;
        uint32_t expected;
    };
    const mapping_case cases[] = {
        {"nothing", pad(0), 0},
        {"a", pad(XINPUT_GAMEPAD_A), bit(PB_A)},
        {"b", pad(XINPUT_GAMEPAD_B), bit(PB_B)},
        {"x", pad(XINPUT_GAMEPAD_X), bit(PB_X)},
        {"y", pad(XINPUT_GAMEPAD_Y), bit(PB_Y)},
        {"back", pad(XINPUT_GAMEPAD_BACK), bit(PB_BACK)},
        {"guide (the extended read's bit)", pad(0x0400), bit(PB_GUIDE)},
        {"start", pad(XINPUT_GAMEPAD_START), bit(PB_START)},
        {"left stick click", pad(XINPUT_GAMEPAD_LEFT_THUMB), bit(PB_LEFT_STICK)},
        {"right stick click", pad(XINPUT_GAMEPAD_RIGHT_THUMB), bit(PB_RIGHT_STICK)},
        {"left shoulder", pad(XINPUT_GAMEPAD_LEFT_SHOULDER), bit(PB_LEFT_SHOULDER)},
        {"right shoulder", pad(XINPUT_GAMEPAD_RIGHT_SHOULDER), bit(PB_RIGHT_SHOULDER)},
        {"d-pad up", pad(XINPUT_GAMEPAD_DPAD_UP), bit(PB_DPAD_UP)},
        {"d-pad down", pad(XINPUT_GAMEPAD_DPAD_DOWN), bit(PB_DPAD_DOWN)},
        {"d-pad left", pad(XINPUT_GAMEPAD_DPAD_LEFT), bit(PB_DPAD_LEFT)},
        {"d-pad right", pad(XINPUT_GAMEPAD_DPAD_RIGHT), bit(PB_DPAD_RIGHT)},
        {"a, start and d-pad right together", pad(XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_DPAD_RIGHT),
         bit(PB_A) | bit(PB_START) | bit(PB_DPAD_RIGHT)},
        {"unassigned bits", pad(0x0800), 0},
        // Half-way on the stick: 16384 either side; its vertical axis is
        // upside down in SDL's terms (up is -1 - y there).
        {"stick left, just short", pad(0, -16383), 0},
        {"stick left, half-way", pad(0, -16384), bit(PB_DPAD_LEFT)},
        {"stick right, just short", pad(0, 16383), 0},
        {"stick right, half-way", pad(0, 16384), bit(PB_DPAD_RIGHT)},
        {"stick up, just short", pad(0, 0, 16382), 0},
        {"stick up, half-way", pad(0, 0, 16383), bit(PB_DPAD_UP)},
        {"stick down, just short", pad(0, 0, -16384), 0},
        {"stick down, half-way", pad(0, 0, -16385), bit(PB_DPAD_DOWN)},
        {"stick to the corner", pad(0, -32768, 32767), bit(PB_DPAD_LEFT) | bit(PB_DPAD_UP)},
        {"stick and d-pad the same way", pad(XINPUT_GAMEPAD_DPAD_DOWN, 0, -32768), bit(PB_DPAD_DOWN)},
        {"left trigger, just short", pad(0, 0, 0, 127), 0},
        {"left trigger, half-way", pad(0, 0, 0, 128), bit(PB_LEFT_TRIGGER)},
        {"right trigger, just short", pad(0, 0, 0, 0, 127), 0},
        {"right trigger, all the way", pad(0, 0, 0, 0, 255), bit(PB_RIGHT_TRIGGER)},
    };
    // Each failing case is labelled with its own description, so one bad row does not hide the
    // others.
    for (const mapping_case& c : cases) EXPECT_EQ(xinput_pad_buttons(c.state), c.expected) << c.what;
}

// ---- hot-plugging, through a stand-in for the library ----

struct fake_user {
    bool connected = false;
    XINPUT_GAMEPAD state{};
    // Counts every call for this user, connected or not.
    int reads = 0;
};
// One entry per XInput user index, shared by the fake source and the tests, and reset in SetUp.
fake_user users[XUSER_MAX_COUNT];

// An index out of range is refused. Each read is counted before the connection check. A
// disconnected user leaves out untouched. The packet number is the read count, so it changes on
// every successful read: the third read reports 3.
DWORD WINAPI fake_get_state(DWORD user, XINPUT_STATE* out) {
    if (user >= XUSER_MAX_COUNT) return ERROR_BAD_ARGUMENTS;
    users[user].reads += 1;
    if (!users[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    out->dwPacketNumber = static_cast<DWORD>(users[user].reads);
    out->Gamepad = users[user].state;
    return ERROR_SUCCESS;
}

struct plug_message {
    bool added;
    int slot;
};
std::vector<plug_message> plugs;

long plug_proc(plat_window* w, int msg, uintptr_t wparam, intptr_t lparam) {
    // Records every PM_GAMEPAD: wparam nonzero means added, lparam is the slot.
    if (msg == PM_GAMEPAD) plugs.push_back(plug_message{wparam != 0, static_cast<int>(lparam)});
    // PM_CLOSE gets 0 here instead of going to the default handler; every other message goes to
    // plat_default_window_proc.
    return msg == PM_CLOSE ? 0 : plat_default_window_proc(w, msg, wparam, lparam);
}

class XInputPlug : public ::testing::Test {
protected:
    void SetUp() override {
        for (fake_user& u : users) u = fake_user{};
        plugs.clear();
        // The fake source is installed before plat_init.
        xinput_test_source(fake_get_state);
        ASSERT_EQ(plat_init(), 0);
        window = plat_window_create("Velmora", 320, 224, false, plug_proc);
        ASSERT_NE(window, nullptr) << "no window (is there a display?)";
        // Drains whatever the new window queued, so the tests start from an empty queue.
        pump();
    }
    void TearDown() override {
        plat_window_destroy(window);
        // Delivers the messages from the window's destruction before the platform shuts down; the
        // fake source is removed last.
        pump();
        plat_shutdown();
        xinput_test_source(nullptr);
    }
    void pump() {
        plat_msg m;
        while (plat_peek_message(&m))
            if (m.type != PM_QUIT) plat_dispatch_message(&m);
    }
    // Reads the queue until count plug messages have come (empty user
    // indices are asked about once a second); false after a generous wait.
    bool pump_until_plugs(size_t count) {
        // At most 3000 rounds with 5 ms sleeps, so roughly fifteen seconds plus pumping time
        // before giving up.
        for (int i = 0; i < 3000 && plugs.size() < count; ++i) {
            pump();
            if (plugs.size() < count) Sleep(5);
        }
        return plugs.size() >= count;
    }
    plat_window* window = nullptr;
};

// User index 2 lands in slot 0, the first free slot, and its name counts users from 1, so index 2
// is "controller 3". Index 0 then takes slot 1, because slots go by order of arrival, not by user
// index.
TEST_F(XInputPlug, ControllersTakeTheFirstFreeSlotAndAreToldToTheWindow) {
    EXPECT_TRUE(plugs.empty());
    for (int n = 0; n < kGamepadSlots; ++n) EXPECT_FALSE(plat_gamepad_present(n)) << n;

    users[2].connected = true;
    users[2].state = pad(XINPUT_GAMEPAD_A);
    ASSERT_TRUE(pump_until_plugs(1)) << "a controller plugged in was not found";
    EXPECT_TRUE(plugs[0].added);
    EXPECT_EQ(plugs[0].slot, 0);
    ASSERT_TRUE(plat_gamepad_present(0));
    EXPECT_STREQ(plat_gamepad_name(0), "XInput controller 3");
    EXPECT_EQ(plat_gamepad_buttons(0), bit(PB_A));

    users[0].connected = true;
    ASSERT_TRUE(pump_until_plugs(2));
    EXPECT_TRUE(plugs[1].added);
    EXPECT_EQ(plugs[1].slot, 1);
    EXPECT_STREQ(plat_gamepad_name(1), "XInput controller 1");

    // Unplugged: its slot is free, the other keeps its own.
    users[2].connected = false;
    // Unplugging index 2 clears slot 0's buttons and name, while slot 1 keeps its controller.
    ASSERT_TRUE(pump_until_plugs(3));
    EXPECT_FALSE(plugs[2].added);
    EXPECT_EQ(plugs[2].slot, 0);
    EXPECT_FALSE(plat_gamepad_present(0));
    EXPECT_EQ(plat_gamepad_buttons(0), 0u);
    EXPECT_STREQ(plat_gamepad_name(0), "");
    EXPECT_TRUE(plat_gamepad_present(1));

    // The next one plugged in takes the freed slot.
    users[3].connected = true;
    // Index 3 takes slot 0, the lowest free slot, even though slot 2 is also free.
    ASSERT_TRUE(pump_until_plugs(4));
    EXPECT_TRUE(plugs[3].added);
    EXPECT_EQ(plugs[3].slot, 0);
    EXPECT_STREQ(plat_gamepad_name(0), "XInput controller 4");
}

TEST_F(XInputPlug, APressBetweenTwoReadsCountsOnce) {
    users[1].connected = true;
    ASSERT_TRUE(pump_until_plugs(1));
    ASSERT_TRUE(plat_gamepad_present(0));
    EXPECT_EQ(plat_gamepad_buttons(0), 0u);

    // The right trigger at 200 is past the 128 threshold.
    users[1].state = pad(XINPUT_GAMEPAD_B, 0, 0, 0, 200);   // pressed while the queue is read...
    pump();
    users[1].state = pad(0);                                 // ...and let go before the frame reads it
    pump();
    // The press seen at the first pump is still reported after the release, but only by one read;
    // the next read gives 0.
    EXPECT_EQ(plat_gamepad_buttons(0), bit(PB_B) | bit(PB_RIGHT_TRIGGER));
    EXPECT_EQ(plat_gamepad_buttons(0), 0u);

    users[1].state = pad(XINPUT_GAMEPAD_START, 0, 30000);   // held: there at every read
    // No pump since the state changed, yet the read already sees start and the stick at 30000 (up,
    // past 16383).
    EXPECT_EQ(plat_gamepad_buttons(0), bit(PB_START) | bit(PB_DPAD_UP));
    pump();
    EXPECT_EQ(plat_gamepad_buttons(0), bit(PB_START) | bit(PB_DPAD_UP));
}

// ---- the real library ----

TEST(XInputLibrary, LoadsWhereThereIsOneAndStartsWithoutOne) {
    ASSERT_EQ(plat_init(), 0);
    const std::string loaded = xinput_library();
    // The test's own check for any of the three library names must agree with whether the backend
    // loaded one; FreeLibrary drops the reference this test took.
    HMODULE any = LoadLibraryA("xinput1_4.dll");
    if (any == nullptr) any = LoadLibraryA("xinput1_3.dll");
    if (any == nullptr) any = LoadLibraryA("xinput9_1_0.dll");
    EXPECT_EQ(!loaded.empty(), any != nullptr) << "loaded: '" << loaded << "'";
    if (any != nullptr) FreeLibrary(any);
    plat_window* w = plat_window_create("Velmora", 320, 224, false, plug_proc);
    ASSERT_NE(w, nullptr);
    // plugs is a global, so it is cleared before this window's queue is drained.
    plugs.clear();
    plat_msg m;
    while (plat_peek_message(&m))
        if (m.type != PM_QUIT) plat_dispatch_message(&m);
    // Under Wine, with nothing attached, no controller is there.
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr) {
        // Checked only where ntdll exports the Wine version call.
        for (int n = 0; n < kGamepadSlots; ++n) EXPECT_FALSE(plat_gamepad_present(n)) << plat_gamepad_name(n);
        EXPECT_TRUE(plugs.empty());
    }
    plat_window_destroy(w);
    plat_shutdown();

    // No XInput at all: the backend starts, has no controllers and reads nothing.
    const char* const missing[] = {"velmora-no-such-xinput.dll"};
    // With the only candidate name one that cannot load, the backend finds no library and
    // xinput_library gives "".
    xinput_test_names(missing, 1);
    ASSERT_EQ(plat_init(), 0);
    EXPECT_STREQ(xinput_library(), "");
    // With no window, the queue is drained without dispatching.
    while (plat_peek_message(&m)) {}
    for (int n = 0; n < kGamepadSlots; ++n) {
        EXPECT_FALSE(plat_gamepad_present(n));
        EXPECT_EQ(plat_gamepad_buttons(n), 0u);
    }
    plat_shutdown();
    // Restores the backend's own list of library names.
    xinput_test_names(nullptr, 0);
}
}  // namespace
