// Single-instruction test vectors as both vector runners read them: a gzip'd
// JSON array of cases, parsed with nlohmann::json.
#pragma once
#include <nlohmann/json.hpp>
#include <cstdint>
#include <string>

using vector_json = nlohmann::json;

// Reads and parses the file into cases (an array). False with the reason in
// error when the file cannot be read or is not a JSON array.
bool vector_file_read(const char* path, vector_json* cases, std::string* error);

// The file's name without folder and ".json.gz" ("ADD.w", "dd_cb____06").
std::string vector_file_stem(const char* path);

// A number member as 32 bits (0 when absent or not a number).
uint32_t vector_u32(const vector_json& object, const char* key);
