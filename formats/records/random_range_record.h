// SPDX-License-Identifier: GPL-3.0-or-later
// The random-range record: one AutoRandomizeRange.
//
//   uint32  version   written 1; 0 and 1 are read (same layout)
//   int32   enabled
//   int32   mode      must be 1 (multiplicative) when read: dorevuv 1001
//   float32 low
//   float32 high
#pragma once

#include "bas/archive.h"
#include "params/records/auto_randomize_range.h"

namespace qndl {

inline constexpr uint32_t kRandomRangeVersion = 1;

void readRandomRange(Archive& ar, AutoRandomizeRange& range);
void serializeRandomRange(Archive& ar, AutoRandomizeRange& range);

}  // namespace qndl
