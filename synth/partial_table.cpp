// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/partial_table.h"

#include "bas/notices.h"
#include "model/piano_model.h"

#include <algorithm>
#include <atomic>

namespace qndl {
namespace {

// Sizes and fills one note's partial grid inside storage that is reserved up front. resizeCapacity
// has to run first, because setSize only moves the sizes within that room. loadFromModel calls
// setSize and then copies the model's matrices partial by partial, and slowestDecay reads the
// filled grid. The flag for the cut warning is shared by all tables.
inline constexpr const char* kAssertSource = "syge";

std::atomic<bool> gCutWarned{false};

// Zeroes a vector's storage past its size up to its next group of four.
void zeroTail(SimdVector& v) {
    // Code that works on whole groups of four then reads zeros past the end: with 6 entries in 2
    // groups, v[6] and v[7] are cleared.
    for (unsigned i = v.size(); i < v.groups() * 4u; ++i) v[i] = 0.0f;
}

}  // namespace

void PartialTable::resizeCapacity(unsigned n) {
    QNDL_SPEC_ASSERT(kAssertSource, 47, n % 4 == 0);
    for (SimdVector* v : {&frequency, &decay, &amplitude, &phase, &spare}) {
        v->allocate(n);
        v->resize(n);
    }
}

bool PartialTable::setSize(int newStrings, int newPartials) noexcept {
    bool whole = true;
    const unsigned room = capacity();
    if (newStrings > 0 && static_cast<unsigned>(newStrings) * static_cast<unsigned>(std::max(0, newPartials)) > room) {
        // A note with more modes than the engine holds keeps its lowest
        // partials instead of stopping the program.
        if (!gCutWarned.exchange(true))
            warningNotice("A note has %d partial entries; the engine keeps %u.", newStrings * newPartials,
                          room / newStrings * newStrings);
        // Integer division drops an incomplete row: room for 2048 entries and 3 strings keeps 682
        // partials, or 2046 entries.
        newPartials = static_cast<int>(room / static_cast<unsigned>(newStrings));
        whole = false;
    }
    strings = newStrings;
    partials = std::max(0, newPartials);
    // spare is left out and keeps the full size from resizeCapacity.
    for (SimdVector* v : {&frequency, &decay, &amplitude, &phase}) v->resize(entries());
    return whole;
}

bool PartialTable::loadFromModel(const NoteModel& model) noexcept {
    const ModeleFDP& m = model.modes;
    const int rows = m.frequencies.rows, columns = m.frequencies.columns;
    QNDL_SPEC_ASSERT(kAssertSource, 26,
                     m.decays.rows == rows && m.amplitudes.rows == rows && m.phases.rows == rows &&
                         m.decays.columns == columns && m.amplitudes.columns == columns &&
                         m.phases.columns == columns);
    const bool whole = setSize(rows, columns);
    const ModeMatrix* sources[4] = {&m.frequencies, &m.decays, &m.amplitudes, &m.phases};
    SimdVector* targets[4] = {&frequency, &decay, &amplitude, &phase};
    for (int k = 0; k < 4; ++k) {
        float* t = targets[k]->data();
        // After a cut, partials is smaller than columns, so the loop follows the member.
        for (int p = 0; p < partials; ++p)
            for (int s = 0; s < strings; ++s) t[p * strings + s] = sources[k]->at(s, p);
        zeroTail(*targets[k]);
    }
    return whole;
}

float PartialTable::slowestDecay() const noexcept {
    float slowest = 0.0f;
    const int n = std::min(strings, static_cast<int>(decay.size()));
    // By the grid's layout the first entries are partial 0's strings; rates 0.4 and 2.5 give 0.4,
    // which the floor below lifts to 1.
    for (int s = 0; s < n; ++s) slowest = s == 0 ? decay[0] : std::min(slowest, decay[s]);
    return std::max(1.0f, n > 0 ? slowest : 1.0f);
}

}  // namespace qndl
