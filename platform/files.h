// The few file operations the front end's file code (std::filesystem and
// fstream) cannot say portably: where a user's data, settings and pictures
// live, claiming a new
// file for oneself, making written data and renames reach the disk, and a
// rename that never replaces anything. Errors come back as std::error_code
// in the generic category where the host gives an errno-like cause.
#pragma once
#include <string>
#include <system_error>

// The folder a user's data goes under: $XDG_DATA_HOME, else ~/.local/share
// (absolute ones only); %APPDATA% on Windows. "" when the environment names
// none; plat_user_data_unset says which variables were looked at.
std::string plat_user_data_home();
const char* plat_user_data_unset();
// The folder a user's settings go under: $XDG_CONFIG_HOME, else ~/.config
// (absolute ones only); %APPDATA% on Windows. "" when none is named.
std::string plat_user_config_home();
// The user's pictures folder: $XDG_PICTURES_DIR, else ~/Pictures; on
// Windows the shell's known Pictures folder, else %USERPROFILE%\Pictures.
// "" when none is known; plat_user_pictures_unset says what was missing.
std::string plat_user_pictures();
const char* plat_user_pictures_unset();

// Creates path as a new empty file (readable by all, writable by its owner,
// as far as the umask allows), failing with errc::file_exists when anything is there, a link included.
bool plat_create_new_file(const std::string& path, std::error_code* error);
// Makes a written file's contents reach the disk.
bool plat_sync_file(const std::string& path, std::error_code* error);
// Makes the renames inside folder reach the disk (nothing to do where the
// file system keeps them with the file).
void plat_sync_folder(const std::string& folder);
// Renames from to to, failing with errc::file_exists when to exists.
bool plat_rename_no_replace(const std::string& from, const std::string& to, std::error_code* error);
