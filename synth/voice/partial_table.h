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

#include "bas/random_stream.h"
#include "dsp/simd_vector.h"

#include <initializer_list>

namespace qndl {

struct NoteModel;
struct SharedNoteParams;

class PartialTable {
public:
    // Gives every vector room for n entries (n a multiple of 4).
    void resizeCapacity(unsigned n);
    // Makes the rows' pages present and writable (see populatePages).
    void populate(PopulateMode mode) const noexcept {
        for (const SimdVector* v : {&frequency, &decay, &amplitude, &phase, &spare}) v->populate(mode);
    }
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
    // Working room: the partial governor's load notes there which entry
    // each partial it keeps came from.
    SimdVector spare;
};

// ----- note-start shaping: the steps of a voice's start, in this order -----

// What the blow brings to the shaping (from the note-on's start record).
struct BlowInputs {
    float velocity = 0.0f;           // 0..1
    float softPedal = 0.0f;          // 0..1
    bool restrike = false;           // the same key still sounds
    float restrikeAmount = 0.0f;     // 0..1
    float timeSincePrevious = 0.0f;  // s, > 0 for a re-strike
    float previousVelocity = 0.0f;
    float strikePoint = 0.0f;        // relative position on the string
};

struct HammerResult {
    float hammerSlope = 0.0f;
    int firstExtraRow = 0;  // the rows from here on feed the release sound
    int extraRows = 0;
};

struct WaveshaperCoefficients {
    float shapeA = 0.0f;
    float shapeB = 0.0f;
};

// Every frequency times 1 + 0.004 A (u - 0.5), u a draw of `random` (the
// key's own stream), A the instrument's random
// detune times the process-wide random scale; nothing when A is 0. The
// factors taken go to `factors` (one per entry, room for every entry) when
// given. `reuse` (reuseCount factors), when given and of the table's entry
// count, is taken instead of the draws: a string struck again while it
// sounds keeps its own tuning. The draws are made all the same, so the
// notes after it draw what they would have drawn.
void applyRandomDetune(PartialTable& table, const SharedNoteParams& shared, RandomStream& random,
                       float* factors = nullptr, const float* reuse = nullptr, unsigned reuseCount = 0) noexcept;
// Strike point, hammer hardness and slope, random phases (drawn from
// `random`, the key's own stream), soft pedal, decay scale, the level
// profile and the extra partials of the model.
HammerResult applyHammerSpectrum(PartialTable& table, const NoteModel& model, const BlowInputs& blow,
                                 float decayScale, RandomStream& random) noexcept;
// Velocity-scaled unison detune, phantom partials, amplitude normalisation
// and the waveshaper coefficients.
WaveshaperCoefficients applyUnisonPhantomsAndNorm(PartialTable& table, const NoteModel& model,
                                                  float velocity) noexcept;

}  // namespace qndl
