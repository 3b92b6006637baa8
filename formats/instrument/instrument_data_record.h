// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument-data record: the archive form of one InstrumentData, as
// preset data files and add-on instrument files store it (no chunk, no
// length: the next record follows directly).
//
// The record begins with a uint32 version. Versions 8 to 12 share the
// current layout (older ones lack some members, which then get fixed
// values; versions 8 to 10 carry one curve after the volume curve that is
// skipped); versions 0 to 5 and 7 have the version-2 layout; version 6 is
// refused (dorevuv:628); above 12 is the version error.
//
// Checks of the current layout (Corrupt Archive err#dorevuv:<n>): 637
// category above 13, 642 model mode above 3, 678 member 13 empty or its
// first value not greater than 0, 735 the quadratic-effect curves not of
// dimension 3, 736 the hammer hardness curve not of dimension 5, 826, 847,
// 848 members 64, 72, 73 not greater than 0, 882 no section notes, 884
// section notes not strictly increasing (unsigned), 897, 898, 900, 901 a
// section table whose length differs from the section count, 904 member 89
// not two values, 905 a listening position (members 112 to 114) of other
// than 0 or 3 values. Every "greater than 0" check refuses NaN.
//
// The writer writes version 12 with the newest sub-records, and applies the
// same checks to the record in memory: a record that would not read back
// fails the archive. Every curve written must be consistent (a broken
// invariant otherwise); records read from files always are.
#pragma once

#include "bas/archive.h"
#include "params/records/instrument_data.h"

namespace qndl {

inline constexpr uint32_t kInstrumentDataVersion = 12;
// The archive note of a record of the version-2 layout.
inline constexpr const char* kPreRuvNote = "pre_ruv";

// Reads one record into a default-constructed InstrumentData. No result:
// a record is usable only when the archive holds no error afterwards.
void readInstrumentData(InstrumentData& data, Archive& ar);
// Reads (as readInstrumentData) or writes by the archive's reading flag.
void serializeInstrumentData(InstrumentData& data, Archive& ar);
void writeInstrumentData(const InstrumentData& data, Archive& ar);

}  // namespace qndl
