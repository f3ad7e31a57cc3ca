// platform/files.h on Win32. A moved file is written through before the
// move returns, so folders need no flushing of their own.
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
