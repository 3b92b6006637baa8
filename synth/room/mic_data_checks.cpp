// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/mic_data_checks.h"

#include "bas/notices.h"
#include "params/records/instrument_data.h"
#include "params/records/interpolated_data.h"

#include <atomic>

namespace qndl {

namespace {
// Substitutes neutral values for instrument data that cannot be used. subModelTriplet tries a
// curve and hands failures to reportMicDataFault, whose flags last for the process.
std::atomic<bool> gReported[static_cast<int>(MicDataFault::kCount)];
}

void reportMicDataFault(MicDataFault fault, const InstrumentData& data, const char* what) {
    // exchange returns the old flag, so one caller warns even when threads race, and later
    // instruments with the same fault stay silent.
    if (!gReported[static_cast<int>(fault)].exchange(true))
        warningNotice("Instrument \"%s\": %s; a neutral value is used.", data.info.name.c_str(), what);
}

void subModelTriplet(const InterpolatedData& curve, float x, const std::vector<float>& neutral,
                     const InstrumentData& data, std::vector<float>& out) {
    out = neutral;
    if (curve.values.empty()) return;  // no curve: neutral and silent
    // A curve without keys counts as one point and needs three values; four keys need twelve.
    const size_t points = std::max<size_t>(curve.keys.size(), 1);
    if (curve.isValid() && curve.values.size() == 3 * points) {
        curve.evaluateVector(x, out, 3);
        return;
    }
    reportMicDataFault(MicDataFault::kBoardCurve, data, "a board curve is not a curve of three values");
}

}  // namespace qndl
