// Screenshots (see screenshot.h).
#include "frontend/screenshot.h"
#include "machine/machine.h"
#include "platform/png_io.h"
#include "present/present.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string screenshot_folder() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    if (pictures != nullptr && pictures[0] == '/') return pictures;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/Pictures";
    return "";
}

bool screenshot_save(const machine_frame& frame, const std::string& folder, std::string* path, std::string* error) {
    if (frame.picture == nullptr || frame.width <= 0 || frame.height <= 0) {
        *error = "no picture yet";
        return false;
    }
    if (folder.empty()) {
        *error = "no pictures folder (HOME is not set)";
        return false;
    }
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string dir = folder.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            *error = dir + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The name is claimed with an exclusive create, so nothing is written over.
    for (int n = 1; n < 1000; ++n) {
        char leaf[64];
        if (n > 1) std::snprintf(leaf, sizeof leaf, "/velmora-%s-%d.png", stamp, n);
        else std::snprintf(leaf, sizeof leaf, "/velmora-%s.png", stamp);
        const std::string name = folder + leaf;
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            *error = name + ": " + std::strerror(errno);
            return false;
        }
        close(fd);
        std::vector<uint32_t> pixels;
        present_frame_pixels(frame, &pixels);
        const int height = static_cast<int>(pixels.size() / static_cast<size_t>(frame.width));
        if (!plat_png_write(name.c_str(), pixels.data(), frame.width, height)) {
            unlink(name.c_str());
            *error = name + ": cannot be written";
            return false;
        }
        *path = name;
        return true;
    }
    *error = "too many screenshots this second";
    return false;
}
