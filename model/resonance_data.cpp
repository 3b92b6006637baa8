// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/resonance_data.h"

#include "bas/notices.h"
#include "model/note_physics.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qndl {
namespace {

// Derives the resonator bank from the notes' computed modes. A first pass turns selected partials
// into string resonators, and a second appends duplex twins behind them, so an index below
// stringResonators marks a string resonator from then on. The notes are walked once more to match
// their partials to the nearest resonators in frequency order, which gives the lists, the note
// counts and, from those, the input gains.
constexpr const char* kAssertSource = "frrbmp";
// 90 ln 10: a mode whose decay is multiplied by this / (20 e T) falls by
// 90 dB in T seconds.
constexpr double kNinetyDecibelsInNepers = 207.23265836946413;

// Holds at most two entries per partial, so a note with three strings adds no more resonators than
// one with two.
struct PartialPair {
    int count = 0;  // 1 or 2
    float frequency[2] = {0.0f, 0.0f};
    float decay[2] = {0.0f, 0.0f};
};

// The frequencies and decays a note gives the bank for partial column c.
PartialPair partialPair(const ModeleFDP& modes, int strings, int c) {
    PartialPair p;
    if (strings == 1) {
        p.count = 1;
        p.frequency[0] = modes.frequencies.at(0, c);
        p.decay[0] = modes.decays.at(0, c);
    } else if (strings == 2) {
        p.count = 2;
        for (int r = 0; r < 2; ++r) {
            p.frequency[r] = modes.frequencies.at(r, c);
            p.decay[r] = modes.decays.at(r, c);
        }
    } else {
        // Reads rows 0 to 2, so it needs at least three strings; callers have already ruled out
        // zero. Frequencies are means of neighbouring strings: 440.0, 440.2 and 440.6 Hz give
        // 440.1 and 440.4 Hz. The decays are those of rows 1 and 2, not averaged.
        p.count = 2;
        p.frequency[0] = 0.5f * (modes.frequencies.at(0, c) + modes.frequencies.at(1, c));
        p.frequency[1] = 0.5f * (modes.frequencies.at(1, c) + modes.frequencies.at(2, c));
        p.decay[0] = modes.decays.at(1, c);
        p.decay[1] = modes.decays.at(2, c);
    }
    return p;
}

// The reference decay of a note's candidates: the first decay for one
// string, the second for two, the mean of the first two for more.
float referenceDecay(const std::vector<float>& decays, int strings) {
    // The list must not be empty. It is in the order partialPair filled it, so with two or more
    // strings entries 0 and 1 belong to the same partial, the first one accepted.
    if (strings == 1) return decays[0];
    if (strings == 2) return decays.size() > 1 ? decays[1] : decays[0];
    return decays.size() > 1 ? 0.5f * (decays[0] + decays[1]) : decays[0];
}

}  // namespace

float sympatheticCoupling(float amount) noexcept {
    constexpr float c = 0.5f;
    // The negated test sends NaN to 0 as well as zero and negative amounts.
    if (!(amount > 0.0f)) return 0.0f;
    // An amount of 2 gives 2 * 1.5 / 2 = 1.5.
    return amount * (1.0f + c) / (1.0f + c * amount);
}

// Both sequences ascend, so one forward walk of s is enough. With resonators at 100, 200 and 300
// Hz, 140 stays at 100 (40 against 60 away), 160 moves on to 200, and 260 moves to 300, which is
// still listed; the next frequency ends the scan.
void mapNoteToResonators(const std::vector<float>& noteFrequencies, const std::vector<float>& resonatorFrequencies,
                         const std::vector<unsigned>& order, unsigned stringResonators,
                         std::vector<unsigned>& resonators) {
    QNDL_SPEC_ASSERT(kAssertSource, 1114, order.size() == resonatorFrequencies.size());
    resonators.clear();
    const size_t count = order.size();
    size_t s = 0;
    for (float x : noteFrequencies) {
        if (s + 1 >= count) return;
        // Along sorted resonators the distance falls and then rises, so the first one farther away
        // ends the search. Among resonators of equal frequency the walk stops at the last.
        while (s + 1 < count &&
               std::fabs(resonatorFrequencies[order[s + 1]] - x) <= std::fabs(resonatorFrequencies[order[s]] - x))
            ++s;
        const unsigned chosen = order[s];
        // Comparing with the last entry is enough to list a resonator at most once, because s
        // never moves back.
        if (chosen < stringResonators && (resonators.empty() || resonators.back() != chosen))
            resonators.push_back(chosen);
    }
}

