// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/note_rail_layout.h"

#include "bas/notices.h"
#include "params/sync/all_user_params_record.h"

#include <cmath>

namespace qndl {
namespace {

// Turns an instrument's key data into a row of keys with pixel columns. The update from the record
// copies the fields it needs and hands them to the update from a status, which compares them with
// the keys of the last call, rewrites the keys and assigns columns from left to right. The shift
// for note 60 reads those columns and the stored width, so it needs an update first.
constexpr int kPianoWidths[12] = {7, 6, 7, 6, 7, 7, 6, 6, 6, 6, 6, 7};

bool isBlack(int pitchClass) {
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

float at(const std::vector<float>& values, size_t i) { return i < values.size() ? values[i] : 0.0f; }

}  // namespace

// Tries the reference key and its octaves from the lowest up and uses the first whose rounded note
// fits. With 88 keys from note 21, reference index 39 and left margin 1, note 24 starts at 1 + 3 *
// 7 = 22, and the shift is 253 - 231 - 22 = 0.
int RailLayout::middleCShift() const {
    if (keysPerOctave != 12 || lastWidth != nominalWidth) return 0;
    for (int j = -3; j <= 2; ++j) {
        const int index = referenceKey + 12 * j;
        if (index < 0 || index >= static_cast<int>(keys.size())) continue;
        if (std::lround(keys[static_cast<size_t>(index)].note) != 60 + 12 * j) continue;
        return 253 + 77 * j - keys[static_cast<size_t>(index)].x0;
    }
    return 0;
}

bool RailLayout::update(const Aup& aup, int availableWidth) {
    EngineStatus status;
    {
        // The lock covers the copying alone; the layout then works on the local status without it.
        AupLock lock(aup, aup_level::kStatus);
        const EngineStatus& live = aup.engineStatus();
        status.pitchPerKey = live.pitchPerKey;
        status.frequencyPerKey = live.frequencyPerKey;
        status.inharmonicityPerKey = live.inharmonicityPerKey;
        status.notesBelowBase = live.notesBelowBase;
        status.scaleSize = live.scaleSize;
    }
    return update(status, availableWidth);
}

bool RailLayout::update(const EngineStatus& status, int availableWidth) {
    QNDL_ASSERT(nominalWidth != -1);
    if (status.scaleSize == 0) {
        referenceKey = 60;
        keysPerOctave = 12;
    } else {
        referenceKey = status.notesBelowBase;
        keysPerOctave = status.scaleSize;
    }
    const size_t count = status.pitchPerKey.size();
    bool changed = count != keys.size() || availableWidth != lastWidth;
    lastWidth = availableWidth;
    keys.resize(count);
    // Has to run before the rewrite below, while the keys still hold the previous data.
    for (size_t i = 0; i < count && !changed; ++i) {
        changed = keys[i].note != status.pitchPerKey[i] || keys[i].frequency != at(status.frequencyPerKey, i) ||
                  keys[i].inharmonicity != at(status.inharmonicityPerKey, i);
    }
    for (size_t i = 0; i < count; ++i) {
        RailKey& key = keys[i];
        key = RailKey{};
        key.index = static_cast<int>(i);
        key.note = status.pitchPerKey[i];
        key.frequency = at(status.frequencyPerKey, i);
        key.inharmonicity = at(status.inharmonicityPerKey, i);
    }
    railHeight = 8;
    if (keysPerOctave == 12) {
        int widening = 0;
        if (availableWidth >= nominalWidth && count > 0) {
            // Whole pixels only: 800 columns against a nominal 624 give each of 88 keys 176 / 88 =
            // 2 more. A narrower owner does not shrink the keys.
            widening = (availableWidth - nominalWidth) / static_cast<int>(count);
            railHeight = 8 + widening;
        }
        int x = leftMargin;
        for (RailKey& key : keys) {
            const int offset = key.index - referenceKey;
            // Floor keeps the pitch class in 0 to 11 below the reference: offset -1 is octave -1,
            // class 11, where integer division would give octave 0, class -1.
            const int octave = static_cast<int>(std::floor(offset / 12.0));
            const int pitchClass = offset - 12 * octave;
            QNDL_ASSERT(pitchClass >= 0 && pitchClass < 12);
            int width = kPianoWidths[pitchClass];
            if ((octave == -4 && pitchClass >= 9) || (octave == 4 && pitchClass == 0)) width = 7;
            width += widening;
            key.octave = octave;
            key.pitchClass = pitchClass;
            key.black = isBlack(pitchClass);
            key.x0 = x;
            key.x1 = x + width - 1;
            x += width;
        }
        keyWidth = 8 + widening;
    } else {
        int width = availableWidth * 15 / nominalWidth;
        // Shrinks until the row fits or the minimum is reached, which holds even if the row then
        // overflows: 100 keys in 624 columns with margins of 1 go from 15 down to 6.
        while (static_cast<int>(count) * width + leftMargin + rightMargin > availableWidth && width > minimumKeyWidth)
            --width;
        keyWidth = width;
        if (availableWidth != nominalWidth) railHeight = width;
        int x = leftMargin;
        for (RailKey& key : keys) {
            key.x0 = x;
            key.x1 = x + width - 1;
            x += width;
        }
    }
    return changed;
}

}  // namespace qndl
