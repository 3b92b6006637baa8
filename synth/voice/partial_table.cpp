// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/partial_table.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "model/piano_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qndl {
namespace {

inline constexpr const char* kAssertSource = "syge";

std::atomic<bool> gCutWarned{false};

// Zeroes a vector's storage past its size up to its next group of four.
void zeroTail(SimdVector& v) {
    // Indexing runs past size() on purpose: with 6 entries in two groups, elements 6 and 7 are
    // cleared, so code that works on whole groups of four meets no stale values there.
    for (unsigned i = v.size(); i < v.groups() * 4u; ++i) v[i] = 0.0f;
}

}  // namespace

// Sizes all five columns to the full n. A later setSize resizes four of them and leaves spare at
// this length. n has to be a multiple of 4.
void PartialTable::resizeCapacity(unsigned n) {
    QNDL_SPEC_ASSERT(kAssertSource, 47, n % 4 == 0);
    for (SimdVector* v : {&frequency, &decay, &amplitude, &phase, &spare}) {
        v->allocate(n);
        v->resize(n);
    }
}

// Sets the table's shape within the allocated capacity and returns false if partials had to be
// cut. Entries are laid out partial by partial with the strings side by side, so adding partials
// at an unchanged string count only appends. The functions below that add rows rely on the earlier
// rows keeping their place and values.
bool PartialTable::setSize(int newStrings, int newPartials) noexcept {
    bool whole = true;
    const unsigned room = capacity();
    if (newStrings > 0 && static_cast<unsigned>(newStrings) * static_cast<unsigned>(std::max(0, newPartials)) > room) {
        // A note with more modes than the engine holds keeps its lowest
        // partials instead of stopping the program.
        if (!gCutWarned.exchange(true))
            warningNotice("A note has %d partial entries; the engine keeps %u.", newStrings * newPartials,
                          room / newStrings * newStrings);
        // Partials are cut, never strings, and the division rounds down so that the last row stays
        // whole: with room for 8192 entries and 3 strings, 2730 partials remain, using 8190
        // entries.
        newPartials = static_cast<int>(room / static_cast<unsigned>(newStrings));
        whole = false;
    }
    strings = newStrings;
    partials = std::max(0, newPartials);
    for (SimdVector* v : {&frequency, &decay, &amplitude, &phase}) v->resize(entries());
    return whole;
}

// Copies the model's four matrices into the table and passes on setSize's answer, so false means
// the highest partials were left out. All four matrices must have the same shape, since one pair
// of loop bounds serves them all.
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
        // The bound is the table's partials, which setSize may have lowered, not the model's
        // columns. The model is read by string then partial and written the other way round: with
        // 3 strings, partial 2 of string 1 lands at entry 7.
        for (int p = 0; p < partials; ++p)
            for (int s = 0; s < strings; ++s) t[p * strings + s] = sources[k]->at(s, p);
        zeroTail(*targets[k]);
    }
    return whole;
}

// Looks at the first partial's entries only, one per string, since those are the first in the
// layout. The result is never below 1: decays of 0.4 and 0.6 give 1, 2.5 and 3 give 2.5, and an
// empty table gives 1.
float PartialTable::slowestDecay() const noexcept {
    float slowest = 0.0f;
    const int n = std::min(strings, static_cast<int>(decay.size()));
    for (int s = 0; s < n; ++s) slowest = s == 0 ? decay[0] : std::min(slowest, decay[s]);
    return std::max(1.0f, n > 0 ? slowest : 1.0f);
}

}  // namespace qndl

// ----- note-start shaping -----

