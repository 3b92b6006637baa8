// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/note_profile.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {

// Compares lists of note profiles and blends their spectra for a list of notes. Interpolation
// sorts the usable profiles by note key, samples each spectrum once at whole partial indices, then
// adds to each note's row either the nearest end profile or a weighted pair. Values already in a
// row are added to, so a caller that wants the plain blend must pass empty or zeroed rows. When
// both spectra are constant, the list comparison looks at their first values alone.
bool equalSpectra(const InterpolatedData& a, const InterpolatedData& b) {
    if (a.isConstant() && b.isConstant())
        return a.values[0] == b.values[0];
    return a == b;
}

// The spectrum at the partial indices 0 .. last key (nothing without keys).
std::vector<float> sampleSpectrum(const InterpolatedData& spectrum) {
    std::vector<float> samples;
    if (spectrum.keys.empty() || !spectrum.isScalarCurve())
        return samples;
    const float last = spectrum.keys.back();
    // Written as a negated comparison so that a NaN last key is turned away together with a
    // negative one.
    if (!(last >= 0.0f))
        return samples;
    // The limit is tested before the cast, because converting a float too large for size_t is
    // undefined. A last key of 3.7 gives floor 3 plus 1, so samples at 0, 1, 2 and 3.
    const size_t count = last < static_cast<float>(kMaxProfilePartials)
                             ? static_cast<size_t>(std::floor(last)) + 1
                             : kMaxProfilePartials;
    samples.resize(count);
    for (size_t j = 0; j < count; ++j)
        samples[j] = spectrum.evaluate(static_cast<float>(j), kCurveHoldEnds);
    return samples;
}

// Adds wa * a + wb * b to out, reading the shorter input as 0 past its end. Entries of out beyond
// both inputs stay as they are.
void addBlend(std::vector<float>& out, const std::vector<float>& a, float wa, const std::vector<float>& b,
              float wb) {
    const size_t n = std::max(a.size(), b.size());
    if (out.size() < n)
        out.resize(n, 0.0f);
    for (size_t j = 0; j < n; ++j) {
        const float va = j < a.size() ? a[j] : 0.0f;
        const float vb = j < b.size() ? b[j] : 0.0f;
        out[j] += wa * va + wb * vb;
    }
}

}  // namespace

bool NoteProfile::operator==(const NoteProfile& other) const {
    return noteKey == other.noteKey && spectrum == other.spectrum;
}

void clearNoteProfiles(ProfilData& profiles) {
    profiles.clear();
}

bool equalNoteProfiles(const ProfilData& a, const ProfilData& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].noteKey != b[i].noteKey || !equalSpectra(a[i].spectrum, b[i].spectrum))
            return false;
    return true;
}

void interpolateNoteProfiles(const ProfilData& profiles, const std::vector<float>& notes,
                             std::vector<std::vector<float>>& out) {
    out.resize(notes.size());
    // Profiles by ascending note key (stored order for equal keys).
    std::vector<size_t> order;
    for (size_t i = 0; i < profiles.size(); ++i)
        if (std::isfinite(profiles[i].noteKey))
            order.push_back(i);
    if (order.empty())
        return;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return profiles[x].noteKey < profiles[y].noteKey; });
    std::vector<std::vector<float>> samples(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        samples[i] = sampleSpectrum(profiles[order[i]].spectrum);
    const auto key = [&](size_t i) { return profiles[order[i]].noteKey; };

    for (size_t n = 0; n < notes.size(); ++n) {
        const float note = notes[n];
        const size_t last = order.size() - 1;
        // A NaN note also fails this comparison and takes the first profile, so it never reaches
        // the search below.
        if (!(note > key(0))) {
            addBlend(out[n], samples[0], 1.0f, {}, 0.0f);
            continue;
        }
        if (note >= key(last)) {
            addBlend(out[n], samples[last], 1.0f, {}, 0.0f);
            continue;
        }
        size_t hi = 1;
        // Ends without a bounds test because note is below key(last). Afterwards key(lo) <= note <
        // key(hi), so the divisor for w is positive even when some profiles share a key. With keys
        // 60 and 72, note 63 gives w = 0.25: three quarters of the lower profile and one quarter
        // of the upper.
        while (key(hi) <= note)
            ++hi;
        const size_t lo = hi - 1;
        const float w = (note - key(lo)) / (key(hi) - key(lo));
        addBlend(out[n], samples[lo], 1.0f - w, samples[hi], w);
    }
}

}  // namespace qndl
