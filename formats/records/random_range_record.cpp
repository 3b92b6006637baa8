// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/random_range_record.h"

#include "formats/records/record_io.h"

namespace qndl {

namespace {

constexpr int kModeCheck = 1001;

}  // namespace

void readRandomRange(Archive& ar, AutoRandomizeRange& range) {
    uint32_t version = 0;
    static_cast<void>(readRecordVersion(ar, kRandomRangeVersion, version));  // a version error stays in the archive
    range.enabled = ar.readInt32();
    // A stored mode other than 1 is refused and not taken over: the strike
    // point's range stays multiplicative in memory.
    const int32_t mode = ar.readInt32();
    if (!checkSubRecordValue(ar, mode == AutoRandomizeRange::kMultiplicative, kModeCheck)) {
        return;
    }
    range.mode = mode;
    range.low = ar.readFloat();
    range.high = ar.readFloat();
}

void serializeRandomRange(Archive& ar, AutoRandomizeRange& range) {
    if (ar.isReading()) {
        readRandomRange(ar, range);
        return;
    }
    ar.writeUInt32(kRandomRangeVersion);
    ar.writeInt32(range.enabled);
    ar.writeInt32(range.mode);
    ar.writeFloat(range.low);
    ar.writeFloat(range.high);
}

}  // namespace qndl