namespace qndl {
namespace {

inline constexpr const char* kStartAssertSource = "nge";
// ln(10) / 20, so a level in dB times this can go straight into exp: 6 dB becomes about 0.69, a
// factor of about 2.
inline constexpr float kDbToNepers = 0.1151292546497023f;
inline constexpr float kTwoPi = 6.28318530717958647f;

std::atomic<bool> gBadBlowWarned{false};

// Reading past the end gives 0, so a short or empty list in the instrument data counts as a level
// or offset of zero.
float listAt(const std::vector<float>& v, size_t i) { return i < v.size() ? v[i] : 0.0f; }

// |sum over k >= 1 of w_k sin(pi x (2k - 1)(p + 1))| (1 - p/P), floored at w0.
float strikeWeight(const std::vector<float>& w, float x, int p, int rows) {
    float sum = 0.0f;
    for (size_t k = 1; k < w.size(); ++k)
        sum += w[k] * std::sin(static_cast<float>(M_PI) * x * static_cast<float>(2 * k - 1) * static_cast<float>(p + 1));
    // The taper runs from 1 at the first partial down to 1/rows at the last. w must not be empty,
    // because w[0] is read unconditionally; the caller checks this.
    return std::max(w[0], std::fabs(sum) * (1.0f - static_cast<float>(p) / static_cast<float>(rows)));
}

}  // namespace

// Multiplies each entry's frequency by its own random factor and, if factors is given, records the
// factors used, so that they can be handed back as reuse for a later note. With an amount of zero
// nothing is drawn, reuse is ignored and the recorded factors are all 1.
void applyRandomDetune(PartialTable& table, const SharedNoteParams& shared, RandomStream& random, float* factors,
                       const float* reuse, unsigned reuseCount) noexcept {
    const float amount = shared.randomDetuneAmount * *randomScale();
    const unsigned entries = table.entries();
    if (amount == 0.0f) {
        if (factors) std::fill(factors, factors + entries, 1.0f);
        return;
    }
    // Earlier factors are taken only if their count fits this table exactly; otherwise they would
    // belong to other partials or strings.
    const bool keep = reuse != nullptr && reuseCount == entries;
    for (unsigned i = 0; i < entries; ++i) {
        // Drawn even when the reused factor wins, so the random stream advances equally either way
        // and later draws do not depend on reuse. At amount 1 a draw of 0.5 gives exactly 1, and a
        // draw of 1 gives 1.002.
        const float drawn = 1.0f + 0.004f * amount * (random.unit() - 0.5f);
        const float factor = keep ? reuse[i] : drawn;
        if (factors) factors[i] = factor;
        table.frequency[i] *= factor;
    }
}

// Shapes the loaded table for one blow, in place. The order of steps matters: the strength m
// decides the slope, the slope's sign picks the hard or soft data, and the extra rows are appended
// last because they copy frequencies and already scaled decays from the model's rows.
HammerResult applyHammerSpectrum(PartialTable& table, const NoteModel& model, const BlowInputs& blow,
                                 float decayScale, RandomStream& random) noexcept {
    const SharedNoteParams& shared = *model.sharedParams;
    const int P = table.partials, S = table.strings;
    HammerResult result;
    result.firstExtraRow = P;
    if (P == 0 || S == 0) return result;
    const float f1 = table.frequency[0];

    // 1. Strike point.
    const float x0 = model.modelStrikePoint, x = blow.strikePoint;
    const std::vector<float>& w = shared.strikePointWeights;
    // The table's amplitudes hold for the model's own strike point, so each is divided by that
    // point's weight and multiplied by the new one's. Nearly equal points are skipped, as the
    // ratio would be about 1.
    if (std::fabs(x0 - x) > 1e-4f && !w.empty()) {
        for (int p = 0; p < P; ++p) {
            const float a = strikeWeight(w, x0, p, P), b = strikeWeight(w, x, p, P);
            // Also catches NaN; a partial whose old weight is zero keeps its amplitude instead of
            // being divided by zero.
            if (!(a > 0.0f)) continue;
            for (int s = 0; s < S; ++s) table.at(table.amplitude, p, s) *= b / a;
        }
    }

    // 2.-5. Blow strength, hardness, hammer slope and offset.
    float g = 1.0f + (shared.softPedalGainFactor - 1.0f) * blow.softPedal;
    if (blow.restrike) {
        QNDL_SPEC_ASSERT(kStartAssertSource, 718, blow.restrikeAmount >= 0.0f && blow.restrikeAmount <= 1.0f);
        QNDL_SPEC_ASSERT(kStartAssertSource, 733, blow.timeSincePrevious > 0.0f);
        // The floor keeps the division below finite when both velocities are zero. With equal
        // velocities, an influence of 1.4 and an amount of 1, g is scaled by 1.2 if the
        // fundamental has run through whole turns since the previous blow, and by 0.8 if it is
        // half a turn off.
        const float q = std::max(1e-4f, blow.previousVelocity + blow.velocity);
        g *= 1.0f + (blow.previousVelocity / q) * (shared.restrikeInfluence - 1.0f) * blow.restrikeAmount *
                        std::cos(kTwoPi * f1 * blow.timeSincePrevious);
    }
    const float hardness = model.hardnessVelocities.empty() || model.hardnessVelocities.size() != model.hardnessValues.size()
                               ? 1.0f
                               : piecewiseLinear<float>(model.hardnessVelocities, model.hardnessValues, blow.velocity, true);
    float m = g * hardness;
    const float envelopeSlope = model.envelopeSlope.value();
    // Crosses zero at about m = 1, the medium blow. For a positive envelopeSlope, m = 2 gives
    // about 0.50 times it and m = 0.5 about -0.98 times it, so stronger blows take the hard
    // branches below and weaker ones the soft.
    float slope = (1.0f - 1.01f / (m + 0.00999999f)) * envelopeSlope;
    if (!std::isfinite(m) || !std::isfinite(slope)) {
        // Instrument data that gives no usable blow: a medium blow instead.
        if (!gBadBlowWarned.exchange(true)) warningNotice("A note's hammer data gives no usable blow; a medium one is used.");
        m = 1.0f;
        slope = (1.0f - 1.01f / (m + 0.00999999f)) * envelopeSlope;
    }
    result.hammerSlope = slope;
    const std::vector<float>& offsets = model.hammerSpectrumOffsets.value();
    // An offset in the unit of f1: step 9 divides it by f1 to get a shift counted in partials.
    float u = 0.0f;
    if (slope > 0.0f) u = listAt(offsets, 2);
    else if (blow.restrike) u = listAt(offsets, 1);
    else u = listAt(offsets, 0) + (listAt(offsets, 1) - listAt(offsets, 0)) * blow.softPedal;

    // 6. Random phases.
    if (shared.randomPhaseAmount > 0.0f) {
        for (int p = 0; p < P; ++p) {
            // One draw per partial, shared by its strings, so the phase differences between the
            // strings stay as they were.
            const float turn = kTwoPi * shared.randomPhaseAmount * random.unit();
            for (int s = 0; s < S; ++s) table.at(table.phase, p, s) += turn;
        }
    }
    // Here each entry has its own draw, which does scatter the strings against each other; at an
    // amount of 1, a draw of 1 turns the phase by half a turn.
    if (blow.restrike && blow.restrikeAmount > 0.0f)
        for (unsigned i = 0; i < table.entries(); ++i) table.phase[i] += kTwoPi * blow.restrikeAmount * (random.unit() - 0.5f);

    // 7. Soft pedal: a resonance of the shifted hammer, and the third string
    // drawn toward the second.
    if (blow.softPedal > 0.0f) {
        const float F = shared.softPedalResonanceGainDb, G = shared.softPedalResonanceFrequency;
        const float W = shared.softPedalResonanceWidth != 0.0f ? shared.softPedalResonanceWidth : 1.0f;
        for (unsigned i = 0; i < table.entries(); ++i) {
            const float d = (table.frequency[i] - G) / W;
            // The gain in dB peaks at F where the frequency equals G and is halved one width away:
            // F = 6 gives a factor of about 2.0 at the centre and 1.41 at G + W. The next line
            // blends it in by the pedal's depth.
            const float D = std::pow(10.0f, F / (1.0f + d * d) / 20.0f);
            table.amplitude[i] *= 1.0f + (D - 1.0f) * blow.softPedal;
        }
        if (S > 2) {
            for (int p = 0; p < P; ++p) {
                // References, so the lines below change the table itself. With the pedal fully
                // down the third string's old amplitude and phase vanish and it follows the
                // second, whose resonance gain and random phase are already applied.
                float& a3 = table.at(table.amplitude, p, 2);
                float& ph3 = table.at(table.phase, p, 2);
                a3 += (shared.softPedalThirdStringGain * table.at(table.amplitude, p, 1) - a3) * blow.softPedal;
                ph3 += (table.at(table.phase, p, 1) + shared.softPedalThirdStringPhase - ph3) * blow.softPedal;
            }
        }
    }

    // 8. Decay scale of the blow.
    for (unsigned i = 0; i < table.entries(); ++i) table.decay[i] *= decayScale;

    // 9. Level profile along the partials, and the extra partials' levels.
    const bool hard = slope > 0.0f;
    const std::vector<float>& profile = hard ? model.partialLevelsHard : model.partialLevelsSoft;
    // Weight of the level profile. Both forms approach zero at m = 1, so the profile fades out
    // where the hard and soft lists change over: m = 1.5 gives about 0.33, m = 0.5 gives 0.5.
    const float a = hard ? (envelopeSlope != 0.0f ? slope / envelopeSlope : 0.0f) : 1.0f - m;
    // std::clamp needs lo <= hi, so hammerSlopeFloor must not be positive.
    const float lo = hard ? 0.0f : model.hammerSlopeFloor, hi = hard ? 20.0f : 0.0f;
    const std::vector<float>& ratios = model.extraPartialRatios;
    float extraLevels[64];
    int extraRow[64];
    float extraRatio[64];
    int matched = 0;
    size_t k = 0;
    for (int p = 0; p < P; ++p) {
        // A ramp along the partials that starts at the offset: with slope 0.1 and u / f1 = 2,
        // partial index 12 gets 1.0, while index 1 would get -0.1 and is held at 0.
        const float t = std::clamp((static_cast<float>(p) - (f1 > 0.0f ? u / f1 : 0.0f)) * slope, lo, hi);
        float L = a * listAt(profile, static_cast<size_t>(p)) + t;
        // k moves on only after a match, so the ratios must rise and round to different rows; one
        // that matches no row holds up those behind it. A ratio of 2.4 matches row 2, which is p =
        // 1. The limit of 64 is the size of the local arrays.
        if (k < ratios.size() && matched < 64) {
            const int row = static_cast<int>(std::lround(std::max(1.0f, ratios[k])));
            if (row == p + 1) {
                // Starts from the row's level before the soft pedal's part is added. The hard and
                // soft lists are averaged equally at m = 1, and at m = 2 only the hard one counts.
                extraLevels[matched] = L + (m * listAt(model.extraPartialLevelsHard, k) +
                                            (2.0f - m) * listAt(model.extraPartialLevelsSoft, k)) / 2.0f;
                extraRow[matched] = row;
                extraRatio[matched] = ratios[k];
                ++matched;
                ++k;
            }
        }
        if (blow.softPedal > 0.0f && static_cast<size_t>(p) < shared.softPedalPartialLevels.size())
            L += blow.softPedal * shared.softPedalPartialLevels[static_cast<size_t>(p)] * kDbToNepers;
        // Levels are natural logarithms. At -20 the gain would be about 2e-9, so anything at or
        // below it becomes exact silence; a NaN level fails the comparison and is silenced too.
        const float gain = L > -20.0f ? std::exp(L) : 0.0f;
        for (int s = 0; s < S; ++s) table.at(table.amplitude, p, s) *= gain;
    }

    // 10. The extra rows, after the model's.
    if (matched > 0) {
        (void)table.setSize(S, P + matched);
        // setSize may have cut the table, so the rows that really fitted are counted again before
        // writing.
        const int rows = table.partials - P;
        for (int e = 0; e < rows; ++e) {
            for (int s = 0; s < S; ++s) {
                // Built on each string's own first partial, so the detuning between the strings
                // carries over to the extra partial.
                const float f = extraRatio[e] * table.at(table.frequency, 0, s);
                table.at(table.frequency, P + e, s) = f;
                table.at(table.decay, P + e, s) = 3.0f * table.at(table.decay, extraRow[e] - 1, s);
                // An absolute level, not a gain on a model amplitude. Rows at or above the
                // frequency limit stay in the table with amplitude zero, so the row count does not
                // depend on it.
                table.at(table.amplitude, P + e, s) =
                    f >= shared.maxPartialFrequency ? 0.0f : std::exp(extraLevels[e] - extraRow[e] * envelopeSlope);
                table.at(table.phase, P + e, s) = 0.0f;
            }
        }
        matched = rows;
    }
    result.extraRows = matched;
    return result;
}

// Finishes the note's spectrum in place and returns the waveshaper's coefficients, which are
// filled in only in nonlinearity mode 1. Phantom amplitudes are products of two table amplitudes,
// so they depend on the absolute level and must be made before the normalisation.
WaveshaperCoefficients applyUnisonPhantomsAndNorm(PartialTable& table, const NoteModel& model,
                                                  float velocity) noexcept {
    const SharedNoteParams& shared = *model.sharedParams;
    const int S = table.strings;
    WaveshaperCoefficients shape;
    if (S == 0) return shape;
    for (SimdVector* v : {&table.frequency, &table.decay, &table.amplitude, &table.phase})
        requireMultipleOf(v->size(), static_cast<size_t>(S));
    const float N = model.quadraticEffect, key = static_cast<float>(model.key), f0 = model.frequency.value();
    const int P = table.partials;

    // Unison: the detune of each string against the first scaled by s'.
    if (P > 0 && key > 0.0f) {
        // At zero velocity this is 1 and the tuning stays. With N = 1, velocity 1, key 60 and a
        // factor of 1.1 it is 1.1, so a string at ratio 1.002 moves to 1.0022. Doubles keep the
        // small difference r - 1 accurate.
        const double sPrime = static_cast<double>(N) * velocity * velocity * velocity *
                                  (shared.unisonDetuneVelocityFactor - 1.0) * 60.0 / key + 1.0;
        const float base = table.frequency[0];
        for (int j = 1; j < S && base > 0.0f; ++j) {
            const double r = table.at(table.frequency, 0, j) / base;
            if (!(r > 0.0)) continue;
            const float factor = static_cast<float>(((r - 1.0) * sPrime + 1.0) / r);
            for (int p = 0; p < P; ++p) table.at(table.frequency, p, j) *= factor;
        }
    }

    // Phantom partials of the nonlinear string: doubles and sums of the
    // lowest rows below half the limit.
    if (shared.nonlinearityMode == 0.0f && P > 0 && f0 > 0.0f && key > 0.0f) {
        const float limit = shared.phantomFrequencyLimit;
        // Estimates how many harmonics of f0 lie below half the limit: a limit of 10000 and f0 =
        // 440 give 12. The loop below then stops at 10 rows at the latest, so row i + 1, needed
        // for the sums, always exists among the first P.
        const int u = std::min(P, std::max(0, static_cast<int>(std::ceil(0.5f * limit / f0))));
        int used = 0;
        while (used <= u - 3 && 0.5f * limit > table.at(table.frequency, used, 0)) ++used;
        if (used > 0) {
            (void)table.setSize(S, P + 2 * used);
            // Phantoms come in pairs of a double and a sum; if setSize cut the table, only pairs
            // that fit whole are written.
            used = std::min(used, (table.partials - P) / 2);
            const float Q = N * velocity * 21.0f / key;
            for (int i = 0; i < used; ++i) {
                const int dbl = P + 2 * i, sum = dbl + 1;
                for (int s = 0; s < S; ++s) {
                    const float fi = table.at(table.frequency, i, s), fj = table.at(table.frequency, i + 1, s);
                    const float di = table.at(table.decay, i, s), dj = table.at(table.decay, i + 1, s);
                    const float ai = table.at(table.amplitude, i, s), aj = table.at(table.amplitude, i + 1, s);
                    const float pi = table.at(table.phase, i, s), pj = table.at(table.phase, i + 1, s);
                    // Multiplying two decaying partials adds their frequencies, decay rates and
                    // phases; the double is the case of a partial with itself, hence the factors
                    // of 2 and the squared amplitude.
                    table.at(table.frequency, dbl, s) = 2.0f * fi;
                    table.at(table.decay, dbl, s) = 2.0f * di;
                    table.at(table.amplitude, dbl, s) = ai * ai * Q;
                    table.at(table.phase, dbl, s) = 2.0f * pi;
                    table.at(table.frequency, sum, s) = fi + fj;
                    table.at(table.decay, sum, s) = di + dj;
                    table.at(table.amplitude, sum, s) = ai * aj * Q;
                    table.at(table.phase, sum, s) = pi + pj;
                }
            }
        }
    }

    // Normalisation of the whole note's amplitude.
    QNDL_SPEC_ASSERT(kStartAssertSource, 975, table.amplitude.size() == table.entries());
    // The table may have grown since it was loaded, so the padding after the new last entry is
    // cleared before the sum of squares is taken.
    zeroTail(table.amplitude);
    // The tiny term keeps the division below finite for an all-silent table, which then stays
    // silent. Otherwise the root of the summed squares becomes amplitudeNorm.
    const double norm = std::sqrt(table.amplitude.sumOfSquares()) + 1e-20;
    table.amplitude.scale(static_cast<float>(shared.amplitudeNorm / norm));

    // Mode 1 takes the place of the phantom rows, which exist in mode 0 only. With key 42 and N =
    // 2, shapeA is 1 and shapeB equals waveshaperRatio.
    if (shared.nonlinearityMode == 1.0f && key > 0.0f) {
        shape.shapeA = 21.0f / key * N;
        shape.shapeB = shape.shapeA * shared.waveshaperRatio;
    }
    return shape;
}

}  // namespace qndl
