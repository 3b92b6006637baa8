// SPDX-License-Identifier: GPL-3.0-or-later
// Soft checks of the instrument data the microphone paths, renderers and
// room reverb read: numbers held in range, three-value curves of a board
// with a neutral value when they cannot be evaluated, and one warning per
// kind of fault in the process.
//
// Threads: model-update
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace qndl {

struct InstrumentData;
struct InterpolatedData;

enum class MicDataFault : int {
    kReferencePoint = 0,
    kKeyList,
    kBoardCurve,
    kStoredPaths,
    kRendererTables,
    kReverbLists,
    kSampleRate,
    kCount,
};

// Warns "Instrument "<name>": <what>; ..." once per fault kind in the process.
void reportMicDataFault(MicDataFault fault, const InstrumentData& data, const char* what);

// v clamped to [lo, hi]; fallback when v is NaN.
template <typename T>
T heldInRange(T v, T lo, T hi, T fallback) {
    return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
}

// A board curve of three values at x into out (3 entries). A curve without
// values gives `neutral`; one that is not valid or not of three values gives
// `neutral` with the kBoardCurve warning.
void subModelTriplet(const InterpolatedData& curve, float x, const std::vector<float>& neutral,
                     const InstrumentData& data, std::vector<float>& out);

}  // namespace qndl
