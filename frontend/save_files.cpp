// Save folders and safe file writes (see save_files.h), through
// std::filesystem and fstream; the host adds only what they cannot say
// (platform/files.h).
#include "frontend/save_files.h"
#include "platform/files.h"
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {
std::string reason(const std::string& what, const std::error_code& error) { return what + ": " + error.message(); }

bool is_separator(char c) { return c == '/' || c == static_cast<char>(fs::path::preferred_separator); }

std::string folder_of(const std::string& path) {
    size_t at = path.size();
    while (at > 0 && !is_separator(path[at - 1])) --at;
    if (at == 0) return ".";
    return at == 1 ? path.substr(0, 1) : path.substr(0, at - 1);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporaryLetters = 6;
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A name beside path that nothing else uses yet, claimed as an empty file:
// PATH.tmp-XXXXXX.
bool claim_temporary(const std::string& path, std::string* temp, std::error_code* error) {
    static std::minstd_rand pick(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = path + kTemporaryMark;
        for (size_t i = 0; i < kTemporaryLetters; ++i) *temp += kLetters[pick() % (sizeof kLetters - 1)];
        if (plat_create_new_file(*temp, error)) return true;
        if (*error != std::errc::file_exists) return false;
    }
    return false;
}
// Removes what earlier writes of path left when the program was killed
// between claiming a temporary and renaming it (only names of exactly the
// form claim_temporary makes). Done before each write, so at most one is
// ever left, however many writes in a row a kill cuts short.
void remove_stale_temporaries(const std::string& path) {
    const fs::path p(path);
    const std::string prefix = p.filename().string() + kTemporaryMark;
    std::error_code ec;
    fs::directory_iterator it(p.has_parent_path() ? p.parent_path() : fs::path("."), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kTemporaryLetters || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.find_first_not_of(kLetters, prefix.size()) != std::string::npos) continue;
        std::error_code gone;
        fs::remove(it->path(), gone);
    }
}
}  // namespace

std::error_code create_folders(const std::string& folder, std::string* failed) {
    // Each prefix ending before a separator, then the whole; a root or a
    // drive ("/", "C:") exists already.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && !is_separator(folder[at])) continue;
        const std::string part = folder.substr(0, at);
        if (fs::path(part).relative_path().empty()) continue;
        std::error_code ec;
        // Made as mkdir(0755) would: writable by its owner only.
        if (fs::create_directory(part, ec))
            fs::permissions(part, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove, ec);
        if (ec && ec != std::errc::file_exists) {
            *failed = part;
            return ec;
        }
    }
    return {};
}

std::string data_folder(const char* kind) {
    const std::string base = plat_user_data_home();
    if (base.empty()) return "";
    const char sep = static_cast<char>(fs::path::preferred_separator);
    return base + sep + "velmora" + sep + kind;
}

std::string image_save_name(const char* image_path) {
    std::string name = fs::path(image_path).filename().string();
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "velmora-demo" : name;
}

bool make_folders(const std::string& folder, std::string* why) {
    if (folder.empty()) {
        *why = std::string("no folder for saves (") + plat_user_data_unset() + ")";
        return false;
    }
    std::string failed;
    if (const std::error_code ec = create_folders(folder, &failed)) {
        *why = reason(failed, ec);
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        *why = reason(folder, std::make_error_code(std::errc::not_a_directory));
        return false;
    }
    return true;
}

bool folder_exists_for(const std::string& path, std::string* why) {
    const std::string folder = folder_of(path);
    std::error_code ec;
    const fs::file_status st = fs::status(folder, ec);
    if (st.type() == fs::file_type::directory) return true;
    *why = folder + (st.type() == fs::file_type::not_found ? ": no such folder" : ": not a folder");
    return false;
}

bool write_file_atomic(const std::string& path, const void* bytes, size_t size, std::string* why) {
    const std::string folder = folder_of(path);
    if (!make_folders(folder, why)) return false;
    remove_stale_temporaries(path);
    std::string temp;
    std::error_code ec;
    if (!claim_temporary(path, &temp, &ec)) {
        // The folder is there: a system's own folder (/proc) answers that
        // the new file does not exist.
        if (ec == std::errc::no_such_file_or_directory) *why = folder + ": no new file can be made there";
        else *why = reason(folder, ec);
        return false;
    }
    // Readable by all, writable by the owner, whatever the umask.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    ec);
    bool ok = !ec;
    if (ok) {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        out.close();
        ok = !out.fail();
        if (!ok) ec = std::error_code(errno, std::generic_category());
    }
    ok = ok && plat_sync_file(temp, &ec);
    if (!ok) {
        *why = reason(path, ec);
        fs::remove(temp, ec);
        return false;
    }
    // Replaces path in one step on either host (a rename; on Windows a move
    // that replaces the file).
    fs::rename(temp, path, ec);
    if (ec) {
        *why = reason(path, ec);
        fs::remove(temp, ec);
        return false;
    }
    plat_sync_folder(folder);
    return true;
}

read_result read_file_limited(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                              uint64_t* size, std::string* why) {
    bytes->clear();
    *size = 0;
    std::error_code ec;
    // Looked at before opening: a pipe or device is never opened.
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return read_result::missing;   // no file can be there
    if (ec) {
        *why = ec.message();
        return read_result::failed;
    }
    if (st.type() != fs::file_type::regular) {
        *why = st.type() == fs::file_type::directory ? "it is a folder" : "it is not a regular file";
        return read_result::failed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = std::strerror(errno);
        return read_result::failed;
    }
    *size = fs::file_size(path, ec);
    if (ec) *size = 0;
    bytes->resize(*size < limit ? static_cast<size_t>(*size) : limit);
    in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (in.bad()) {
        *why = std::strerror(errno);
        bytes->clear();
        return read_result::failed;
    }
    const size_t got = static_cast<size_t>(in.gcount());   // shorter than it said: what is there
    bytes->resize(got);
    if (got < *size && got < limit) *size = got;
    return read_result::ok;
}

bool keep_as_backup(const std::string& path, std::string* kept, std::string* why) {
    for (int n = 0; n < 10; ++n) {
        const std::string name = path + ".bak" + (n == 0 ? "" : std::to_string(n));
        if (exists(name)) continue;
        std::error_code ec;
        if (plat_rename_no_replace(path, name, &ec)) {
            *kept = name;
            return true;
        }
        if (ec == std::errc::file_exists) continue;
        if (ec == std::errc::no_such_file_or_directory && !exists(path)) {   // nothing left to keep
            kept->clear();
            return true;
        }
        *why = reason(path, ec);
        return false;
    }
    *why = path + ": ten backups exist already";
    return false;
}
