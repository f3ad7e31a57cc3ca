// The settings file: the default file's text, a table of good and bad lines
// with the warning each gives and the value kept, the file's place, and the
// first run (written once, never again).
#include "frontend/keys.h"
#include "frontend/options.h"
#include "frontend/settings.h"
#include "platform/gamepad.h"
#include "platform/platform.h"
#include "present/sound_out.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace {
namespace fs = std::filesystem;

// Each test gets its own empty folder under the build tree's test_out/settings, named after the
// test, so a file left by one test cannot reach another.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(VELMORA_BINARY_DIR) / "test_out" / "settings" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing before creating means a velmora.ini left by an earlier run of the same test
        // cannot change what settings_read sees.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Writes the text in binary mode, so no newline translation happens, to velmora.ini in the
    // test's folder, replacing any earlier content, and returns that path; the stream is a
    // temporary and is closed before the path is returned.
    std::string write(const std::string& text) {
        const std::string path = (dir_ / "velmora.ini").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Returns the file's bytes exactly as on disk, so it can be compared with
    // settings_default_text character for character.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir_;
};

// Compares two records byte for byte with memcmp, so a difference anywhere in the record makes
// them unequal.
bool same(const velmora_settings& a, const velmora_settings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The default text must name every setting with its default value, carry many short comment lines,
// and read back with no warning into exactly what settings_defaults gives.
TEST_F(SettingsTest, TheDefaultTextHoldsEverySettingAndReadsBackAsTheDefaults) {
    const std::string text = settings_default_text();
    // Each string is found as a substring, so "mode = rshift" and "mode = back" cover both the key
    // and the controller binding of Mode, and "up = up kp8" shows that a button can have two keys.
    for (const char* name : {"region = auto", "scale = 0", "fullscreen = no", "aspect = square",
                             "integer_scaling = yes", "smoothing = no", "vsync = yes", "splash = yes",
                             "frame_skip = 0", "latency = 40", "rate = 48000", "psg_output = stream", "fm_ladder = yes",
                             "[pad1]", "[pad2]", "[pad1.controller]", "[pad2.controller]", "up = up kp8",
                             "start = enter", "mode = rshift", "type = 3", "a = x", "mode = back"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    // Comments fit on one line the reader takes whole.
    std::istringstream lines(text);
    // A line counts as a comment when it starts with "; "; rfind(x, 0) == 0 is a starts-with test.
    int comments = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 190u) << line;
        comments += line.rfind("; ", 0) == 0;
    }
    EXPECT_GT(comments, 15);
    velmora_settings s{};
    std::vector<std::string> warnings;
    // write() puts the default text into velmora.ini in this test's folder, and settings_read
    // returns true for a readable file.
    ASSERT_TRUE(settings_read(write(text).c_str(), &s, &warnings));
    // The streamed warnings[0] is evaluated only when the check fails, so it is read only when a
    // warning exists.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    velmora_settings d = settings_defaults();
    // Read over a zeroed record, the file alone gives every default.
    EXPECT_TRUE(same(s, d));
    // Spot checks: index [0] is a button's first key. Pad 1's Up has the arrow first and keypad 8
    // second, pad 2's Start is space, and pad 1's controller B is the controller's A button.
    EXPECT_EQ(d.pads[0].keys[PAD_UP][0], PK_UP);
    EXPECT_EQ(d.pads[0].keys[PAD_UP][1], PK_KP8);
    EXPECT_EQ(d.pads[0].keys[PAD_A][0], PK_A);
    EXPECT_EQ(d.pads[1].keys[PAD_START][0], PK_SPACE);
    EXPECT_EQ(d.pads[0].buttons[PAD_B][0], PB_A);
    EXPECT_EQ(d.pads[0].type, PAD_TYPE_3);
    EXPECT_EQ(d.audio_latency_ms, 40);
    EXPECT_EQ(d.psg_output, PSG_TO_STREAM);
    EXPECT_TRUE(d.fm_ladder);
}

// One case: a settings file's text, a substring its single warning must contain, and a predicate
// saying what the record must hold after reading.
struct line_case {
    const char* name;
    std::string file;
    const char* warning;   // expected in the one warning; "" for none
    std::function<bool(const velmora_settings&)> kept;
};

// Each case is read over settings_defaults, so "keeping 0", "keeping 40", "keeping yes", "keeping
// 3", "keeping a", "keeping k" and "keeping start" name the default the warning promises, and kept
// checks that it stayed. A duplicate keeps the first value and names both lines. A setting before
// any section is reported as section []. A line over the length limit drops even its valid start,
// so scale stays 0.
const line_case kLines[] = {
    {"good lines are applied",
     "[window]\nscale = 2\nfullscreen = yes\naspect = 4:3\nsmoothing = on ; inline comment\n"
     "[audio]\nlatency = 20\npsg_output = wave\nfm_ladder = no\n[machine]\nregion = eu\n"
     "[pad2]\ntype = none\nup = i kp9\n[pad1]\ntype = 6\n[pad1.controller]\na = y leftshoulder\n",
     "",
     [](const velmora_settings& s) {
         // Section order does not matter ([pad2] comes before [pad1]), text after ';' is an inline
         // comment, "on" counts as yes and "4:3" sets tv_aspect. Two keys fill slots 0 and 1 and
         // leave slot 2 at PK_NONE.
         return s.scale == 2 && s.fullscreen && s.tv_aspect && s.smoothing && s.audio_latency_ms == 20 &&
                s.psg_output == PSG_TO_WAVE_OUT && !s.fm_ladder && s.region == REGION_EU && s.pads[1].type == PAD_TYPE_NONE &&
                s.pads[1].keys[PAD_UP][0] == PK_I && s.pads[1].keys[PAD_UP][1] == PK_KP9 &&
                s.pads[1].keys[PAD_UP][2] == PK_NONE && s.pads[0].type == PAD_TYPE_6 &&
                s.pads[0].buttons[PAD_A][0] == PB_Y && s.pads[0].buttons[PAD_A][1] == PB_LEFT_SHOULDER;
     }},
    {"none unbinds a button", "[pad1]\nmode = none\n", "",
     [](const velmora_settings& s) { return s.pads[0].keys[PAD_MODE][0] == PK_NONE; }},
    {"unknown setting", "[window]\nzoom = 3\n", "velmora.ini:2: unknown setting \"zoom\" in [window]; ignored",
     [](const velmora_settings& s) { return s.scale == 0; }},
    {"unknown section", "[video]\n", "velmora.ini:1: unknown section [video]",
     [](const velmora_settings& s) { return s.scale == 0; }},
    {"number out of range", "[window]\nscale = 9\n", "velmora.ini:2: bad value \"9\" for scale; keeping 0",
     [](const velmora_settings& s) { return s.scale == 0; }},
    {"not a number", "[audio]\nlatency = 20ms\n", "velmora.ini:2: bad value \"20ms\" for latency; keeping 40",
     [](const velmora_settings& s) { return s.audio_latency_ms == 40; }},
    {"not yes or no", "[window]\nvsync = maybe\n", "velmora.ini:2: bad value \"maybe\" for vsync; keeping yes",
     [](const velmora_settings& s) { return s.vsync; }},
    {"pad 1 cannot be unplugged", "[pad1]\ntype = none\n", "bad value \"none\" for type; keeping 3",
     [](const velmora_settings& s) { return s.pads[0].type == PAD_TYPE_3; }},
    {"unknown key name", "[pad1]\na = a kp_banana\n", "velmora.ini:2: bad value \"a kp_banana\" for a; keeping a",
     [](const velmora_settings& s) { return s.pads[0].keys[PAD_A][0] == PK_A && s.pads[0].keys[PAD_A][1] == PK_NONE; }},
    {"too many keys", "[pad2]\nb = a b c d e\n", "bad value \"a b c d e\" for b; keeping k",
     [](const velmora_settings& s) { return s.pads[1].keys[PAD_B][0] == PK_K; }},
    {"unknown controller button", "[pad2.controller]\nstart = select\n", "bad value \"select\" for start; keeping start",
     [](const velmora_settings& s) { return s.pads[1].buttons[PAD_START][0] == PB_START; }},
    {"a setting given twice keeps the first", "[window]\nscale = 2\n\nscale = 4\n",
     "velmora.ini:4: scale is set again (first on line 2); keeping the first",
     [](const velmora_settings& s) { return s.scale == 2; }},
    {"a line without a value", "[window]\nfullscreen\n",
     "velmora.ini:2: cannot be understood (expected name = value or [section]); ignored",
     [](const velmora_settings& s) { return !s.fullscreen; }},
    {"an unclosed section", "[window\n", "velmora.ini:1: cannot be understood",
     [](const velmora_settings& s) { return s.scale == 0; }},
    {"a setting before any section", "scale = 2\n", "velmora.ini:1: unknown section []",
     [](const velmora_settings& s) { return s.scale == 0; }},
    {"an indented line after a setting", "[window]\nscale = 2\n   smoothing = yes\n",
     "velmora.ini:3: cannot be understood (an indented line continues no setting); ignored",
     [](const velmora_settings& s) { return s.scale == 2 && !s.smoothing; }},
    {"a line too long for the reader", std::string("[window]\nscale = 2") + std::string(300, ' ') + "x\n",
     "velmora.ini:2: line longer than",
     [](const velmora_settings& s) { return s.scale == 0; }},
};

// Each case rewrites velmora.ini, reads it over the defaults, checks the warnings, and then checks
// the kept predicate whether or not a warning was expected.
TEST_F(SettingsTest, EachBadLineWarnsWithItsFileAndLineAndKeepsTheDefault) {
    for (const line_case& c : kLines) {
        SCOPED_TRACE(c.name);
        velmora_settings s = settings_defaults();
        std::vector<std::string> warnings;
        ASSERT_TRUE(settings_read(write(c.file).c_str(), &s, &warnings));
        // An empty expected warning means the file must read with no warning at all.
        if (c.warning[0] == '\0') {
            EXPECT_TRUE(warnings.empty()) << warnings[0];
        } else {
            ASSERT_EQ(warnings.size(), 1u) << warnings[0] << " / " << warnings.back();
            // The expected texts hold only "velmora.ini:N: ...", so they are matched as substrings
            // of the full warning.
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
            // rfind(path, 0) == 0 requires the warning to begin with the file's full path, folder
            // included, and not just its name.
            EXPECT_EQ(warnings[0].rfind((dir_ / "velmora.ini").string(), 0), 0u) << warnings[0];
        }
        EXPECT_TRUE(c.kept(s));
    }
}

TEST_F(SettingsTest, EveryBadLineIsReportedNotOnlyTheFirst) {
    velmora_settings s = settings_defaults();
    std::vector<std::string> warnings;
    // An unknown section is one warning, at its line, however many settings it holds.
    settings_read(write("[window]\nscale = x\nbroken\nsmoothing = yes\n[nowhere]\nfoo = 1\nsplash = 7\n"
                        "[window]\nfullscreen = maybe\n")
                      .c_str(),
                  &s, &warnings);
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_NE(warnings[0].find(":2: bad value"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find(":3: cannot be understood"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find(":5: unknown section [nowhere]; its settings are ignored"), std::string::npos)
        << warnings[2];
    EXPECT_NE(warnings[3].find(":9: bad value \"maybe\""), std::string::npos) << warnings[3];
    EXPECT_TRUE(s.smoothing);   // the good line between them still counts
}

// Three paths that are not readable files: one missing, one a folder, one a named pipe. Each must
// give the same form of warning.
TEST_F(SettingsTest, AFileThatCannotBeReadWarnsOnceAndChangesNothing) {
    struct unreadable {
        const char* name;
        std::string path;
        const char* reason;
    };
    // A folder named like a settings file, so the name alone cannot tell it apart.
    fs::create_directories(dir_ / "folder.ini");
    const std::string fifo = (dir_ / "fifo.ini").string();
    // mkfifo makes a named pipe. Opening one for reading blocks until a writer appears, and none
    // does here, so the test would hang unless the reader turns it away as not a regular file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const unreadable cases[] = {
        {"missing", (dir_ / "missing.ini").string(), "No such file or directory"},
        {"a folder", (dir_ / "folder.ini").string(), "not a regular file"},
        {"a FIFO (never waited on)", fifo, "not a regular file"},
    };
    for (const unreadable& c : cases) {
        SCOPED_TRACE(c.name);
        velmora_settings s = settings_defaults();
        std::vector<std::string> warnings;
        // settings_read returns false here, gives exactly one warning in this exact wording with
        // the system's reason, and leaves the record equal to the defaults it started from.
        EXPECT_FALSE(settings_read(c.path.c_str(), &s, &warnings));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "cannot read " + c.path + ": " + c.reason + "; using the defaults");
        EXPECT_TRUE(same(s, settings_defaults()));
    }
}

// The folders new/velmora do not exist yet, so reading back the default text shows that
// settings_load with true creates them and writes the file.
TEST_F(SettingsTest, TheFirstRunWritesTheDefaultsAndLaterRunsNeverWrite) {
    const std::string path = (dir_ / "new" / "velmora" / "velmora.ini").string();
    velmora_settings s = settings_defaults();
    std::vector<std::string> warnings;
    settings_load(path.c_str(), true, &s, &warnings);
    // A first run is not an error: the missing file gives no warning.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(read(path), settings_default_text());
    // The user's edits, even broken ones, stay as they are.
    const std::string edited = "[window]\nscale = 2\nnonsense\n";
    // Overwrites the file with an edit that includes a line the reader cannot understand.
    std::ofstream(path, std::ios::binary) << edited;
    settings_load(path.c_str(), true, &s, &warnings);
    EXPECT_EQ(s.scale, 2);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(read(path), edited);
    // A file named on the command line is not created.
    const std::string other = (dir_ / "other.ini").string();
    // Cleared so the count below covers only this load.
    warnings.clear();
    // With false, a missing file is only reported, with one warning, and nothing is written.
    settings_load(other.c_str(), false, &s, &warnings);
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(warnings.size(), 1u);
}

// settings_default_path uses $XDG_CONFIG_HOME/velmora/velmora.ini when that variable is absolute,
// and otherwise $HOME/.config/velmora/velmora.ini.
TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
    const char* saved_config = std::getenv("XDG_CONFIG_HOME");
    const char* saved_home = std::getenv("HOME");
    // A later setenv may overwrite the buffer getenv returned, so both values are copied into
    // strings before anything changes.
    const std::string keep_config = saved_config ? saved_config : "", keep_home = saved_home ? saved_home : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(settings_default_path(), "/tmp/cfg/velmora/velmora.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settings_default_path(), "/home/player/.config/velmora/velmora.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);   // not absolute: ignored, as the standard says
    EXPECT_EQ(settings_default_path(), "/home/player/.config/velmora/velmora.ini");
    // The environment is shared by the whole process, so each variable is put back as it was, and
    // one that was unset before is unset again, not left empty.
    if (saved_config) setenv("XDG_CONFIG_HOME", keep_config.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (saved_home) setenv("HOME", keep_home.c_str(), 1);
    else unsetenv("HOME");
}

// args starts with the program name. On success the image path is checked; on failure the exact
// error text.
struct argv_case {
    std::vector<const char*> args;
    bool ok;
    const char* image;
    const char* error;
};

TEST(CommandLine, OptionsAndTheImagePath) {
    // Loose words join with spaces into one image path, and options may follow it. "--" ends
    // options, so a name starting with "--" is a file. A bad or missing value names the option and
    // what it accepts, and --pad1 refuses none, as the settings file does.
    const argv_case cases[] = {
        {{"velmora"}, true, "", ""},
        {{"velmora", "My", "Game.bin"}, true, "My Game.bin", ""},
        {{"velmora", "--fullscreen", "--scale", "2", "game.zip", "--region", "jp"}, true, "game.zip", ""},
        {{"velmora", "--pad1", "6", "--pad2", "none", "--config", "/tmp/x.ini", "a.md"}, true, "a.md", ""},
        {{"velmora", "--", "--odd name.bin"}, true, "--odd name.bin", ""},
        {{"velmora", "--scale", "9"}, false, "", "--scale needs a whole number from 1 to 8"},
        {{"velmora", "--region", "br"}, false, "", "--region needs auto, us, eu or jp"},
        {{"velmora", "--pad1", "none"}, false, "", "--pad1 needs 3 or 6"},
        {{"velmora", "--pad2"}, false, "", "--pad2 needs 3, 6 or none"},
        {{"velmora", "--config"}, false, "", "--config needs a file name"},
        {{"velmora", "--fast"}, false, "", "unknown option --fast"},
    };
    for (const argv_case& c : cases) {
        // The trace shows the first argument after the program name, or "none" for the bare
        // program.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
        command_line cl;
        std::string error;
        // The cast fits the vector's const char* pointers to the argv-style char* const*
        // parameter.
        EXPECT_EQ(parse_command_line(static_cast<int>(c.args.size()), const_cast<char* const*>(c.args.data()), &cl,
                                     &error),
                  c.ok);
        if (c.ok) EXPECT_EQ(cl.image, c.image);
        else EXPECT_EQ(error, c.error);
    }
    // -v asks for the version as --version does; after "--" it is a file name.
    for (const bool ended : {false, true}) {
        command_line v;
        std::string why;
        // With "-h" first, parsing still succeeds and "-v" still sets version; with "--" first,
        // "-v" is the image and version stays false.
        const char* args[] = {"velmora", ended ? "--" : "-h", "-v"};
        ASSERT_TRUE(parse_command_line(3, const_cast<char* const*>(args), &v, &why));
        EXPECT_EQ(v.version, !ended);
        EXPECT_EQ(v.image, ended ? "-v" : "");
    }
    // apply_command_line copies the parsed options onto a record that starts at the defaults,
    // overriding only the fields those options name.
    command_line cl;
    std::string error;
    const char* args[] = {"velmora", "--fullscreen", "--scale", "2", "--region", "eu", "--pad1", "6", "--pad2", "none"};
    ASSERT_TRUE(parse_command_line(10, const_cast<char* const*>(args), &cl, &error));
    velmora_settings s = settings_defaults();
    apply_command_line(cl, &s);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.scale, 2);
    EXPECT_EQ(s.region, REGION_EU);
    EXPECT_EQ(s.pads[0].type, PAD_TYPE_6);
    EXPECT_EQ(s.pads[1].type, PAD_TYPE_NONE);
}

}  // namespace
