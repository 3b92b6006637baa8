// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of fields that the current layout of the instrument-data record and
// its version-2 layout store alike. Each works in the archive's direction;
// those that end in a check return false once the record must stop.
#pragma once

#include "bas/archive.h"
#include "params/records/instrument_data.h"

namespace qndl {

// Members 4 to 8.
void transferModelScalars(Archive& ar, InstrumentData& d);
// Members 9, 11, 59 and 10, in that order.
void transferEarlyScalars(Archive& ar, InstrumentData& d);
// Member 54 (complex value), 55, 56, 57 and 58.
void transferComplexAndTables(Archive& ar, InstrumentData& d);
// Members 60 to 63, 67 and 68 (when stored; emptied otherwise), 64 (greater
// than 0, dorevuv:826), 65 and 66.
[[nodiscard]] bool transferInharmonicity(Archive& ar, InstrumentData& d, bool vectorsStored);
// Members 71, 72 and 73; 72 and 73 greater than 0 (847, 848).
[[nodiscard]] bool transferPositiveScalars(Archive& ar, InstrumentData& d);
// The nested records of members 105 to 109.
void transferNestedRecords(Archive& ar, InstrumentData& d);
// Members 74 to 94 (member 77 emptied when not stored), with the section
// checks 882, 884, 897, 898, 900, 901 and 904.
[[nodiscard]] bool transferSectionTables(Archive& ar, InstrumentData& d, bool member77Stored);

// The reference frequencies of instruments that store none: 46 values of a
// stretched chromatic scale whose 14th value is 440 Hz.
void setDefaultReferenceFrequencies(InstrumentData& d);

}  // namespace qndl
