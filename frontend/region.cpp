// Region from the header's country field. Two forms exist: up to three
// letters (J Japan, U America, E Europe) and, later, one hexadecimal digit
// whose bits allow Japan (1), Asia at 50 Hz (2), America (4) and Europe (8).
// A lone "E" or "A" is ambiguous between them; "E" is read as the letter
// (Europe), as most cartridges with it are European.
#include "frontend/region.h"
#include "frontend/settings.h"
#include <cctype>

namespace {
constexpr uint32_t kCountryField = 0x1F0;
constexpr uint32_t kFieldLength = 3;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

int region_from_header(const uint8_t* image, uint32_t size) {
    if (image == nullptr || size < kCountryField + kFieldLength) return REGION_US;
    char field[kFieldLength + 1] = {};
    for (uint32_t i = 0; i < kFieldLength; ++i) {
        const uint8_t c = image[kCountryField + i];
        field[i] = static_cast<char>(std::toupper(c < 0x80 ? c : ' '));
    }
    if (field[0] == 'E' && field[1] == 'U' && field[2] == 'R') return REGION_EU;   // "EUROPE" spelt out
    bool us = false, jp = false, eu = false, letters = false;
    for (char c : field) {
        if (c == 'U') us = letters = true;
        else if (c == 'J') jp = letters = true;
        else if (c == 'E') eu = letters = true;
    }
    if (!letters) {
        // One hexadecimal digit, the rest spaces.
        int digit = -1;
        for (char c : field) {
            if (c == ' ' || c == '\0') continue;
            if (digit >= 0) return REGION_US;   // more than one: not this form either
            digit = hex_value(c);
            if (digit < 0) return REGION_US;
        }
        if (digit <= 0) return REGION_US;
        us = digit & 4;
        jp = digit & 1;
        eu = digit & 8;
        if (!us && !jp && !eu) return REGION_JP;   // Asia at 50 Hz alone: the nearest is the domestic console
    }
    if (us) return REGION_US;
    if (jp) return REGION_JP;
    if (eu) return REGION_EU;
    return REGION_US;
}

console_model region_model(int region) {
    switch (region) {
    case REGION_EU: return console_model{0, 1};
    case REGION_JP: return console_model{1, 0};
    default: return console_model{0, 0};
    }
}

const char* region_name(int region) {
    switch (region) {
    case REGION_EU: return "EU";
    case REGION_JP: return "JP";
    default: return "US";
    }
}
