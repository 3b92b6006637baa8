// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata kept beside the user values of every preset.
#pragma once

#include "bas/file_path.h"

#include <array>
#include <cstdint>
#include <string>

namespace qndl {

struct PresetInfo {
    enum : int32_t {
        kBuiltInLibrary = 0,  // read from a built-in instrument-data file
        kAddOnLibrary = 1,    // read from an add-on instrument file
        kUser = 2,            // FXP file, host program or preset archive
    };

    int32_t kind = kUser;
    std::string versionStamp;
    std::string date;  // "%04d/%02d/%02d" or empty
    std::array<uint8_t, 16> digest{};  // MD5 of the payload last read
    std::string author;
    std::string name;
    std::string bank;
    // The file that holds the preset, empty when it has none.
    FilePath filePath;
    int32_t order = 0;
    std::string comment;
    // Stored in the preset's metadata; holds the name of the MIDI-mapping
    // set the preset uses (empty: none). Use the accessors below.
    std::string extraText;
    std::string referenceName;

    bool operator==(const PresetInfo& other) const = default;

    const std::string& midiMappingName() const { return extraText; }
    void setMidiMappingName(const std::string& mappingName) { extraText = mappingName; }
};

}  // namespace qndl
