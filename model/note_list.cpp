// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/note_list.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "model/piano_model.h"
#include "params/records/temperaments.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {

// Lays a scale out over the keyboard and gives each note its key, pitch and frequency. A scale
// table holds cents above degree 0 and ends with the period, so it must not be empty; positions
// are in semitones. scaleBase places degree 0, collectDegrees repeats the scale in both
// directions, and spreadKeyPositions turns the kept positions into pitches that rise evenly from
// key to key. computeNoteTuning runs these in order, then settles the base frequencies and adds
// the detune last.
inline constexpr const char* kAssertSource = "frrbmp";
// Single-precision stretch step of the flat temperament, about 1/96.
constexpr float kFlatStretchStep = 0.0104166865f;
// Single-precision 1/440: moves the fitted curve from 440 Hz to the instrument.
constexpr float kInverse440 = 0.0022727272f;
constexpr float kEdgeSpread = 0.4f;
constexpr double kNormalisationTolerance = 0.01;

// Degree 0 is not in the table, hence r - 1. With twelve steps of 100 cents, r = 3 and q = 1 give
// 300 + 1200 = 1500.
double degreeCents(const std::vector<float>& scale, int r, int q) {
    const double period = scale.back();
    return (r > 0 ? scale[r - 1] : 0.0) + q * period;
}

// Ascending positions of every degree whose key lies in the list range;
// the count of those below degree 0 goes to belowBase.
std::vector<float> collectDegrees(const std::vector<float>& scale, double base, int& belowBase) {
    const int s = static_cast<int>(scale.size());
    const double period = scale.back();
    std::vector<float> up, down;
    // The fixed limit ends the walk for scales whose period is zero or negative, which would not
    // reach the highest key.
    for (int i = 0; i < kMaxScaleDegrees; ++i) {
        const double pos = base + degreeCents(scale, i % s, i / s) * 0.01;
        if (!std::isfinite(pos) || (pos > 0.0 && nearestKey(pos) > kHighestListKey)) {
            break;
        }
        up.push_back(static_cast<float>(pos));
    }
    belowBase = 0;
    // Starts at 1 because degree 0 is already in the upward list. With twelve steps of 100 cents,
    // i = 1 gives 1100 - 1200 = -100 and i = 12 gives 1200 - 2400 = -1200.
    for (int i = 1; i < kMaxScaleDegrees; ++i) {
        const int r = i % s, q = i / s;
        const double pos = base + (scale[s - r - 1] - (q + 1) * period) * 0.01;
        if (!std::isfinite(pos) || nearestKey(pos) < kLowestListKey) {
            break;
        }
        // When degree 0 lies above the highest key, the first degrees below it may too. They are
        // skipped without being counted, and the walk goes on down.
        if (nearestKey(pos) > kHighestListKey) {
            continue;
        }
        down.push_back(static_cast<float>(pos));
        ++belowBase;
    }
    std::vector<float> all(down.rbegin(), down.rend());
    all.insert(all.end(), up.begin(), up.end());
    // Scales whose steps do not ascend still give an ascending list.
    std::stable_sort(all.begin(), all.end());
    return all;
}

}  // namespace

int nearestKey(double position) {
    // The clamp keeps the rounded value within int. Halves round away from zero, so 60.5 belongs
    // to key 61.
    const double clamped = std::clamp(position, -1.0e6, 1.0e6);
    return static_cast<int>(std::lround(clamped));
}

ScaleBase scaleBase(const FrequencesInharmonicite& tuning, const std::vector<float>& scale) {
    const FloorDivision d = floorDivide(tuning.referenceDegree.value(), static_cast<int>(scale.size()));
    const double b = d.quotient * static_cast<double>(scale.back()) + (d.remainder > 0 ? scale[d.remainder - 1] : 0.0);
    ScaleBase base;
    // With twelve steps of 100 cents, reference degree 9 at 440 Hz gives b = 900, a base of about
    // 261.63 Hz and position 60.
    base.frequency = tuning.referenceFrequency.value() * std::exp2(-b / 1200.0);
    // Without a custom mapping the reference cancels out and the reference degree lands on 69,
    // whether it is 440 or 442 Hz. With one, its actual frequency against the instrument's decides
    // the key.
    const double x =
        tuning.customMapping.value() ? tuning.instrumentReferenceFrequency.value() : tuning.referenceFrequency.value();
    base.position = 12.0 * std::log2(base.frequency / (x * std::exp2(-69.0 / 12.0)));
    return base;
}

