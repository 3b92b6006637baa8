// Equality of stored values for change detection: like ==, except that two
// NaN floats are the same value. A NaN that compared unequal to itself would
// make its group look changed at every comparison.
#pragma once

#include "params/interpolated_data.h"
#include "params/mic_settings.h"
#include "params/note_profile.h"

#include <cmath>
#include <string>
#include <vector>

namespace qndl {

inline bool sameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

template <typename T>
bool sameValue(const T& a, const T& b) {
    return a == b;
}

template <typename T>
bool sameValue(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
    return true;
}

inline bool sameValue(const InterpolatedData& a, const InterpolatedData& b) {
    return a.logKeys == b.logKeys && a.ids == b.ids && sameValue(a.keys, b.keys) &&
           sameValue(a.values, b.values);
}

inline bool sameValue(const MicSettings& a, const MicSettings& b) {
    return a.enabled == b.enabled && sameValue(a.position, b.position) &&
           sameValue(a.levels, b.levels) && sameValue(a.delays, b.delays);
}

inline bool sameValue(const ProfilData& a, const ProfilData& b) { return equalNoteProfiles(a, b); }

}  // namespace qndl
