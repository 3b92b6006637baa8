// SPDX-License-Identifier: GPL-3.0-or-later
// The identity of an instrument model and its description texts.
#pragma once

#include <cstdint>
#include <string>

namespace qndl {

// Identity of an instrument model: name and variant identify it; the label
// is a display text carried along.
struct InstrumentId {
    std::string name;
    std::string variant;
    std::string label;

    // Empties name and variant; the label stays.
    void clearNameAndVariant();
};

// The description part of an instrument's data.
struct InstrumentInfo {
    int32_t category = 0;  // instrument class 0..14
    std::string name = "??";
    std::string variant;
    std::string shortName;
    std::string displayName;
    std::string displayVariant;
    std::string version = "1.0";
    std::string extraText1;
    std::string description;
    std::string picture;  // "instr_pic/" + file name, or empty
    std::string extraText2;

    // Category 0, name "??", version "1.0", every other text empty except
    // extraText2, which is left as it is.
    void reset();
};

}  // namespace qndl