void buildResonanceData(const ResonanceSettings& settings, const std::vector<NoteModel>& notes,
                        ResonanceData& data) {
    data = ResonanceData{};
    const float rate = settings.engineRate;
    const float halfRate = 0.5f * rate;
    const float fmax = std::min(halfRate, settings.upperFrequency);
    const bool skipClosePitches = notes.size() >= 128;

    // A note with strings and at least one computed partial; checks the
    // matrices against the string count.
    const auto sounds = [](const NoteModel& note) {
        const int strings = static_cast<int>(note.stringCount.value());
        if (strings <= 0 || note.modes.frequencies.columns <= 0) return false;
        QNDL_SPEC_ASSERT(kAssertSource, 1164, note.modes.frequencies.rows == strings);
        QNDL_SPEC_ASSERT(kAssertSource, 1165, note.modes.decays.rows == strings);
        return true;
    };

    // String resonators.
    float lastPitch = 0.0f;
    std::vector<float> candidateFrequencies, candidateDecays;
    for (const NoteModel& note : notes) {
        if (!sounds(note)) continue;
        // In a list of 128 notes or more, a note adds resonators only when it lies at least half a
        // semitone above the last one used: of pitches 60.0, 60.25 and 60.5 the middle one is
        // passed over.
        if (skipClosePitches && note.pitch < lastPitch + 0.5f) continue;
        lastPitch = note.pitch;
        const int strings = static_cast<int>(note.stringCount.value());
        const int partials = note.modes.frequencies.columns;
        candidateFrequencies.clear();
        candidateDecays.clear();
        for (unsigned p : settings.selectedPartials) {
            // Ends the selection instead of skipping one entry: whatever follows a 0 or a partial
            // the note lacks is ignored, so the list is expected to ascend.
            if (p == 0 || static_cast<int>(p) > partials) break;
            const int c = static_cast<int>(p) - 1;
            // Only the first string is compared with the limit, so a partial is kept or dropped
            // with all its strings. NaN is dropped.
            if (!(note.modes.frequencies.at(0, c) < fmax)) continue;
            const PartialPair pair = partialPair(note.modes, strings, c);
            for (int k = 0; k < pair.count; ++k) {
                candidateFrequencies.push_back(pair.frequency[k]);
                candidateDecays.push_back(pair.decay[k]);
            }
        }
        if (candidateFrequencies.empty()) continue;
        const double e = referenceDecay(candidateDecays, strings);
        const double t = note.dampingDuration;
        // One factor for the whole note keeps the ratios between its partials' decays, up to the
        // clamp below. With e = 1 and t = 0.5, q is 207.23 / 10 = 20.7; the reference mode then
        // decays at 20.7 per second, which is 10.36 nepers or 90 dB in 0.5 s. Without a damper, or
        // when t or e is close to zero, q stays 1 and damped and free decay start out equal.
        const double q = note.hasDamper && t > 1e-10 && e > 1e-10 ? kNinetyDecibelsInNepers / (20.0 * e * t) : 1.0;
        for (size_t k = 0; k < candidateFrequencies.size(); ++k) {
            const float f = candidateFrequencies[k];
            const float h = candidateDecays[k];
            // Zero, negative and NaN values fail here. The three lists below grow together, so one
            // index names the same resonator in each.
            if (!(f > 0.0f && q > 0.0 && h > 0.0f && h <= halfRate)) continue;
            data.resonatorDampedDecays.push_back(std::min(static_cast<float>(q * h), halfRate));
            data.resonatorFreeDecays.push_back(h);
            data.resonatorFrequencies.push_back(f);
        }
    }
    const unsigned stringResonators = static_cast<unsigned>(data.resonatorFrequencies.size());
    data.firstAlwaysFreeResonator = stringResonators;

    // Duplex resonators, then the decay factors of the string resonators.
    for (unsigned i = 0; i < stringResonators; ++i) {
        // The loop bound was taken before any twin was appended, so twins are not visited and get
        // no twins of their own.
        if (data.resonatorFrequencies[i] > settings.duplexThreshold) {
            // Has to read the free decay before freeDecayFactor is applied below. Storing the same
            // value in both lists makes a twin decay alike with the damper up or down.
            const float decay = settings.duplexDecayFactor * data.resonatorFreeDecays[i];
            data.resonatorFrequencies.push_back(settings.duplexFrequencyFactor * data.resonatorFrequencies[i]);
            data.resonatorDampedDecays.push_back(decay);
            data.resonatorFreeDecays.push_back(decay);
        }
        data.resonatorDampedDecays[i] *= settings.dampedDecayFactor;
        data.resonatorFreeDecays[i] *= settings.freeDecayFactor;
    }
    const size_t total = data.resonatorFrequencies.size();
    // Indices are sorted instead of the lists themselves, because the index tests rely on string
    // resonators staying in front of the duplex ones.
    std::vector<unsigned> order(total);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        return data.resonatorFrequencies[a] < data.resonatorFrequencies[b];
    });

    // Every sounding note's list, including the notes passed over above.
    data.noteResonators.resize(notes.size());
    std::vector<float> frequencies;
    for (size_t n = 0; n < notes.size(); ++n) {
        const NoteModel& note = notes[n];
        const int strings = static_cast<int>(note.stringCount.value());
        // A note without strings keeps an empty list, so list n still belongs to note n.
        if (strings <= 0) continue;
        // partialPair reads both matrices at the same column, so the shorter one sets the limit.
        const int partials = std::min(note.modes.frequencies.columns, note.modes.decays.columns);
        if (partials > 0) QNDL_SPEC_ASSERT(kAssertSource, 1164, note.modes.frequencies.rows == strings);
        frequencies.clear();
        // Takes every partial below the limit, not just the selected ones, so a note can also feed
        // resonators that came from other notes.
        for (int c = 0; c < partials; ++c) {
            if (!(note.modes.frequencies.at(0, c) < fmax)) continue;
            const PartialPair pair = partialPair(note.modes, strings, c);
            for (int k = 0; k < pair.count; ++k) frequencies.push_back(pair.frequency[k]);
        }
        // Columns hold pairs that need not ascend, and the forward scan in mapNoteToResonators
        // depends on sorted input.
        std::sort(frequencies.begin(), frequencies.end());
        mapNoteToResonators(frequencies, data.resonatorFrequencies, order, stringResonators, data.noteResonators[n]);
    }

    // Each list names a resonator at most once, so this counts notes, not partials. Duplex
    // resonators are never listed and stay at 0.
    data.resonatorNoteCounts.assign(total, 0u);
    for (const std::vector<unsigned>& list : data.noteResonators)
        for (unsigned r : list) ++data.resonatorNoteCounts[r];

    // Input gains: note counts and the duplex gain, scaled to the norm.
    std::vector<float>& gains = data.resonatorInputGains;
    gains.resize(total);
    double sumOfSquares = 0.0;
    for (size_t i = 0; i < total; ++i) {
        gains[i] = i < stringResonators ? static_cast<float>(data.resonatorNoteCounts[i]) : settings.duplexInputGain;
        sumOfSquares += static_cast<double>(gains[i]) * gains[i];
    }
    const double norm = std::sqrt(sumOfSquares);
    for (size_t i = 0; i < total; ++i) {
        // The user's amounts are applied after the scaling; applied before it, the norm would
        // partly cancel them. Two string resonators fed by 3 and 4 notes, with no twins and a
        // gainNorm of 1, have norm 5 and get 0.6 and 0.8. If all gains are 0 the division is
        // skipped.
        if (norm != 0.0) gains[i] = static_cast<float>(gains[i] * settings.gainNorm / norm);
        gains[i] *= i < stringResonators ? sympatheticCoupling(settings.sympatheticResonance)
                                         : settings.duplexScaleResonance;
    }
}

