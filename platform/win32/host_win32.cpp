// platform/files.h on Win32: %APPDATA% and the shell's known folders. A
// moved file is written through before the move returns, so folders need no
// flushing of their own.
#include "platform/files.h"
#include <windows.h>
#include <cstdlib>

namespace {
// The causes the front end tells apart, as errno-like codes; the rest as
// the system's own.
std::error_code cause(DWORD code) {
    switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return std::make_error_code(std::errc::file_exists);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
    default: return std::error_code(static_cast<int>(code), std::system_category());
    }
}
}  // namespace

std::string plat_user_data_home() {
    const char* appdata = std::getenv("APPDATA");
    return appdata != nullptr ? appdata : "";
}

const char* plat_user_data_unset() { return "APPDATA is not set"; }

// Settings live beside the saves, in %APPDATA%\velmora.
std::string plat_user_config_home() { return plat_user_data_home(); }

namespace {
// A wide path in the ANSI code page the program's file calls take; its
// short (8.3) form when a name has characters the code page lacks; "" when
// neither can be said.
std::string narrow_path(const wchar_t* wide) {
    auto convert = [](const wchar_t* w, std::string* out) {
        BOOL lossy = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w, -1, nullptr, 0, nullptr, &lossy);
        if (n <= 1 || lossy) return false;
        out->assign(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w, -1, out->data(), n, nullptr, nullptr);
        out->resize(static_cast<size_t>(n - 1));
        return true;
    };
    std::string out;
    if (convert(wide, &out)) return out;
    wchar_t brief[MAX_PATH];
    const DWORD n = GetShortPathNameW(wide, brief, MAX_PATH);
    if (n > 0 && n < MAX_PATH && convert(brief, &out)) return out;
    return "";
}

// The shell's calls are looked up at run time: SHGetKnownFolderPath came
// with Vista, and older systems answer through SHGetFolderPath.
using get_known_folder = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, wchar_t**);
using get_folder = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, wchar_t*);
using task_free = void(WINAPI*)(void*);

template <typename F>
F shell_call(const char* dll, const char* name) {
    HMODULE module = LoadLibraryA(dll);
    return module != nullptr ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

std::string known_pictures_folder() {
    // FOLDERID_Pictures
    static const GUID kPictures = {0x33E28130, 0x4E1E, 0x4676, {0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB}};
    constexpr DWORD kCreate = 0x00008000;   // KF_FLAG_CREATE: made when the profile lacks it
    auto known = shell_call<get_known_folder>("shell32.dll", "SHGetKnownFolderPath");
    auto free_task = shell_call<task_free>("ole32.dll", "CoTaskMemFree");
    if (known != nullptr && free_task != nullptr) {
        wchar_t* wide = nullptr;
        const HRESULT hr = known(kPictures, kCreate, nullptr, &wide);
        std::string path = SUCCEEDED(hr) && wide != nullptr ? narrow_path(wide) : "";
        free_task(wide);
        if (!path.empty()) return path;
    }
    constexpr int kMyPictures = 0x0027 | 0x8000;   // CSIDL_MYPICTURES | CSIDL_FLAG_CREATE
    if (auto folder = shell_call<get_folder>("shell32.dll", "SHGetFolderPathW")) {
        wchar_t wide[MAX_PATH] = {};
        if (SUCCEEDED(folder(nullptr, kMyPictures, nullptr, 0, wide))) return narrow_path(wide);
    }
    return "";
}
}  // namespace

std::string plat_user_pictures() {
    std::string path = known_pictures_folder();
    if (!path.empty()) return path;
    const char* profile = std::getenv("USERPROFILE");
    if (profile != nullptr && profile[0] != '\0') return std::string(profile) + "\\Pictures";
    return "";
}

const char* plat_user_pictures_unset() { return "the shell names none and USERPROFILE is not set"; }

bool plat_create_new_file(const std::string& path, std::error_code* error) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *error = cause(GetLastError());
        return false;
    }
    CloseHandle(f);
    return true;
}

bool plat_sync_file(const std::string& path, std::error_code* error) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *error = cause(GetLastError());
        return false;
    }
    const bool ok = FlushFileBuffers(f) != 0;
    if (!ok) *error = cause(GetLastError());
    CloseHandle(f);
    return ok;
}

void plat_sync_folder(const std::string&) {}

bool plat_rename_no_replace(const std::string& from, const std::string& to, std::error_code* error) {
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    *error = cause(GetLastError());
    return false;
}
