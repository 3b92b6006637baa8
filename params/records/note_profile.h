// SPDX-License-Identifier: GPL-3.0-or-later
// Note profiles: partial spectra that belong to given notes and are blended
// note by note.
#pragma once

#include "params/records/interpolated_data.h"

#include <vector>

namespace qndl {

// A spectrum for one note: keys are partial indices 0, 1, 2 ..., values the
// level of each partial in dB.
struct NoteProfile {
    float noteKey = 0.0f;
    InterpolatedData spectrum;

    bool operator==(const NoteProfile& other) const;
};

// A list of note profiles, kept in stored order.
using ProfilData = std::vector<NoteProfile>;

void clearNoteProfiles(ProfilData& profiles);

// Same length and, entry by entry, equal note keys and equal spectra, or
// two constant spectra of the same value.
bool equalNoteProfiles(const ProfilData& a, const ProfilData& b);

// Partials a profile is sampled at, at most: keys past it (far beyond any
// audible partial) are not sampled, so a stored key cannot make a sample
// list of any size.
constexpr size_t kMaxProfilePartials = 1024;

// Resizes out to the notes and adds into out[i] (grown as needed) the
// spectrum of notes[i]: every profile is sampled at the partial indices 0
// up to its last key (below kMaxProfilePartials), and a note between two
// profiles (by note key) gets the linear blend of the two; beyond the first
// or last profile the nearest one. Partials past a profile's last key count
// as 0 dB there. A spectrum without keys gives no samples; an empty list,
// or one whose note keys are all not finite (such profiles belong to no
// note and are passed over), adds nothing.
void interpolateNoteProfiles(const ProfilData& profiles, const std::vector<float>& notes,
                             std::vector<std::vector<float>>& out);

}  // namespace qndl
