// The recent-cartridges list (see recent.h).
#include "frontend/recent.h"
#include "frontend/save_files.h"
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// A recent.txt beyond this size is not read, and the list comes back empty.
constexpr size_t kLargestFile = 64 * 1024;
}

std::string recent_file_path() { return data_folder("recent.txt"); }

// Any read result but ok gives an empty list; CRs are stripped so CRLF files read alike, and blank
// lines are skipped without counting towards the capacity.
std::vector<std::string> recent_read() {
    std::vector<std::string> list;
    const std::string path = recent_file_path();
    if (path.empty()) return list;
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string why;
    if (read_file_limited(path, kLargestFile, &bytes, &size, &why) != read_result::ok) return list;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(lines, line) && static_cast<int>(list.size()) < kRecentCapacity) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) list.push_back(line);
    }
    return list;
}

// The path is made absolute and normalised, so "./a/../b.bin" and its absolute form are one entry;
// if absolute fails the path is used as given.
bool recent_add(const char* path, std::string* why) {
    const std::string file = recent_file_path();
    if (file.empty()) {
        *why = "no data folder for the recent list";
        return false;
    }
    std::error_code ec;
    fs::path full = fs::absolute(fs::u8path(path), ec);
    if (ec) full = fs::u8path(path);
    const std::u8string name = full.lexically_normal().u8string();
    const std::string entry(name.begin(), name.end());
    // A line break would split the entry into two on the next read.
    if (entry.find('\n') != std::string::npos) {
        *why = "a path with a line break is not kept";
        return false;
    }
    std::vector<std::string> list = recent_read();
    // Removes every earlier copy, so after moving to the front the entry appears once; the list is
    // then cut to kRecentCapacity and rewritten whole.
    std::erase(list, entry);
    list.insert(list.begin(), entry);
    if (static_cast<int>(list.size()) > kRecentCapacity) list.resize(kRecentCapacity);
    std::string text;
    for (const std::string& p : list) text += p + "\n";
    return write_file_atomic(file, text.data(), text.size(), why);
}
