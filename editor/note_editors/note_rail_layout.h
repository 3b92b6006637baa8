// SPDX-License-Identifier: GPL-3.0-or-later
// The note rail (RailLayout): one small key for each key of the current
// instrument, in pixel columns, laid out like a piano keyboard (7, 6, 7,
// 6, 7, 7, 6, 6, 6, 6, 6, 7 pixels by pitch class, 77 an octave, widened
// evenly when the owner is wider than nominal) when the instrument has 12
// keys per octave, as equal cells otherwise. The key data come from the
// engine status of the editor-side record (level 3); with no key data yet
// the rail counts 12 keys per octave from key 60.
// Threads: message
// Failure: an update before the nominal width is set is a broken invariant.
//     RailLayout rail;
//     rail.nominalWidth = 624; rail.leftMargin = rail.rightMargin = 1; rail.minimumKeyWidth = 6;
//     if (rail.update(aup, width)) relayout(rail.keys);
#pragma once

#include <vector>

namespace qndl {

class Aup;
struct EngineStatus;

struct RailKey {
    int index = 0;
    float note = 0.0f;
    float frequency = 0.0f;
    float inharmonicity = 0.0f;
    int x0 = 0, x1 = 0;  // first and last column, inclusive
    bool black = false;
    int octave = 0, pitchClass = 0;  // from the reference key; 0 in equal cells
};

class RailLayout {
public:
    // Reads the key data under level 3 of the record and lays the keys out
    // for the width; true when the key count, a key's note, frequency or
    // inharmonicity, or the width differs from the previous update.
    bool update(const Aup& aup, int availableWidth);
    // The same from a status already copied.
    bool update(const EngineStatus& status, int availableWidth);
    // The shift that puts the key of note 60 at column 253 (those of 48 and
    // 72 an octave of 77 either side) while the rail is at its nominal width
    // with 12 keys per octave; 0 otherwise, or when no key lies where the
    // notes 24 to 84 are expected.
    int middleCShift() const;

    std::vector<RailKey> keys;
    int referenceKey = 60;
    int keysPerOctave = 12;
    int railHeight = 8;
    int keyWidth = 8;
    int minimumKeyWidth = 6;
    int lastWidth = -1;
    int nominalWidth = -1;
    int leftMargin = 0, rightMargin = 0;
};

}  // namespace qndl
