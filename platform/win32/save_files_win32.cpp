// Save folders and safe file writes on Win32 (the interface of
// frontend/save_files.h): saves live in %APPDATA%\velmora\KIND; a file is
// written to a temporary beside it, flushed, then moved over the old one;
// backups are moved without replacing anything.
#include "frontend/save_files.h"
#include <windows.h>
#include <cstdlib>

namespace {
// Gives the system's text for the code with trailing CR, LF and periods trimmed; when
// FormatMessageA yields nothing, it gives "error " followed by the decimal code.
std::string system_message(DWORD code) {
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) text[--n] = 0;
    return n > 0 ? std::string(text) : "error " + std::to_string(code);
}
// Reads GetLastError, so it must run before any other call that could overwrite the last error.
std::string reason(const std::string& what) { return what + ": " + system_message(GetLastError()); }

bool is_separator(char c) { return c == '/' || c == '\\'; }

size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// Keeps a root separator: "C:\x\save" gives "C:\x", "\save" gives "\", and a name without
// separators, such as "C:save", gives ".".
std::string folder_of(const std::string& path) {
    const size_t at = last_separator(path);
    if (at == std::string::npos) return ".";
    return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool is_folder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
}  // namespace

// Returns "" when APPDATA is unset or empty; make_folders turns that empty folder into its failure
// reason.
std::string data_folder(const char* kind) {
    const char* appdata = std::getenv("APPDATA");
    if (appdata == nullptr || appdata[0] == 0) return "";
    return std::string(appdata) + "\\velmora\\" + kind;
}

// Drops the folders and only the last extension, and keeps a leading dot as part of the name:
// "C:\roms\game.v.bin" gives "game.v", ".bin" stays ".bin", and "" gives the default name.
std::string image_save_name(const char* image_path) {
    std::string name = image_path;
    if (const size_t at = last_separator(name); at != std::string::npos) name.erase(0, at + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "velmora-demo" : name;
}

bool make_folders(const std::string& folder, std::string* why) {
    if (folder.empty()) {
        *why = "no folder for saves (APPDATA is not set)";
        return false;
    }
    // Each prefix ending before a separator (a drive's "C:" exists already).
    for (size_t at = 0; at <= folder.size(); ++at) {
        if (at < folder.size() && !is_separator(folder[at])) continue;
        const std::string part = folder.substr(0, at);
        if (part.empty() || part.back() == ':' || is_separator(part.back())) continue;
        if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            *why = reason(part);
            return false;
        }
    }
    // ERROR_ALREADY_EXISTS also comes back when a plain file has that name, so the final path is
    // checked for a folder.
    if (!is_folder(folder)) {
        *why = folder + ": not a folder";
        return false;
    }
    return true;
}

bool write_file_atomic(const std::string& path, const void* bytes, size_t size, std::string* why) {
    const std::string folder = folder_of(path);
    if (!make_folders(folder, why)) return false;
    std::string temp;
    HANDLE f = INVALID_HANDLE_VALUE;
    // The temporary name is path + ".tmp" + (tick + n) mod 100000, created with CREATE_NEW so that
    // it is never shared; only a name collision tries again, for up to 100 names, and any other
    // error stops at once.
    for (unsigned n = 0; n < 100 && f == INVALID_HANDLE_VALUE; ++n) {
        temp = path + ".tmp" + std::to_string((GetTickCount() + n) % 100000);
        f = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (f == INVALID_HANDLE_VALUE) {
        *why = reason(folder);
        return false;
    }
    bool ok = true;
    const char* p = static_cast<const char*>(bytes);
    for (size_t left = size; ok && left > 0;) {
        // WriteFile takes a DWORD count, so writes go in chunks of at most 2^30 bytes, and a short
        // write counts as a failure.
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD wrote = 0;
        ok = WriteFile(f, p, chunk, &wrote, nullptr) && wrote == chunk;
        p += chunk;
        left -= chunk;
    }
    // The data is flushed before the move, so the old file is replaced only by contents already on
    // disk.
    ok = ok && FlushFileBuffers(f);
    if (!ok) *why = reason(path);
    CloseHandle(f);
    if (ok && !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        *why = reason(path);
    }
    // On any failure the temporary is deleted and the file at path is left as it was.
    if (!ok) DeleteFileA(temp.c_str());
    return ok;
}

// Returns missing only for not-found errors; bytes hold at most limit, while size keeps the file's
// full length so the caller can see a cut.
read_result read_file_limited(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                              uint64_t* size, std::string* why) {
    bytes->clear();
    *size = 0;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return read_result::missing;
        *why = system_message(e);
        return read_result::failed;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        *why = "it is a folder";
        return read_result::failed;
    }
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *why = system_message(GetLastError());
        return read_result::failed;
    }
    LARGE_INTEGER length{};
    // The file-type check rejects pipes and devices, which could not give a file length.
    if (GetFileType(f) != FILE_TYPE_DISK || !GetFileSizeEx(f, &length)) {
        *why = "it is not a regular file";
        CloseHandle(f);
        return read_result::failed;
    }
    *size = static_cast<uint64_t>(length.QuadPart);
    bytes->resize(*size < limit ? static_cast<size_t>(*size) : limit);
    size_t got = 0;
    while (got < bytes->size()) {
        const size_t want = bytes->size() - got;
        DWORD r = 0;
        if (!ReadFile(f, bytes->data() + got, want > (1u << 30) ? (1u << 30) : static_cast<DWORD>(want), &r,
                      nullptr)) {
            *why = system_message(GetLastError());
            CloseHandle(f);
            bytes->clear();
            return read_result::failed;
        }
        if (r == 0) break;   // shorter than it said: what is there
        got += r;
    }
    bytes->resize(got);
    // With a size of 10 and a limit of 4, 4 bytes are read and size stays 10; with a size of 10,
    // only 6 bytes readable and a limit of 100, size becomes 6.
    if (got < *size && got < limit) *size = got;
    CloseHandle(f);
    return read_result::ok;
}

bool keep_as_backup(const std::string& path, std::string* kept, std::string* why) {
    // Tries path.bak, then .bak1 through .bak9, skipping names that exist or appear between the
    // check and the move.
    for (int n = 0; n < 10; ++n) {
        const std::string name = path + ".bak" + (n == 0 ? "" : std::to_string(n));
        if (exists(name)) continue;
        // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file.
        if (MoveFileExA(path.c_str(), name.c_str(), 0)) {
            *kept = name;
            return true;
        }
        const DWORD e = GetLastError();
        if (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS) continue;
        if ((e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) && !exists(path)) {   // nothing left to keep
            kept->clear();
            return true;
        }
        // exists() may have overwritten the last error, so e is put back for reason().
        SetLastError(e);
        *why = reason(path);
        return false;
    }
    *why = path + ": ten backups exist already";
    return false;
}
