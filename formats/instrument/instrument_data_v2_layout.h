// SPDX-License-Identifier: GPL-3.0-or-later
// The version-2 layout of the instrument-data record (record versions 0 to
// 5 and 7, from the 2.x generation of the program). Read only; the record
// reader continues here after the version.
//
// The record gets the note "pre_ruv" and a fixed description; the members
// the layout lacks get fixed values or are converted from the old data.
// Checks besides those it shares with the current layout (dorevuv):
//   711  the second quadratic-effect vector not three values after the
//        repair of two-value vectors
//   712  a quadratic-effect vector that is not finite
//   713  a curve built from stored numbers (volume curve, member 53,
//        member 96, the character curves) that is not a valid curve
#pragma once

#include "bas/archive.h"
#include "params/records/instrument_data.h"

namespace qndl {

void readInstrumentDataV2Layout(InstrumentData& data, Archive& ar, uint32_t version);

}  // namespace qndl
