// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument extras record: a block of 38 values of an instrument's
// data stored as a record of its own (InstrumentExtras).
//
// Versions 8 and 9 store the block member by member (member 35, the three
// microphone path tables, then members 1 to 33, and from version 9 member
// 34). Versions 0 to 7 stored another selection of values; the reader
// converts them, taking member 26 from the archive note "tri" that the
// string-count record of the same instrument leaves. The writer writes
// version 9.
//
// Checks (Corrupt Archive err#dorevuv:<n>):
//   305  member 1 negative or NaN (0 reads as 15)
//   397  member 30 not exactly four values
//   378  an old record and no "tri" note in the archive
//   379  an old record and a "tri" note of 0
// and, for stored data the layout leaves open:
//   306  the three microphone path tables of unequal lengths
//   307  an old record whose path-table lists hold fewer than two entries
//   308  an old record whose curve 11, 12 or 26 built from stored numbers is
//        not a valid curve (non-finite values, or a "tri" note below 22
//        that would give descending keys)
#pragma once

#include "bas/archive.h"
#include "params/records/instrument_records.h"

namespace qndl {

inline constexpr uint32_t kInstrumentExtrasVersion = 9;

void readInstrumentExtras(InstrumentExtras& extras, Archive& ar);
void serializeInstrumentExtras(InstrumentExtras& extras, Archive& ar);

}  // namespace qndl
