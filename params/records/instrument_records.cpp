// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/instrument_records.h"

namespace qndl {

// Overwrites each field of two settings records with fixed fallbacks; the second assigns its eight
// by position, so their order matters.
void HeadFilterSettings::setDefaults() {
    headAngle = 40.0f;
    levelDb = 1.0f;
    geometryValue = 6.0f;
    cornerFrequency = 2400.0f;
    keptValue = 0.18f;
    angleWarp = 0.45f;
}

void OutputProcessorSettings::setDefaults() {
    fields = {8.0f, 300.0f, -20.0f, 0.1f, 0.1f, 400.0f, 2400.0f, 12.0f};
}

}  // namespace qndl
