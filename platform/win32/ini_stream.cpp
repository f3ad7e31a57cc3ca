// The settings reader's INI parser on Windows (ini.h's ini_parse_stream):
// Debian ships inih only as a Linux library and its source package is not
// reachable from our build machines, so this builds the same rules in: BOM
// skipped, ';'/'#' comment lines, inline ';' comments after whitespace,
// [section], name=value or name:value, indented continuation lines passed
// again under the previous name, lines read 200 bytes at a time, and the
// first bad line's number returned (0 when none).
#include <ini.h>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
constexpr int kMaxLine = 200;
constexpr int kMaxName = 50;

char* rstrip(char* s) {
    char* p = s + std::strlen(s);
    while (p > s && std::isspace(static_cast<unsigned char>(*--p))) *p = '\0';
    return s;
}

char* lskip(char* s) {
    while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
    return s;
}

// The first of chars (any when null) or an inline comment's ';' after
// whitespace; the end of the string when neither comes.
char* find_chars_or_comment(char* s, const char* chars) {
    bool was_space = false;
    while (*s && (chars == nullptr || std::strchr(chars, *s) == nullptr) && !(was_space && *s == ';')) {
        was_space = std::isspace(static_cast<unsigned char>(*s)) != 0;
        ++s;
    }
    return s;
}

void copy_bounded(char* dest, const char* src, size_t size) {
    const size_t n = std::min(std::strlen(src), size - 1);
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}
}  // namespace

extern "C" int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
    char line[kMaxLine];
    char section[kMaxName] = "";
    char prev_name[kMaxName] = "";
    int lineno = 0;
    int error = 0;
    while (reader(line, kMaxLine, stream) != nullptr) {
        ++lineno;
        char* start = line;
        if (lineno == 1 && static_cast<unsigned char>(start[0]) == 0xEF && static_cast<unsigned char>(start[1]) == 0xBB &&
            static_cast<unsigned char>(start[2]) == 0xBF)
            start += 3;
        start = lskip(rstrip(start));
        if (*start == ';' || *start == '#') {
            // a comment line
        } else if (*prev_name && *start && start > line) {
            // An indented line goes on with the previous name's value.
            char* end = find_chars_or_comment(start, nullptr);
            if (*end) *end = '\0';
            rstrip(start);
            if (!handler(user, section, prev_name, start) && !error) error = lineno;
        } else if (*start == '[') {
            char* end = find_chars_or_comment(start + 1, "]");
            if (*end == ']') {
                *end = '\0';
                copy_bounded(section, start + 1, sizeof section);
                *prev_name = '\0';
            } else if (!error) {
                error = lineno;
            }
        } else if (*start) {
            char* end = find_chars_or_comment(start, "=:");
            if (*end == '=' || *end == ':') {
                *end = '\0';
                char* name = rstrip(start);
                char* value = end + 1;
                end = find_chars_or_comment(value, nullptr);
                if (*end) *end = '\0';
                value = lskip(value);
                rstrip(value);
                copy_bounded(prev_name, name, sizeof prev_name);
                if (!handler(user, section, name, value) && !error) error = lineno;
            } else if (!error) {
                error = lineno;
            }
        }
    }
    return error;
}