std::vector<float> spreadKeyPositions(const std::vector<float>& positions) {
    std::vector<float> p = positions;
    std::sort(p.begin(), p.end());
    // The positions must arrive in ascending order; the sorted copy serves only to check this.
    QNDL_SPEC_ASSERT(kAssertSource, 378, p == positions);
    const size_t n = p.size();
    std::vector<float> out(n);
    if (n == 0) {
        return out;
    }
    // Representatives: per run of equal nearest keys, the element that
    // comes closer to the key than its predecessor, last of such.
    std::vector<size_t> reps;
    for (size_t i = 0; i < n;) {
        const int key = nearestKey(p[i]);
        size_t rep = i;
        size_t j = i + 1;
        for (; j < n && nearestKey(p[j]) == key; ++j) {
            if (std::fabs(p[j] - key) < std::fabs(p[j - 1] - key)) {
                rep = j;
            }
        }
        reps.push_back(rep);
        i = j;
    }
    // A representative gets its key number as its exact pitch, and the notes between two of them
    // are spaced evenly. Positions 59.9, 60.3 and 61.1 have representatives 0 and 2 and become 60,
    // 60.5 and 61.
    const auto keyOf = [&](size_t rep) { return static_cast<float>(nearestKey(p[rep])); };
    const size_t first = reps.front();
    for (size_t j = 0; j < first; ++j) {
        // Notes before the first representative start 0.4 below its key, so they still round to
        // it: two of them before key 21 get 20.6 and 20.8. The notes after the last one likewise
        // stay less than 0.4 above.
        out[j] = keyOf(first) - kEdgeSpread + j * kEdgeSpread / first;
    }
    for (size_t m = 0; m + 1 < reps.size(); ++m) {
        const size_t a = reps[m], b = reps[m + 1];
        const float step = (keyOf(b) - keyOf(a)) / static_cast<float>(b - a);
        for (size_t j = 0; j < b - a; ++j) {
            out[a + j] = keyOf(a) + j * step;
        }
    }
    const size_t last = reps.back();
    for (size_t j = 0; last + j < n; ++j) {
        out[last + j] = keyOf(last) + j * kEdgeSpread / (n - last);
    }
    for (size_t i = 1; i < n; ++i) {
        if (p[i] != p[i - 1]) {
            QNDL_SPEC_ASSERT(kAssertSource, 422, out[i] > out[i - 1]);
        }
        QNDL_SPEC_ASSERT(kAssertSource, 423, out[i] >= out[i - 1]);
    }
    return out;
}

