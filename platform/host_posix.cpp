// platform/files.h on POSIX.
#include "platform/files.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads errno when called, so it must come straight after the failing call.
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }
}  // namespace

std::string plat_user_data_home() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Values that are not absolute are ignored in favour of HOME. Example: XDG_DATA_HOME=data with
    // HOME=/h gives /h/.local/share.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    // Answers an empty string when neither variable holds an absolute path.
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.local/share";
}

const char* plat_user_data_unset() { return "neither XDG_DATA_HOME nor HOME is set"; }

namespace {
// $VARIABLE when absolute, else ~/under; "" when neither is known.
std::string xdg_folder(const char* variable, const char* under) {
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/" + under;
}
}  // namespace

std::string plat_user_config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }
// XDG_PICTURES_DIR is read from the environment only.
std::string plat_user_pictures() { return xdg_folder("XDG_PICTURES_DIR", "Pictures"); }
const char* plat_user_pictures_unset() { return "HOME is not set"; }

bool plat_create_new_file(const std::string& path, std::error_code* error) {
    // O_EXCL makes the call fail with EEXIST when the path exists, so an existing file is never
    // truncated. The new file is left empty and closed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = last_error();
        return false;
    }
    ::close(fd);
    return true;
}

bool plat_sync_file(const std::string& path, std::error_code* error) {
    // Opens without truncating. O_NOFOLLOW makes a symbolic link as the last component fail.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = last_error();
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) *error = last_error();
    // A close error is reported only when fsync succeeded, so the first error is the one kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        *error = last_error();
    }
    return ok;
}

void plat_sync_folder(const std::string& folder) {
    // Failures to open or sync the folder are ignored and nothing is reported.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool plat_rename_no_replace(const std::string& from, const std::string& to, std::error_code* error) {
    // RENAME_NOREPLACE makes the rename fail with EEXIST when to already exists.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // File systems without the flag: a hard link cannot replace either.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(from.c_str(), to.c_str()) == 0) {
        // If unlink fails, both names remain and the unlink error is the one reported.
        if (::unlink(from.c_str()) == 0) return true;
    }
    *error = last_error();
    return false;
}
