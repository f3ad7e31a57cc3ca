// The recent-cartridges list: the last cartridges opened, newest first, kept
// in recent.txt in the user-data folder (one absolute path a line) and
// rewritten atomically whenever a cartridge opens.
#pragma once
#include <string>
#include <vector>

inline constexpr int kRecentCapacity = 10;

// recent.txt's path; "" when the environment names no data folder.
std::string recent_file_path();
// The list as the file holds it (paths that no longer exist included);
// empty when there is no file.
std::vector<std::string> recent_read();
// Puts path (made absolute) first, drops its older place and anything past
// the capacity, and writes the file. False with *why when it cannot be written.
bool recent_add(const char* path, std::string* why);
