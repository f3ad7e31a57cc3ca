// Files that hold what a player keeps (battery RAM, save states): where they
// live, and the file operations that can never leave a half-written file or
// destroy an old one. Every failure comes back as a short reason for the
// message the player sees.
#pragma once
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

// $XDG_DATA_HOME/velmora/KIND, or ~/.local/share/velmora/KIND when it is
// unset or not absolute (%APPDATA%\velmora\KIND on Windows). "" when the
// environment names no such folder.
std::string data_folder(const char* kind);

// The image's file name without folder and extension ("sonic" for
// /games/sonic.bin); "velmora-demo" for the built-in image (empty path).
std::string image_save_name(const char* image_path);

// Creates the folder and its missing parents. False with a reason.
bool make_folders(const std::string& folder, std::string* why);
// The same without the reason's wording: the error, and the folder it
// happened on in failed. Finding a file where a folder should be is no error
// here (make_folders checks the result).
std::error_code create_folders(const std::string& folder, std::string* failed);

// True when the folder path names a file in exists (a file named on the
// command line goes only where the player has made room for it); false with
// the reason: "FOLDER: no such folder" or "FOLDER: not a folder".
bool folder_exists_for(const std::string& path, std::string* why);

// Writes bytes to path through a temporary file in the same folder: written,
// flushed to the disk, then renamed over path. Either the whole new file is
// there afterwards or the old one is untouched.
bool write_file_atomic(const std::string& path, const void* bytes, size_t size, std::string* why);

// Reads at most limit bytes of a regular file. missing is set when it does
// not exist (a quiet case); size is the file's whole size, which may exceed
// what was read.
enum class read_result { ok, missing, failed };
read_result read_file_limited(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                              uint64_t* size, std::string* why);

// Renames path to path + ".bak" (or ".bak1" .. ".bak9" when taken), never
// replacing an existing file. kept gets the name used.
bool keep_as_backup(const std::string& path, std::string* kept, std::string* why);
