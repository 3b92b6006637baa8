// SPDX-License-Identifier: GPL-3.0-or-later
// Operations on instrument identities and descriptions: comparison,
// display texts, the conversion of legacy identities and the picture of a
// description.
#pragma once

#include "params/records/instrument_id.h"

#include <string>

namespace qndl {

// Identity is name and variant, compared byte by byte; the label is not
// part of it.
bool operator==(const InstrumentId& a, const InstrumentId& b);
bool operator!=(const InstrumentId& a, const InstrumentId& b);
bool operator<(const InstrumentId& a, const InstrumentId& b);

// The identity names the description's model (name and variant equal).
bool matches(const InstrumentId& id, const InstrumentInfo& info);

// The label when set; "(unnamed instrument)" without a name; else
// name + "/" + variant, or the name alone without a variant.
std::string getDisplayName(const InstrumentId& id);

// The display name without a trailing "/" followed by text matching the
// variant (the variant read as a case-insensitive pattern); the display
// name unchanged when it does not end so.
std::string getDisplayNameWithoutVariant(const InstrumentId& id);

// Converts an identity written by the 2.x generation (a voicing-file name)
// into a current one; a current identity is only cleaned of blanks,
// control characters, "/" and upper case.
void convertLegacyName(InstrumentId& id);

// Renames a converted 2.x identity through the rename table and, when a row
// applied, converts the result again.
void applyRenameTable(InstrumentId& id);

// displayName, followed by "/" and displayVariant when that is not empty.
std::string getDisplayLabel(const InstrumentInfo& info);

// {name, variant, label = getDisplayLabel}.
InstrumentId getId(const InstrumentInfo& info);

// Converts the description's identity and, when it has no picture, takes
// picture and class from the picture table.
void normalize(InstrumentInfo& info);

}  // namespace qndl
