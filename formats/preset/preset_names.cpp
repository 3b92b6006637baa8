// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/preset_names.h"

#include "bas/clock_source.h"
#include "bas/product.h"
#include "bas/string_utils.h"

#include <ctime>

namespace qndl {

namespace {

// Builds the short texts a preset needs and repairs names that passed through a file name. Making
// a file name loses information, since a slash becomes an underscore; the repair compares that
// name with the FXP program name and puts the slashes back. The functions share no state and work
// on bytes, with one helper that keeps a cut from splitting a UTF-8 character.
bool isPathSeparatorStandIn(char c) {
    return c == '_' || c == ':' || c == '\\' || c == '/';
}

// Start of the UTF-8 character that holds byte `at` (continuation bytes
// are 10xxxxxx).
std::size_t characterStart(const std::string& text, std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u) {
        --at;
    }
    return at;
}

}  // namespace

std::string presetVersionStamp() {
    return std::string("Sonavire ") + product::kEdition + " " + product::kVersion + "/" +
           product::kBuildDate;
}

std::string presetNameToFileName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == '/' || c == '\0') {
            c = '_';
        }
    }
    if (out.size() > kMaxPresetFileNameBytes) {
        // A three-byte character at bytes 198 to 200 would straddle the limit, so the cut moves
        // back and leaves 198 bytes.
        out.resize(characterStart(out, kMaxPresetFileNameBytes));
    }
    if (!out.empty() && out.find_first_not_of('.') == std::string::npos) {
        out.assign(out.size(), '_');
    }
    return out;
}

std::string restoreNameFromProgramName(const std::string& name, const std::string& programName) {
    std::string result;
    std::size_t i = 0;
    for (; i < name.size() && i < programName.size(); ++i) {
        if (name[i] == programName[i]) {
            result += name[i];
        } else if (programName[i] == '/' && isPathSeparatorStandIn(name[i])) {
            result += '/';
        } else {
            return name;
        }
    }
    // The program name must be used up completely: "a_b" with "a/b" gives "a/b", but "a_b" with
    // "a/bc" is returned unchanged.
    if (i < programName.size()) {
        return name;
    }
    // Past the end of the program name nothing shows where a slash stood, so the rest is taken as
    // it is.
    result.append(name, i, std::string::npos);
    return result;
}

std::string currentDateString() {
    const std::time_t now = wallClockTime();
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
        return std::string();
    }
    return Formatter("%04d/%02d/%02d") % (local.tm_year + 1900) % (local.tm_mon + 1) % local.tm_mday;
}

std::string programSlotName(int index) {
    return Formatter("Program%d") % index;
}

}  // namespace qndl
