// SPDX-License-Identifier: GPL-3.0-or-later
// The curve record: an InterpolatedData inside an enclosing record.
//
//   uint32  version            written 3; 0 to 3 are read
//   uint32  key count n, then n float32 keys
//   uint32  value count m, then m float32 values (key-major)
//   uint32  id count k, then k int32 ids   (version >= 2; k is 0 or n)
//
// Ids are written only when they are not 1..n in key order; a reader
// renumbers absent or empty ids 1..n. The dimension is recomputed and the
// log-keys flag cleared on reading.
//
// Bytes from a file may break the curve's consistency rules (value count
// not a multiple of the key count, an id count other than 0 or n, descending
// keys, non-finite numbers, bad or repeated ids). Such a record fails the
// archive with "Corrupt Archive err#ipdata:221" (value count), ":222" (id
// count) or ":193" (the rest), and a curve whose read failed is left empty,
// so that a curve in memory is always consistent.
#pragma once

#include "bas/archive.h"
#include "params/records/interpolated_data.h"

namespace qndl {

inline constexpr uint32_t kCurveRecordVersion = 3;

void readCurve(Archive& ar, InterpolatedData& curve);
// Reads a curve record that the layout stores and nobody keeps.
void skipCurve(Archive& ar);
// Reads (as readCurve) or writes by the archive's reading flag. Writing a
// curve that breaks its consistency rules is a broken invariant.
void serializeCurve(Archive& ar, InterpolatedData& curve);

}  // namespace qndl
