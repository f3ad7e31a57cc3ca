// Decoding cheat codes and reading a cartridge's cheats file (see cheat_codes.h).
//
// A Game Genie code is eight characters of the alphabet below, five bits
// each, 40 bits in all. Written as bit letters, the characters hold
//   ijklm nopIJ KLMNO PABCD EFGHd efgha bcQRS TUVWX
// where the address is ABCDEFGH IJKLMNOP QRSTUVWX and the word put there is
// abcdefgh ijklmnop.
#include "frontend/cheat_codes.h"
#include "frontend/save_files.h"
#include "machine/machine.h"
#include <cctype>
#include <cstring>
#include <filesystem>
#include <sstream>

// Codes added by cheats_start before the cheats file's own, with no location prefix in their
// warnings.
std::vector<std::string> cheat_codes_given;

namespace {
// 32 characters, so each stands for its index as a five-bit value.
constexpr const char* kGenieLetters = "ABCDEFGHJKLMNPRSTVWXYZ0123456789";
constexpr size_t kLargestFile = 64 * 1024;

int genie_value(char c) {
    const char* at = std::strchr(kGenieLetters, std::toupper(static_cast<unsigned char>(c)));
    // strchr would match the string's terminator for '\0', giving 32, so '\0' is refused outright.
    // Lower-case letters pass through toupper.
    return c != '\0' && at != nullptr ? static_cast<int>(at - kGenieLetters) : -1;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Digits are shifted in from the right, so "FF0123" gives 0xFF0123. An empty string fails even
// though it has no bad digit.
bool parse_hex(const std::string& text, uint32_t* out) {
    uint32_t v = 0;
    for (char c : text) {
        const int d = hex_value(c);
        if (d < 0) return false;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    *out = v;
    return !text.empty();
}

// Callers pass exactly eight letters, which fill 40 bits, the first letter landing in bits 39..35.
bool parse_genie(const std::string& letters, cheat_patch* out, std::string* why) {
    uint64_t bits = 0;
    for (char c : letters) {
        const int v = genie_value(c);
        if (v < 0) {
            *why = std::string("'") + c + "' is not a Game Genie letter";
            return false;
        }
        bits = bits << 5 | static_cast<uint64_t>(v);
    }
    // bits 39..0: ijklmnop IJKLMNOP ABCDEFGH defgh abc QRSTUVWX
    auto field = [bits](int high, int width) { return static_cast<uint32_t>(bits >> (high - width + 1)) & ((1u << width) - 1); };
    const uint32_t data_low = field(39, 8);          // ijklmnop
    const uint32_t address_mid = field(31, 8);       // IJKLMNOP
    const uint32_t address_high = field(23, 8);      // ABCDEFGH
    const uint32_t data_defgh = field(15, 5);        // defgh
    const uint32_t data_abc = field(10, 3);          // abc
    const uint32_t address_low = field(7, 8);        // QRSTUVWX
    out->kind = CHEAT_ROM_WORD;
    out->address = address_high << 16 | address_mid << 8 | address_low;
    // The word's top byte is abc followed by defgh, and its low byte is ijklmnop.
    out->value = static_cast<uint16_t>((data_abc << 5 | data_defgh) << 8 | data_low);
    return true;
}

bool parse_replay(const std::string& address, const std::string& value, cheat_patch* out, std::string* why) {
    uint32_t a = 0, v = 0;
    if (address.size() != 6 || !parse_hex(address, &a) || (value.size() != 4 && value.size() != 2) ||
        !parse_hex(value, &v)) {
        *why = "an Action Replay code is six hex digits, a colon and four (or two) hex digits";
        return false;
    }
    out->address = a;
    out->value = static_cast<uint16_t>(v);
    // Addresses below 0x400000 are the cartridge; higher ones are RAM, where two digits make a
    // byte write. "FF0123:05" becomes a RAM byte of 0x05 at FF0123.
    if (a < 0x400000) {
        if (value.size() != 4) {
            *why = "a cartridge patch needs a four-digit value";
            return false;
        }
        out->kind = CHEAT_ROM_WORD;
    } else {
        out->kind = value.size() == 4 ? CHEAT_RAM_WORD : CHEAT_RAM_BYTE;
    }
    return true;
}

// The table's own refusals of what decoded (an odd address, ROM beyond the map, ...).
bool check_patch(const cheat_patch& p, std::string* why) {
    // Only the low 24 bits count. A Genie code can decode to any 24-bit address, and it is kept
    // only if that address lies in the cartridge and is even.
    const uint32_t a = p.address & 0xFFFFFF;
    if (p.kind == CHEAT_ROM_WORD && a >= 0x400000) *why = "not a cartridge address";
    else if (p.kind == CHEAT_ROM_WORD && (a & 1) != 0) *why = "a cartridge word at an odd address";
    else if (p.kind != CHEAT_ROM_WORD && a < 0xE00000) *why = "neither a cartridge nor a work RAM address";
    else if (p.kind == CHEAT_RAM_WORD && (a & 1) != 0) *why = "a word at an odd address";
    else return true;
    return false;
}
}  // namespace

bool cheat_parse(const std::string& text, cheat_patch* out, std::string* why) {
    cheat_patch p{};
    bool ok = false;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        ok = parse_replay(text.substr(0, colon), text.substr(colon + 1), &p, why);
    } else if (text.size() == 10 && parse_hex(text, &p.address)) {
        ok = parse_replay(text.substr(0, 6), text.substr(6), &p, why);
    } else if (text.size() == 9 && text[4] == '-') {
        // The dash after the fourth letter is dropped, so ABCD-EFGH decodes as ABCDEFGH.
        ok = parse_genie(text.substr(0, 4) + text.substr(5), &p, why);
    } else if (text.size() == 8) {
        ok = parse_genie(text, &p, why);
    } else {
        *why = "a Game Genie code is ABCD-EFGH, an Action Replay code FFxxxx:yyyy";
    }
    // A decoded code still goes through check_patch, and *out is written only when both succeed.
    if (!ok || !check_patch(p, why)) return false;
    *out = p;
    return true;
}

std::string cheat_refusal(const std::string& code, const std::string& why) {
    return code + ": not a cheat code (" + why + ")";
}

std::string cheats_file_path(const char* image_path) {
    const std::string folder = data_folder("cheats");
    if (folder.empty()) return "";
    return (std::filesystem::path(folder) / (image_save_name(image_path) + ".cht")).string();
}

int cheats_start(const char* image_path, std::vector<std::string>* warnings) {
    // Earlier cheats are cleared first, so each start rebuilds the table from the given codes and
    // then the file's lines.
    cheats_clear();
    auto add = [warnings](const std::string& code, const std::string& where) {
        cheat_patch p{};
        std::string why;
        const char* full = nullptr;
        // A code that fails to decode is reported with its reason. One that decodes but is refused
        // by cheats_add is reported with that call's text.
        if (!cheat_parse(code, &p, &why)) warnings->push_back(where + cheat_refusal(code, why));
        else if (!cheats_add(p, &full)) warnings->push_back(where + code + ": not used (" + full + ")");
    };
    for (const std::string& code : cheat_codes_given) add(code, "");

    const std::string path = cheats_file_path(image_path);
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string why;
    // A missing file, or no cheats folder, gives no warning and adds nothing.
    const read_result r = path.empty() ? read_result::missing : read_file_limited(path, kLargestFile, &bytes, &size, &why);
    // size is the file's full size, so a file over 64 KB gets a warning and none of its lines are
    // used.
    if (r == read_result::failed) warnings->push_back(path + ": " + why);
    else if (r == read_result::ok && size > kLargestFile) warnings->push_back(path + ": too large for a cheats file");
    else if (r == read_result::ok) {
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            std::istringstream words(line);
            std::string code;
            // Only the first word of a line is the code; blank lines and lines starting with '#'
            // are skipped. number counts every line, so warnings name the file's own line.
            if (!(words >> code) || code[0] == '#') continue;   // the rest of the line describes the code
            add(code, path + ":" + std::to_string(number) + ": ");
        }
    }
    if (cheats_patch_image()) machine_reset();   // the reset vectors may be patched too
    return cheats_count();
}
