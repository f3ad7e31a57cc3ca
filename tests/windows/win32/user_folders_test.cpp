// Where a Windows user's files go, through the front end's own calls: the
// settings file under %APPDATA% (never under the XDG variables or HOME a
// Linux user has), and screenshots in the shell's Pictures folder.
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "platform/files.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <windows.h>

namespace {
// Sets an environment variable for one test and puts it back after.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        _putenv_s(name, value);
    }
    ~scoped_env() { _putenv_s(name_, had_ ? old_.c_str() : ""); }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(UserFolders, SettingsFileIsUnderAppdataWhateverTheUnixVariablesSay) {
    scoped_env config("XDG_CONFIG_HOME", "/tmp/cfg");
    scoped_env home("HOME", "/home/player");
    {
        scoped_env appdata("APPDATA", "C:\\Users\\player\\AppData\\Roaming");
        EXPECT_EQ(settings_default_path(), "C:\\Users\\player\\AppData\\Roaming\\velmora\\velmora.ini");
    }
    scoped_env appdata("APPDATA", "");
    EXPECT_EQ(settings_default_path(), "");
}

TEST(UserFolders, ScreenshotsGoToTheShellsPicturesFolder) {
    scoped_env pictures("XDG_PICTURES_DIR", "/tmp/pictures");
    scoped_env home("HOME", "/home/player");
    const std::string folder = screenshot_folder();
    ASSERT_FALSE(folder.empty()) << plat_user_pictures_unset();
    // An absolute Windows path (drive or share), named as the shell names it.
    EXPECT_TRUE((folder.size() > 3 && folder[1] == ':' && folder[2] == '\\') || folder.rfind("\\\\", 0) == 0)
        << folder;
    EXPECT_EQ(folder.find('/'), std::string::npos) << folder;
    // The shell's own answer, asked the plain (pre-Vista) way.
    char shell[MAX_PATH] = {};
    using get_folder = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, char*);
    auto ask = reinterpret_cast<get_folder>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("shell32.dll"), "SHGetFolderPathA")));
    ASSERT_NE(ask, nullptr);
    ASSERT_TRUE(SUCCEEDED(ask(nullptr, 0x0027 /* CSIDL_MYPICTURES */, nullptr, 0, shell)));
    EXPECT_EQ(folder, shell);
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}
}  // namespace
