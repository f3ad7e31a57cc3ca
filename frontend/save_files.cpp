// Save folders and safe file writes (see save_files.h).
#include "frontend/save_files.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// rename that refuses to replace an existing target.
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    return ::unlink(from.c_str()) == 0;
}
}  // namespace

std::string data_folder(const char* kind) {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return "";
        base = std::string(home) + "/.local/share";
    }
    return base + "/velmora/" + kind;
}

std::string image_save_name(const char* image_path) {
    std::string name = image_path;
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "velmora-demo" : name;
}

bool make_folders(const std::string& folder, std::string* why) {
    if (folder.empty()) {
        *why = "no folder for saves (neither XDG_DATA_HOME nor HOME is set)";
        return false;
    }
    for (size_t at = 1;; ++at) {
        at = folder.find('/', at);
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            *why = reason(part.c_str());
            return false;
        }
        if (at == std::string::npos) break;
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        *why = reason(folder.c_str());
        return false;
    }
    return true;
}

bool write_file_atomic(const std::string& path, const void* bytes, size_t size, std::string* why) {
    const std::string folder = folder_of(path);
    if (!make_folders(folder, why)) return false;
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = reason(folder.c_str());
        return false;
    }
    bool ok = ::fchmod(fd, 0644) == 0 && write_all(fd, static_cast<const uint8_t*>(bytes), size) &&
              ::fsync(fd) == 0;
    if (!ok) *why = reason(path.c_str());
    if (::close(fd) != 0 && ok) {
        ok = false;
        *why = reason(path.c_str());
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        *why = reason(path.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

read_result read_file_limited(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                              uint64_t* size, std::string* why) {
    bytes->clear();
    *size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return read_result::missing;   // no file can be there
        *why = std::strerror(errno);
        return read_result::failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *why = std::strerror(errno);
        ::close(fd);
        return read_result::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return read_result::failed;
    }
    *size = static_cast<uint64_t>(st.st_size);
    bytes->resize(*size < limit ? static_cast<size_t>(*size) : limit);
    size_t got = 0;
    while (got < bytes->size()) {
        const ssize_t r = ::read(fd, bytes->data() + got, bytes->size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            *why = std::strerror(errno);
            ::close(fd);
            bytes->clear();
            return read_result::failed;
        }
        if (r == 0) break;   // shorter than it said: what is there
        got += static_cast<size_t>(r);
    }
    bytes->resize(got);
    if (got < *size && got < limit) *size = got;
    ::close(fd);
    return read_result::ok;
}

bool keep_as_backup(const std::string& path, std::string* kept, std::string* why) {
    for (int n = 0; n < 10; ++n) {
        const std::string name = path + ".bak" + (n == 0 ? "" : std::to_string(n));
        if (exists(name)) continue;
        if (rename_no_replace(path, name)) {
            *kept = name;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT && !exists(path)) {   // nothing left to keep
            kept->clear();
            return true;
        }
        *why = reason(path.c_str());
        return false;
    }
    *why = path + ": ten backups exist already";
    return false;
}
