// SPDX-License-Identifier: GPL-3.0-or-later
// Identities written by the 2.x generation of the product.
//
// Its presets named their instrument after the voicing file of the model
// ("Concert Grand.txt"). These tables and the conversion turn such names
// into the identities of the models that ship with this program; identities
// of the current generation pass through unchanged apart from cleaning.
#pragma once

#include <span>
#include <string>

namespace qndl {

// The marker that every converted legacy name begins with.
inline constexpr const char* kLegacyNameMarker = "snv2$";

struct LegacyRename {  // whole voicing-file name, old to new
    const char* oldName;
    const char* newName;
};

struct LegacyElectricPiano {  // step 5 of the conversion
    const char* specialNames[3];
    const char* targetNames[2];
    const char* label;
};

struct InstrumentRenameRow {  // "*" as old variant: any; as new variant: keep
    const char* oldName;
    const char* oldVariant;
    const char* newName;
    const char* newVariant;
};

struct InstrumentPictureRow {
    const char* name;
    const char* pictureFile;  // under "instr_pic/" of the layout resources
    int instrumentClass;
};

std::span<const LegacyRename> legacyFixedRenames();          // 7 rows
const LegacyElectricPiano& legacyElectricPiano();
std::span<const char* const> legacyFamilyPrefixes();          // 6 rows
std::span<const InstrumentRenameRow> instrumentRenameTable();  // 15 rows
std::span<const InstrumentPictureRow> instrumentPictureTable();  // 10 rows

// Drops every byte that is 32 or less as a signed char (blanks, controls,
// bytes from 128 up) and every '/', and lower-cases A to Z.
std::string cleanLegacyText(const std::string& text);

// The conversion of one identity, in place (the label only changes for
// the electric-piano models).
void convertLegacyIdentity(std::string& name, std::string& variant, std::string& label);

// Applies the rename table; true when a row applied (the result has then
// been converted again).
bool applyInstrumentRenameTable(std::string& name, std::string& variant, std::string& label);

}  // namespace qndl
