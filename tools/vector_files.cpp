// Reading single-instruction test vectors (see vector_files.h).
#include "tools/vector_files.h"
#include <zlib.h>

// The file is decompressed in 64 KiB chunks until gzread returns 0 at the end or a negative value
// on error. It is closed before that error check, so it is released either way. With exceptions
// off, unparsable text gives a discarded value, which is not an array and so is reported as such.
bool vector_file_read(const char* path, vector_json* cases, std::string* error) {
    gzFile f = gzopen(path, "rb");
    if (!f) {
        *error = "cannot read the file";
        return false;
    }
    std::string text;
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    gzclose(f);
    if (n < 0) {
        *error = "cannot decompress the file";
        return false;
    }
    *cases = vector_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!cases->is_array()) {
        *error = "not a JSON array of cases";
        return false;
    }
    return true;
}

// Cuts at the last '/' and then at the first ".json", so "v/ADD.w.json.gz" gives "ADD.w".
std::string vector_file_stem(const char* path) {
    std::string s = path;
    std::size_t slash = s.find_last_of('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    std::size_t dot = s.find(".json");
    if (dot != std::string::npos) s = s.substr(0, dot);
    return s;
}

// The number is read as 64 bits and truncated, so -1 becomes 0xFFFFFFFF.
uint32_t vector_u32(const vector_json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return 0;
    return static_cast<uint32_t>(it->get<int64_t>());
}
