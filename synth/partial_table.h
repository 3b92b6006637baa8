// SPDX-License-Identifier: GPL-3.0-or-later
// The partial data of one note (`PartialTable`): a strings x partials grid
// of frequency (Hz), decay rate (amplitude, 1/s), amplitude (linear) and
// phase (radians). Entry (partial p, string s) lives at p x strings + s in
// each vector: all strings of partial 1, then of partial 2, and so on.
//
// Threads: audio (no lock, no allocation); model-update
// resizeCapacity allocates (set-up only); every other operation works
// within the capacity.
// Failure: a table that would outgrow its capacity is cut to the rows that
// fit, with one warning per process; broken invariants are assertions.
//
//   PartialTable t; t.resizeCapacity(2048);
//   t.loadFromModel(note);      // the note's modes, ready to be shaped
//   governor.setup(note, gain, periods, t);
#pragma once

#include "dsp/simd_vector.h"

namespace qndl {

struct NoteModel;

class PartialTable {
public:
    // Gives every vector room for n entries (n a multiple of 4).
    void resizeCapacity(unsigned n);
    // Sizes the four data vectors to strings x partials. A product beyond
    // the capacity keeps only the partial rows that fit (false, warned once).
    [[nodiscard]] bool setSize(int strings, int partials) noexcept;
    // The note's modal matrices (one row per string, one column per
    // partial) laid out by partial; tails zeroed to whole groups of four.
    // False when the table had to be cut.
    [[nodiscard]] bool loadFromModel(const NoteModel& model) noexcept;
    // The smallest decay rate among the first partial's strings, at least 1.
    float slowestDecay() const noexcept;

    unsigned capacity() const noexcept { return frequency.capacityGroups() * 4u; }
    unsigned entries() const noexcept { return static_cast<unsigned>(strings * partials); }
    float& at(SimdVector& v, int partial, int string) noexcept { return v[partial * strings + string]; }

    int strings = 0;
    int partials = 0;
    SimdVector frequency;
    SimdVector decay;
    SimdVector amplitude;
    SimdVector phase;
    SimdVector spare;
};

}  // namespace qndl
