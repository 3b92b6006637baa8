// SPDX-License-Identifier: GPL-3.0-or-later
// Equality of stored values for change detection: like ==, except that two
// NaN floats are the same value. A NaN that compared unequal to itself would
// make its group look changed at every comparison. Values with equal bytes
// are always the same, so float vectors are compared by bytes first.
#pragma once

#include "params/records/auto_randomize_range.h"
#include "params/records/interpolated_data.h"
#include "params/records/mic_settings.h"
#include "params/records/note_profile.h"
#include "params/records/temperaments.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace qndl {

// Equal bytes of two arrays of n 4- or 8-byte elements; the short arrays
// most records hold are compared without a library call.
template <typename T>
bool sameBytes(const T* a, const T* b, size_t n) {
    static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 4 || sizeof(T) == 8));
    using Word = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    if (n > 8) return std::memcmp(a, b, n * sizeof(T)) == 0;
    for (size_t i = 0; i < n; ++i) {
        Word x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y) return false;
    }
    return true;
}

inline bool sameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

template <typename T>
bool sameValue(const T& a, const T& b) {
    return a == b;
}

template <typename T>
bool sameValue(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    // Equal bytes are the same values (a NaN is the same as itself), and
    // unchanged curves are the common case: comparing bytes settles them.
    if constexpr (std::is_floating_point_v<T>)
        if (sameBytes(a.data(), b.data(), a.size())) return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
    return true;
}

inline bool sameValue(const InterpolatedData& a, const InterpolatedData& b) {
    return a.logKeys == b.logKeys && a.ids.size() == b.ids.size() &&
           sameBytes(a.ids.data(), b.ids.data(), a.ids.size()) && sameValue(a.keys, b.keys) &&
           sameValue(a.values, b.values);
}

inline bool sameValue(const MicSettings& a, const MicSettings& b) {
    return a.enabled == b.enabled && sameValue(a.position, b.position) &&
           sameValue(a.levels, b.levels) && sameValue(a.delays, b.delays);
}

inline bool sameValue(const AutoRandomizeRange& a, const AutoRandomizeRange& b) {
    return a.enabled == b.enabled && a.mode == b.mode && sameValue(a.low, b.low) && sameValue(a.high, b.high);
}

inline bool sameValue(const KeyboardMapping& a, const KeyboardMapping& b) {
    return sameValue(a.referenceFrequency, b.referenceFrequency) && a.middleNote == b.middleNote &&
           a.referenceNote == b.referenceNote && a.formalOctaveDegree == b.formalOctaveDegree &&
           a.keyMap == b.keyMap && a.name == b.name;
}

inline bool sameValue(const MicrotonalTuning& a, const MicrotonalTuning& b) {
    return a.enabled == b.enabled && a.scaleName == b.scaleName && sameValue(a.steps, b.steps) &&
           sameValue(a.keyboardMapping, b.keyboardMapping);
}

// As equalNoteProfiles: two constant spectra are the same when their
// values are.
inline bool sameValue(const NoteProfile& a, const NoteProfile& b) {
    if (!sameValue(a.noteKey, b.noteKey)) return false;
    if (a.spectrum.isConstant() && b.spectrum.isConstant())
        return sameValue(a.spectrum.values[0], b.spectrum.values[0]);
    return sameValue(a.spectrum, b.spectrum);
}

}  // namespace qndl
