// Screenshots (see screenshot.h).
#include "frontend/screenshot.h"
#include "machine/machine.h"
#include "platform/png_io.h"
#include "frontend/save_files.h"
#include "platform/files.h"
#include "present/present.h"
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

std::string screenshot_folder() { return plat_user_pictures(); }

// Each check returns false with *error set before any file exists: no picture, then no folder,
// then a folder that cannot be created. A caller must pass non-null path and error, since both are
// written without a check.
bool screenshot_save(const machine_frame& frame, const std::string& folder, std::string* path, std::string* error) {
    if (frame.picture == nullptr || frame.width <= 0 || frame.height <= 0) {
        *error = "no picture yet";
        return false;
    }
    if (folder.empty()) {
        *error = std::string("no pictures folder (") + plat_user_pictures_unset() + ")";
        return false;
    }
    std::string failed;
    if (const std::error_code ec = create_folders(folder, &failed)) {
        *error = failed + ": " + ec.message();
        return false;
    }
    const std::time_t now = std::time(nullptr);
    // Screenshots are taken on the main thread only: localtime's shared
    // record is safe here.
    const std::tm local = *std::localtime(&now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The name is claimed with an exclusive create, so nothing is written over.
    for (int n = 1; n < 1000; ++n) {
        char leaf[64];
        if (n > 1) std::snprintf(leaf, sizeof leaf, "/velmora-%s-%d.png", stamp, n);
        else std::snprintf(leaf, sizeof leaf, "/velmora-%s.png", stamp);
        const std::string name = folder + leaf;
        std::error_code ec;
        // A taken name reports file_exists and moves on to the next number; any other creation
        // error ends the attempt at once, naming the file.
        if (!plat_create_new_file(name, &ec)) {
            if (ec == std::errc::file_exists) continue;
            *error = name + ": " + ec.message();
            return false;
        }
        std::vector<uint32_t> pixels;
        present_frame_pixels(frame, &pixels);
        // The height is the count of converted pixels divided by the width, so the written PNG
        // follows whatever rows present_frame_pixels produced rather than frame.height.
        const int height = static_cast<int>(pixels.size() / static_cast<size_t>(frame.width));
        if (!plat_png_write(name.c_str(), pixels.data(), frame.width, height)) {
            std::error_code ignored;
            // The file was already created empty, so it is removed to leave no broken PNG behind;
            // a failure to remove it is ignored.
            std::filesystem::remove(name, ignored);
            *error = name + ": cannot be written";
            return false;
        }
        *path = name;
        return true;
    }
    *error = "too many screenshots this second";
    return false;
}