ResonanceSettings resonanceSettings(const Param& set) {
    // Dereferenced without a test, so the set must carry instrument data; buildPianoModel asserts
    // this before it gets here.
    const InstrumentData& d = *set.instrumentData();
    const InstrumentExtras& e = d.instrumentExtras;
    const UserValues& user = set.userValues();
    ResonanceSettings s;
    s.selectedPartials.reserve(e.resonancePartials.size());
    // Negative numbers become 0, which ends the selection in buildResonanceData; a plain cast
    // would turn -1 into a huge partial number.
    for (int32_t p : e.resonancePartials) s.selectedPartials.push_back(p > 0 ? static_cast<unsigned>(p) : 0u);
    s.upperFrequency = e.resonanceUpperFrequency;
    s.gainNorm = e.resonanceGainNorm;
    s.dampedDecayFactor = instrumentListEntry(d.resonanceDecayFactors, 0, 1.0f, "damped resonance decay factor");
    s.freeDecayFactor = instrumentListEntry(d.resonanceDecayFactors, 1, 1.0f, "free resonance decay factor");
    s.duplexThreshold = e.duplexThresholdFrequency;
    s.duplexFrequencyFactor = e.duplexFrequencyFactor;
    s.duplexDecayFactor = e.duplexDecayFactor;
    s.duplexInputGain = e.duplexInputGain;
    s.sympatheticResonance = user.sympatheticResonance;
    s.duplexScaleResonance =
        user.duplexScaleResonance == kDuplexScaleResonanceUnset ? 1.0f : user.duplexScaleResonance;
    s.engineRate = set.engineSampleRate();
    return s;
}

void buildResonanceData(const Param& set, PianoModel& model) {
    buildResonanceData(resonanceSettings(set), model.notes, model.resonanceData);
}

}  // namespace qndl
