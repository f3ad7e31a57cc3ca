// Checks of a loaded image before it runs, its header's name, and the words
// a player reads when it stops (see cartridge_check.h).
#include "frontend/cartridge_check.h"
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
// A cartridge starts with the 68000's 64 vectors; nothing shorter is one.
constexpr uint32_t kVectorTable = 256;
// At reset the 68000 fetches its first instruction from the start address;
// only the cartridge's ROM (the first 4 MB) holds anything then.
constexpr uint32_t kRomSpace = 0x400000;
// How much of the start decides whether the file is text.
constexpr uint32_t kTextSample = 4096;

constexpr uint32_t kOverseasName = 0x150, kDomesticName = 0x120, kNameLength = 48;

struct signature {
    const char* bytes;
    uint32_t length;
    const char* what;
};
// Formats a player may pick by mistake, by their first bytes. Zip and gzip
// are opened as archives before this (their contents are checked instead).
constexpr signature kSignatures[] = {
    {"\x89PNG\r\n\x1A\n", 8, "a PNG picture"},
    {"\xFF\xD8\xFF", 3, "a JPEG picture"},
    {"GIF87a", 6, "a GIF picture"},
    {"GIF89a", 6, "a GIF picture"},
    {"%PDF-", 5, "a PDF document"},
    {"\x7F" "ELF", 4, "a program for Linux (ELF)"},
    {"7z\xBC\xAF\x27\x1C", 6, "a 7-Zip archive"},
    {"Rar!\x1A\x07", 6, "a RAR archive"},
    {"\xFD" "7zXZ", 5, "an xz-compressed file"},
    {"BZh", 3, "a bzip2-compressed file"},
};

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// "MZ" and, where its header says, "PE\0\0": a Windows program.
bool is_windows_program(const uint8_t* image, uint32_t size) {
    if (size < 0x40 || image[0] != 'M' || image[1] != 'Z') return false;
    const uint32_t pe = image[0x3C] | image[0x3D] << 8 | image[0x3E] << 16 | static_cast<uint32_t>(image[0x3F]) << 24;
    return pe <= size - 4 && std::memcmp(image + pe, "PE\0\0", 4) == 0;
}

// Printable characters, tabs and line ends, in valid UTF-8 (a sequence cut
// by the end of the sample counts). Every cartridge's vector table has bytes
// below 0x20 or bytes no UTF-8 text has.
bool is_text(const uint8_t* image, uint32_t size) {
    const uint32_t n = size < kTextSample ? size : kTextSample;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = image[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
        if (c < 0x20 || c == 0x7F) return false;
        if (c < 0x80) continue;
        const int follow = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (follow < 0) return false;
        for (int k = 1; k <= follow && i + k < n; ++k)
            if ((image[i + k] & 0xC0) != 0x80) return false;
        i += static_cast<uint32_t>(follow);
    }
    return true;
}
}  // namespace

bool cartridge_plausible(const uint8_t* image, uint32_t size, std::string* why) {
    char text[120];
    if (size == 0 || image == nullptr) {
        *why = "the file is empty";
        return false;
    }
    for (const signature& s : kSignatures) {
        if (size >= s.length && std::memcmp(image, s.bytes, s.length) == 0) {
            *why = s.what;
            return false;
        }
    }
    if (is_windows_program(image, size)) {
        *why = "a program for Windows";
        return false;
    }
    if (is_text(image, size)) {
        *why = "a text file";
        return false;
    }
    if (size < kVectorTable) {
        std::snprintf(text, sizeof text, "only %u byte%s, less than the 68000's vector table", size,
                      size == 1 ? "" : "s");
        *why = text;
        return false;
    }
    const uint32_t start = be32(image + 4) & 0xFFFFFF;
    if (start & 1) {
        std::snprintf(text, sizeof text, "its start address %06X is odd, which no 68000 program has", start);
        *why = text;
        return false;
    }
    const uint32_t rom = size < kRomSpace ? size : kRomSpace;
    if (start >= rom) {
        std::snprintf(text, sizeof text, "its start address %06X lies outside its %u bytes", start, size);
        *why = text;
        return false;
    }
    return true;
}

std::string cartridge_refusal_text(const char* path, const std::string& why) {
    return std::string(path) + ": not a Mega Drive cartridge image (" + why + ")";
}

std::string cartridge_header_name(const uint8_t* image, uint32_t size) {
    for (const uint32_t at : {kOverseasName, kDomesticName}) {
        if (image == nullptr || size < at + kNameLength) continue;
        std::string name;
        for (uint32_t i = 0; i < kNameLength; ++i) {
            const char c = static_cast<char>(image[at + i]);
            if (c < 0x20 || c > 0x7E) continue;
            if (c == ' ' && (name.empty() || name.back() == ' ')) continue;
            name += c;
        }
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!name.empty()) return name;
    }
    return "";
}

std::string cartridge_stopped_text(const char* path, const char* technical) {
    std::string sentence;
    unsigned address = 0;
    if (std::sscanf(technical, "Invalid instruction @ %x", &address) == 1) {
        char text[64];
        std::snprintf(text, sizeof text, "invalid instruction at %08X", address);
        sentence = text;
    } else if (std::strncmp(technical, "Out of memory", 13) == 0) {
        sentence = "the emulator ran out of memory";
    } else {
        sentence = technical;
        if (!sentence.empty()) sentence[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence[0])));
    }
    const std::string name = path[0] != '\0' ? path : "the built-in demo";
    return name + ": The cartridge stopped: " + sentence + "\n(" + technical + ")";
}