void computeNoteTuning(const FrequencesInharmonicite& tuning, PianoModel& model) {
    const bool micro = tuning.microtonal.value();
    const unsigned temperament = tuning.temperament.value();
    const std::vector<float>& steps = micro && !tuning.scaleSteps.value().empty()
                                          ? tuning.scaleSteps.value()
                                          : tuning.temperamentTables[micro ? 0 : temperament];
    // A period of 1200 cents, within 0.001, selects the fitted frequencies below, which are stored
    // per key.
    const bool octave = std::fabs(steps.back() - 1200.0f) < 0.001f;
    const bool flat = temperament == static_cast<unsigned>(kFlatTemperament) && !micro;
    const ScaleBase base = scaleBase(tuning, steps);

    // Note list.
    int belowBase = 0;
    const std::vector<float> degrees = collectDegrees(steps, base.position, belowBase);
    model.scaleSize = static_cast<int>(steps.size());
    model.notes.resize(degrees.size());
    const Inharmonicite& inh = model.inharmonicityTables;
    // Scales that do not rise period by period can put degrees outside the
    // keys of the list: they are dropped like notes outside the note range.
    const int lowest = std::max(tuning.lowestNote.value(), kLowestListKey);
    const int highest = std::min(tuning.highestNote.value(), kHighestListKey);
    size_t j = 0;
    for (float pos : degrees) {
        const int key = nearestKey(pos);
        if (key < lowest) {
            // The count stays the list index of degree 0. It may become negative: with 5 degrees
            // below the base and the 7 lowest dropped it is -2, and degree 2 comes first in the
            // list. Notes dropped at the top do not shift it.
            --belowBase;
            continue;
        }
        if (key > highest) {
            continue;
        }
        QNDL_SPEC_ASSERT(kAssertSource, 372, j < model.notes.size());
        NoteModel& note = model.notes[j];
        note.index = static_cast<int>(j);
        note.key = key;
        note.scalePosition = pos;
        note.inharmonicity = inh.inharmonicityCoefficient[key];
        note.inharmonicityTableValue = inh.inharmonicityTable[key];
        // This value stays for scales with another period than the octave. The flat temperament
        // and octave scales replace it below.
        note.baseFrequency = static_cast<float>(base.frequency * std::exp2((pos - base.position) / 12.0));
        ++j;
    }
    model.notes.resize(j);
    model.notesBelowBase = belowBase;
    std::vector<float> positions(j);
    for (size_t i = 0; i < j; ++i) {
        positions[i] = model.notes[i].scalePosition;
    }
    const std::vector<float> pitches = spreadKeyPositions(positions);
    for (size_t i = 0; i < j; ++i) {
        model.notes[i].pitch = pitches[i];
    }

    // Frequencies.
    const float reference = tuning.referenceFrequency.value();
    const float instrument = tuning.instrumentReferenceFrequency.value();
    const float stretch = tuning.octaveStretching.value();
    for (NoteModel& note : model.notes) {
        if (flat) {
            // A stretch of 1 gives plain equal temperament, so position 81 is twice the reference.
            // A stretch of 2 widens that octave to a factor of about 2.0145.
            const float exponent = (1.0f + (stretch - 1.0f) * kFlatStretchStep) * (note.scalePosition - 69.0f) / 12.0f;
            note.baseFrequency = reference * std::exp2(exponent);
        } else if (octave) {
            QNDL_SPEC_ASSERT(kAssertSource, 276,
                             note.key >= 0 && static_cast<size_t>(note.key) < tuning.fittedFrequencies.size());
            // The fitted value belongs to the whole key; the remaining offset is added in
            // semitones, so position 60.25 is the value of key 60 times 2^(0.25 / 12).
            note.baseFrequency = kInverse440 * instrument * tuning.fittedFrequencies[note.key] *
                                 std::exp2((note.scalePosition - static_cast<float>(note.key)) / 12.0f);
        }
    }
    if (!tuning.customMapping.value()) {
        const bool stretched = octave && !flat;
        // Fitted frequencies follow the instrument's reference and still need scaling to the
        // requested one: 442 against 440 gives about 1.0045. The other branches already start from
        // the reference, so their factor is 1.
        const double g = stretched ? static_cast<double>(reference) / instrument : 1.0;
        // The list index of the reference degree holds only for scales whose
        // steps ascend (the list of other scales is sorted).
        const bool ascending = std::is_sorted(steps.begin(), steps.end()) && steps.front() > 0.0f;
        const int ref = tuning.referenceDegree.value() + model.notesBelowBase;
        // The reference degree may lie outside the kept notes. The check is then skipped, but the
        // scaling below still applies.
        if (ascending && ref >= 0 && static_cast<size_t>(ref) < model.notes.size()) {
            const double ratio = reference / static_cast<double>(model.notes[ref].baseFrequency);
            if (stretched) {
                QNDL_SPEC_ASSERT(
                    kAssertSource, 315,
                    std::fabs(ratio - reference / static_cast<double>(instrument)) < kNormalisationTolerance);
            } else {
                QNDL_SPEC_ASSERT(kAssertSource, 317, std::fabs(ratio - 1.0) < kNormalisationTolerance);
            }
            QNDL_SPEC_ASSERT(kAssertSource, 319, std::fabs(ratio - g) < kNormalisationTolerance);
        }
        for (NoteModel& note : model.notes) {
            note.baseFrequency = static_cast<float>(note.baseFrequency * g);
        }
    }
    const InterpolatedData& detune = tuning.detune.value();
    const bool detuned = detune.isScalarCurve();
    for (NoteModel& note : model.notes) {
        // The curve is read at the spread pitch, so several notes on one key can get different
        // detunes. baseFrequency keeps the value without detune.
        const float cents = detuned ? detune.evaluate(note.pitch, kCurveHoldEnds) : 0.0f;
        note.frequency.set(note.baseFrequency * std::exp2(cents / 1200.0f));
    }
}

}  // namespace qndl
