// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/modal_solver.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "bas/random_stream.h"
#include "model/instrument_checks.h"
#include "model/modal_kernels.h"
#include "model/model_matrix.h"
#include "model/note_physics.h"
#include "model/small_polynomial_roots.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qndl {
namespace {

// Turns a note's strings, bridge and spectrum into a table of mode frequencies, decays, amplitudes
// and phases, with a row per string mode and a column per partial. ModeleFDP::update refreshes its
// inputs, stops if nothing is newer than its last result, and otherwise has solveNoteModes fill
// the table. Frequencies and decays come first, from the bridge impedance and, for several
// strings, the roots of a coupling polynomial; amplitudes and phases are then formed from them, so
// the order is fixed. A step that fails returns false with a reason in why, and the note ends up
// with no partials.
constexpr const char* kAssertSource = "frrbmp";
constexpr double kPi = 3.14159265358979323846;
// The phase search keeps two periods of the lowest mode; a lowest mode below
// this many Hz would make that buffer unreasonably long.
constexpr double kLowestAlignedFrequency = 0.5;
// Every note's coupling randomness comes from this seed and its key.
constexpr std::uint64_t kCouplingSeed = 0x6c756d6f636f7573ull;

// A curve read directly: 0 when it is missing or cannot be evaluated (the
// latter reported once, instrumentCurveAt).
float curveOrZero(const InterpolatedData* curve, float x, const char* role) {
    return curve == nullptr ? 0.0f : instrumentCurveAt(*curve, x, 0.0f, role);
}

// p (a coefficient list, lowest power first) times (a y + b).
void multiplyByLinear(std::vector<Complex>& p, double a, double b) {
    // Makes room for the new highest power. The loop then runs downwards so that p[k - 1] is still
    // the old coefficient when p[k] reads it; {1} becomes {b, a}.
    p.push_back(0.0);
    for (size_t k = p.size() - 1; k > 0; --k) p[k] = p[k] * b + p[k - 1] * a;
    p[0] *= b;
}

// The first `columns` columns of a row-major matrix.
void keepColumns(ModeMatrix& m, int columns) {
    // Nothing to copy when no partial was cut off, the case for a note whose whole spectrum lies
    // under the frequency limit.
    if (columns == m.columns) return;
    ModeMatrix kept;
    kept.resize(m.rows, columns);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < columns; ++c) kept.at(r, c) = m.at(r, c);
    m = std::move(kept);
}

// An empty matrix counts as finite, so a note whose first partial is already over the limit
// succeeds with zero columns.
bool allFinite(const ModeMatrix& m) {
    for (float v : m.values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// Gives the four matrices one shape, strings by partials, since the code below uses the same row
// and column in each of them.
void ModeTable::resize(size_t strings, size_t partials) {
    const int rows = static_cast<int>(strings), columns = static_cast<int>(partials);
    frequencies.resize(rows, columns);
    decays.resize(rows, columns);
    amplitudes.resize(rows, columns);
    phases.resize(rows, columns);
}

// ----- bridge -----

bool bridgeImpedance(const BridgeDescription& bridge, double f0, double f1, double f, double lossDb,
                     Complex& z) {
    // Stands in for a missing list, so that a null pointer and an empty list both end in the false
    // return below.
    static const std::vector<float> kNone;
    const std::vector<float>& freqs = bridge.resonanceFrequencies ? *bridge.resonanceFrequencies : kNone;
    const std::vector<float>& gains = bridge.resonanceGains ? *bridge.resonanceGains : kNone;
    if (freqs.size() != gains.size() || freqs.empty()) return false;
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(bridge.impedance > 1e-20f)) return false;

    // One entry under 50 switches the whole list from Hz to multiples of f0: with f0 = 100, an
    // entry of 2.5 then means 250 Hz.
    const bool multiplesOfF0 = *std::min_element(freqs.begin(), freqs.end()) < 50.0f;
    // The level falls by qFactor decibels per octave above the corner, which is the cutoff or f1,
    // whichever is higher. With qFactor 3, one octave above gives -3 dB, a factor of about 0.5.
    double rollOff = -static_cast<double>(bridge.qFactor) *
                     std::log2(f / std::max(static_cast<double>(bridge.cutoffFrequency), f1));
    // The upper bound of 0 keeps partials below the corner from being boosted; the lower one
    // limits the fall to 200 dB.
    rollOff = std::max(-200.0, std::min(0.0, rollOff));
    double magnitude = bridge.impedance * std::pow(10.0, 0.1 * (rollOff + lossDb));
    // Has to come before the clamp further down, which would lift a vanished magnitude to 1 and
    // hide the failure. NaN from the loss also stops here.
    if (!(magnitude > 1e-40)) return false;
    for (size_t i = 0; i < freqs.size(); ++i) {
        const double resonance = multiplesOfF0 ? freqs[i] * f0 : freqs[i];
        // Resonances at or below 2.5 f1 are left out, as is one that is NaN.
        if (!(resonance > 2.5 * f1)) continue;
        // Distance from the resonance in units of f1. The bump is a Gaussian in decibels: a gain
        // of 10 gives the full 10 dB at the centre and about 3.7 dB one f1 away. Beyond ten units
        // it would be negligible and is skipped.
        const double h = (f - resonance) / f1;
        if (h * h < 100.0) magnitude *= std::pow(10.0, 0.1 * gains[i] * std::exp(-h * h));
    }
    // A magnitude of at least 1 lets the caller form 1 / z. Infinity becomes 1e12 here, but NaN
    // passes through and is caught by the return below.
    magnitude = std::clamp(magnitude, 1.0, 1e12);
    // The factor is pi / 180, so the curve is read in degrees: 90 becomes pi / 2.
    const double phase = curveOrZero(bridge.phaseCurve, static_cast<float>(f), "bridge phase") * (0.0055555557f * kPi);
    z = std::polar(magnitude, phase);
    return std::isfinite(magnitude) && std::isfinite(phase);
}

// ----- coupled unison -----

std::vector<Complex> unisonPolynomial(Complex z, const std::vector<double>& beta,
                                      const std::vector<double>& delta, double ratio) {
    const size_t n = beta.size();
    QNDL_ASSERT(delta.size() == n && n > 0);
    // D(y) and S(y) with their coefficients lowest power first.
    // The lists of the calling thread, kept from partial to partial.
    thread_local std::vector<Complex> d, s, others;
    d.assign(1, Complex(1.0));
    s.clear();
    d.reserve(n + 1);
    s.reserve(n);
    others.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        others.assign(1, Complex(1.0));
        for (size_t j = 0; j < n; ++j)
            if (j != i) multiplyByLinear(others, beta[j], -kPi * ratio * delta[j]);
        if (s.size() < others.size()) s.resize(others.size());
        for (size_t k = 0; k < others.size(); ++k) s[k] += others[k];
        multiplyByLinear(d, beta[i], -kPi * ratio * delta[i]);
    }
    QNDL_SPEC_ASSERT(kAssertSource, 755, d.size() == n + 1);
    QNDL_SPEC_ASSERT(kAssertSource, 765, s.size() == n);
    const Complex i(0.0, 1.0);
    std::vector<Complex> c(n + 1);
    for (size_t k = 0; k <= n; ++k) {
        const Complex sk = k < n ? s[k] : Complex(0.0);
        c[n - k] = -z * d[k] + i * sk;  // highest power first
    }
    return c;
}

bool coupledPartialModes(const std::vector<double>& stringFrequencies, double fn, double ratio, Complex z,
                         double slowModeDecayRatio, std::vector<CoupledMode>& modes) {
    const size_t n = stringFrequencies.size();
    double mean = 0.0;
    for (double s : stringFrequencies) mean += s;
    mean /= static_cast<double>(n);
    // The lists of the calling thread, kept from partial to partial.
    thread_local std::vector<double> beta, delta;
    thread_local std::vector<Complex> roots;
    beta.resize(n);
    delta.resize(n);
    for (size_t i = 0; i < n; ++i) {
        delta[i] = stringFrequencies[i] / mean - 1.0;
        beta[i] = (1.0 - delta[i]) / (2.0 * mean);
    }
    const std::vector<Complex> polynomial = unisonPolynomial(z, beta, delta, ratio);
    if (!smallPolynomialRoots(polynomial, roots) && !tryPolynomialRoots(polynomial, roots)) return false;
    QNDL_SPEC_ASSERT(kAssertSource, 855, roots.size() <= n);
    roots.resize(n, Complex(0.0));
    // Decay rates from the largest down, equal ones in the order found (a
    // stable sort; a unison has a handful of strings).
    for (size_t l = 1; l < n; ++l)
        for (size_t k = l; k > 0 && roots[k].imag() > roots[k - 1].imag(); --k) std::swap(roots[k], roots[k - 1]);
    modes.resize(n);
    for (size_t l = 0; l < n; ++l) {
        modes[l].frequency = std::fabs((2.0 * kPi * fn + roots[l].real()) / (2.0 * kPi));
        modes[l].decay = l == 0 ? roots[0].imag() : std::max(roots[l].imag(), modes[0].decay / slowModeDecayRatio);
    }
    return true;
}

// ----- amplitudes and phases -----

size_t indexOfMaxMagnitude(const double* first, const double* last) {
    return modal::indexOfMaxMagnitude(first, last);
}

bool computeAmplitudesAndPhases(const std::vector<float>& partialAmplitudes, float engineRate,
                                float directSoundDb, bool randomPhase, ModeTable& modes, const char** why) {
    const size_t rows = modes.strings();
    const size_t partials = modes.partials();
    QNDL_SPEC_ASSERT(kAssertSource, 1024, partialAmplitudes.size() >= partials);
    if (partials == 0) return true;
    const double rate = engineRate;
    for (size_t n = 0; n < partials; ++n)
        for (size_t j = 0; j < rows; ++j)
            if (!(modes.frequencies.at(j, n) > 0.0f)) {
                *why = "a mode frequency is not positive";
                return false;
            }
    const double lowest = modes.frequencies.at(0, 0);
    if (!(lowest >= kLowestAlignedFrequency)) {
        *why = "the lowest mode frequency is too low";
        return false;
    }
    const size_t period = static_cast<size_t>(std::max(1.0, std::round(rate / lowest)));
    const size_t length = 2 * period;
    std::vector<double> accumulated(length, 0.0), current(length);
    std::vector<double> weights(rows);
    std::vector<modal::DecayingSine> sines(rows);
    const double laterWeight = std::pow(10.0, -0.05 * directSoundDb);

    for (size_t col = partials; col-- > 0;) {
        weights[0] = 1.0;
        for (size_t j = 1; j < rows; ++j) weights[j] = laterWeight;
        double energy = 0.0;
        for (size_t b = 0; b < rows; ++b)
            for (size_t j = 0; j < rows; ++j) {
                const double den = static_cast<double>(modes.decays.at(b, col)) + modes.decays.at(j, col);
                if (!(std::fabs(den) >= 1e-20)) {
                    *why = "a partial's modes do not decay, so their energy cannot be formed";
                    return false;
                }
                energy += weights[b] * weights[j] / den;
            }
        if (!(energy > 0.0)) {
            *why = "a partial's modes have no positive energy";
            return false;
        }
        const double scale = partialAmplitudes[col] / std::sqrt(energy);
        for (size_t j = 0; j < rows; ++j) weights[j] *= scale;

        double phase = 0.0;
        // Only partials above the second look at the sum of those before
        // them, so the last two need neither their own waveform nor the sum.
        if (!randomPhase && col > 1) {
            for (size_t k = 0; k < rows; ++k)
                sines[k] = {weights[k], modes.decays.at(k, col) / rate, 2.0 * kPi * modes.frequencies.at(k, col) / rate};
            modal::sumDecayingSines(current.data(), length, sines.data(), rows);
            const double f = modes.frequencies.at(0, col);
            double sign = 1.0;
            size_t delay = 0;
            if (col + 1 != partials && col > 1) {
                const size_t r =
                    period + modal::indexOfMaxMagnitude(accumulated.data() + period, accumulated.data() + length);
                QNDL_SPEC_ASSERT(kAssertSource, 953, r + 1 <= length);
                const size_t half = static_cast<size_t>(std::ceil(0.5 * rate / f));
                const size_t start = r < half ? 0 : r - half + 1;
                const size_t p = modal::indexOfMaxMagnitude(current.data() + start, current.data() + r + 1);
                sign = accumulated[r] * current[start + p] >= 0.0 ? -1.0 : 1.0;
                delay = half - p - 1;
            }
            if (delay < length) modal::addScaled(accumulated.data() + delay, current.data(), sign, length - delay);
            phase = kPi * (-2.0 * static_cast<double>(delay) * f / rate + (sign - 1.0) / 2.0);
        }
        for (size_t j = 0; j < rows; ++j) {
            modes.amplitudes.at(j, col) = static_cast<float>(weights[j]);
            modes.phases.at(j, col) = static_cast<float>(phase);
        }
    }
    return true;
}

// ----- the whole note -----

bool computeModeFrequencies(const ModalInputs& in, ModeTable& modes, const char** why) {
    const size_t strings = in.unisonDetune.size();
    QNDL_SPEC_ASSERT(kAssertSource, 800, strings > 0);
    if (in.spectrum == nullptr || in.spectrum->empty()) {
        *why = "the note has no partial spectrum";
        return false;
    }
    if (!std::isfinite(in.frequency) || !std::isfinite(in.inharmonicity)) {
        *why = "the note's frequency or inharmonicity is not finite";
        return false;
    }
    const bool ratios = !in.partialRatios.empty();
    size_t maxPartials = in.spectrum->size();
    if (ratios) maxPartials = std::min(maxPartials, in.partialRatios.size());

    const float f0 = in.frequency;
    const double b = in.inharmonicity;
    // The factor is 1 / 440, so detuning is taken as given at 440 Hz; at 220 Hz with an exponent
    // of 1 it is halved.
    const float detuneScale = static_cast<float>(
        std::pow(static_cast<double>(f0 * 0.0022727272f), static_cast<double>(in.detuneExponent)));
    std::vector<float> detunes(strings);
    float detuneMean = 0.0f;
    for (size_t i = 0; i < strings; ++i) {
        detunes[i] = in.unisonDetune[i] * detuneScale;
        detuneMean += detunes[i];
    }
    detuneMean /= static_cast<float>(strings);
    // Mean frequency of the detuned strings; the partials are built on this rather than on f0.
    const double fc = f0 + detuneMean;
    const double f1 = ratios ? fc * in.partialRatios[0] : fc;

    // Sized for the largest possible count, then trimmed after the loop to the partials really
    // computed.
    modes.resize(strings, maxPartials);
    const InterpolatedData* lower = nullptr;
    const InterpolatedData* upper = nullptr;
    float weight = 0.0f;
    // With both curves null curveOrZero gives 0, so a note without loss curves has a loss of 0 dB.
    if (in.lossCurves == nullptr || !in.lossCurves->findBracket(in.pitch, &lower, &upper, &weight))
        lower = upper = nullptr;
    const double limit = 0.99 * std::min(0.5 * static_cast<double>(in.engineRate),
                                         static_cast<double>(in.maxModeFrequency));

    std::vector<double> stringFrequencies(strings);
    std::vector<CoupledMode> coupled;
    RandomStream random(in.randomSeed);
    // Counts finished columns, and so stays right when the loop breaks early.
    size_t computed = 0;
    for (size_t n = 1; n <= maxPartials; ++n) {
        const double nd = static_cast<double>(n);
        const double ratio = ratios ? in.partialRatios[n - 1] : nd;
        // Stiffness stretches higher partials: with b = 0.0001, partial 10 lies at 10 sqrt(1.01),
        // about 10.05 times fc.
        const double fn = n == 1 ? f1 * std::sqrt(1.0 + b) : ratio * fc * std::sqrt(1.0 + b * nd * nd);
        // The first partial at or over the limit ends the list, even if a later ratio would be
        // lower again. A NaN from the square root ends it too.
        if (!(fn < limit)) break;
        const float fnf = static_cast<float>(fn);
        const double loss = (1.0 - weight) * curveOrZero(lower, fnf, "loss") + weight * curveOrZero(upper, fnf, "loss");
        Complex z;
        if (!bridgeImpedance(in.bridge, f0, f1, fn, loss, z)) {
            *why = "the bridge description cannot be evaluated";
            return false;
        }
        // One draw per partial, in order of n. An extra or moved draw would change the coupling of
        // the partials after it.
        z *= 1.0 + (random.unit() - 0.5) * in.couplingRandomDepth * *randomScale();
        const size_t col = n - 1;
        if (strings == 1) {
            // The closed form of the polynomial's only root for one undetuned string, y = 2 f1 i /
            // z: its imaginary part is the decay and its real part over 2 pi the frequency shift.
            const Complex v = 1.0 / z;
            modes.frequencies.at(0, col) = static_cast<float>(fn - f1 * v.imag() / kPi);
            modes.decays.at(0, col) = static_cast<float>(2.0 * f1 * v.real());
        } else {
            for (size_t i = 0; i < strings; ++i) {
                // String 0 gets no spread. With a spread of 2, inharmonicity 0.001 and n = 10,
                // string 1 gets 0.0002, which raises a 200 Hz string by 0.2 Hz.
                const float spread = in.unisonInharmonicitySpread * in.inharmonicity * static_cast<float>(i) *
                                     0.01f * static_cast<float>(n);
                stringFrequencies[i] = ratios ? detunes[i] + static_cast<double>(f0)
                                              : detunes[i] + f0 * (1.0 + 0.5 * nd * spread);
            }
            if (!coupledPartialModes(stringFrequencies, fn, ratio, z, in.slowModeDecayRatio, coupled)) {
                *why = "the coupled-mode root search did not converge";
                return false;
            }
            for (size_t l = 0; l < strings; ++l) {
                modes.frequencies.at(l, col) = static_cast<float>(coupled[l].frequency);
                modes.decays.at(l, col) = static_cast<float>(coupled[l].decay);
            }
        }
        computed = n;
    }
    for (ModeMatrix* m : {&modes.frequencies, &modes.decays, &modes.amplitudes, &modes.phases})
        keepColumns(*m, static_cast<int>(computed));

    // Divides out the fundamental's own stretch, so that without coupling the first mode lies at
    // f1.
    const float stretch = static_cast<float>(std::sqrt(1.0 + b));
    for (size_t col = 0; col < computed; ++col) {
        // Taken from mode 0 before the loop changes that element. At 10 percent, decays of 20 and
        // 5 become 22 and 7, so the slow modes gain relatively more.
        const float increase = 0.01f * in.decayIncreasePercent * modes.decays.at(0, col);
        for (size_t j = 0; j < strings; ++j) {
            modes.decays.at(j, col) += increase;
            modes.frequencies.at(j, col) /= stretch;
        }
    }
    if (!allFinite(modes.frequencies) || !allFinite(modes.decays)) {
        *why = "the mode frequencies or decays are not finite";
        return false;
    }
    return true;
}

bool solveNoteModes(const ModalInputs& in, ModeTable& modes, const char** why) {
    const size_t strings = in.unisonDetune.size();
    const bool ok = [&] {
        if (!computeModeFrequencies(in, modes, why)) return false;
        // Dereferencing the spectrum relies on the step before, which has refused a null one; it
        // also limits the columns to the spectrum's size.
        if (!computeAmplitudesAndPhases(*in.spectrum, in.engineRate, in.directSoundDb, in.randomPhase, modes, why))
            return false;
        const size_t partials = modes.partials();
        if (in.modelTypeOne)
            for (size_t col = 1; col < partials; col += 2)
                for (size_t j = 0; j < strings; ++j) modes.phases.at(j, col) += static_cast<float>(kPi / 2);
        // Turns only the second string's mode, and only in columns 0, 2, ..., which are partials
        // 1, 3, and so on. Like the shift above, it adds to phases already written.
        if (in.pickupSymmetry > 1e-4f && strings >= 2)
            for (size_t col = 0; col < partials; col += 2)
                modes.phases.at(1, col) += static_cast<float>(kPi) * in.pickupSymmetry;

        // The resonance bump, then the largest magnitude becomes 1.
        const float inverseWidth = 1.0f / in.bumpBandwidth;
        float largest = 0.0f;
        for (size_t col = 0; col < partials; ++col)
            for (size_t j = 0; j < strings; ++j) {
                // Distance from the bump's centre in bandwidths. A gain of 6 dB doubles the
                // amplitude at the centre and is 3 dB, about 1.41, one bandwidth away.
                const float a = (modes.frequencies.at(j, col) - in.bumpFrequency) * inverseWidth;
                modes.amplitudes.at(j, col) *= std::pow(10.0f, 0.05f * in.bumpGainDb / (1.0f + a * a));
                largest = std::max(largest, std::fabs(modes.amplitudes.at(j, col)));
            }
        // If all amplitudes are 0 they stay so, avoiding a division by zero. std::max passes over
        // a NaN here, which the check below then finds.
        if (largest > 0.0f) {
            const float inverse = 1.0f / largest;
            for (size_t col = 0; col < partials; ++col)
                for (size_t j = 0; j < strings; ++j) modes.amplitudes.at(j, col) *= inverse;
        }
        if (!allFinite(modes.amplitudes) || !allFinite(modes.phases)) {
            *why = "the mode amplitudes or phases are not finite";
            return false;
        }
        return true;
    }();
    // Drops whatever a failed step had already written, but keeps the row count.
    if (!ok) modes.resize(strings, 0);
    return ok;
}

// ----- the note's modal part -----

bool ModeleLoiTable::bridgeImpedance(double f0, double f1, double f, double lossDb, Complex& z) const {
    BridgeDescription b;
    b.impedance = impedance.value();
    b.cutoffFrequency = cutoffFrequency.value();
    b.qFactor = qFactor.value();
    b.phaseCurve = &phaseCurve.value();
    b.resonanceFrequencies = &resonanceFrequencies.value();
    b.resonanceGains = &resonanceGains.value();
    // The qualified name selects the free function, which this method's own name would otherwise
    // hide. The pointers set above borrow from this object for the length of the call.
    return qndl::bridgeImpedance(b, f0, f1, f, lossDb, z);
}

void ModeleFDP::update(const Param& set, NoteModel& note) {
    // The instrument data must be present; the pointer is used without a test.
    const InstrumentData& d = *set.instrumentData();
    maxModeFrequency.set(d.maxModeFrequency);
    slowModeDecayRatio.set(d.slowModeDecayRatio);
    couplingRandomDepth.set(d.couplingRandomDepth);
    randomPhaseMode.set(d.noteStringCounts.useScalar3 != 0);
    directSoundDuration.set(set.directSoundDurationAt(note.pitch));
    detuneExponent.set(d.detuneExponent);
    const std::vector<float>* ratios =
        d.partialRatios.empty() ? nullptr : instrumentKeyEntry(d.partialRatios, note.key, "partial ratio");
    // An empty list makes computeModeFrequencies use whole-number multiples.
    partialRatios.set(ratios != nullptr ? *ratios : std::vector<float>());

    const SharedNoteParams* shared = note.sharedParams;
    bool outOfDate = false;
    for (const AbstractTimeStamped* input : std::initializer_list<const AbstractTimeStamped*>{
             &maxModeFrequency, &slowModeDecayRatio, &couplingRandomDepth, &randomPhaseMode, &directSoundDuration,
             &detuneExponent, &partialRatios, &note.frequency, &note.inharmonicity, &note.partialSpectrum,
             &note.bridge, &note.unisonDetune, &note.unisonInharmonicitySpread, &note.engineRate,
             &note.hasModelTypeOne, &note.pickupSymmetry, &note.decayIncreasePercent})
        outOfDate = outOfDate || needsUpdateFrom(*input);
    if (shared != nullptr) outOfDate = outOfDate || needsUpdateFrom(shared->lossCurves);

    // Entry 0 of the resonance vectors is the bump; without it, no bump.
    const auto bump = [&](const std::vector<float>& v, float none) {
        return instrumentEntry(v, 0, none, InstrumentFault::kResonanceVectors, d, "resonance vectors too short");
    };
    // Set before the early return, so that a changed bump alone also leads to a new solution.
    bumpFrequency.set(bump(d.resonanceFrequencies, 0.0f));
    // The width falls back to 1 rather than 0 because solveNoteModes divides by it.
    bumpBandwidth.set(bump(d.resonanceWidths, 1.0f));
    bumpGainDb.set(bump(d.resonanceGainsDb, 0.0f));
    outOfDate = outOfDate || needsUpdateFrom(bumpFrequency) || needsUpdateFrom(bumpBandwidth) ||
                needsUpdateFrom(bumpGainDb);
    if (!outOfDate) return;

    ModalInputs in;
    in.frequency = note.frequency.value();
    in.inharmonicity = note.inharmonicity.value();
    in.pitch = note.pitch;
    in.randomSeed = RandomStream::seedFor(RandomStream::inSeedSet(kCouplingSeed), static_cast<std::uint64_t>(note.key));
    in.unisonDetune = note.unisonDetune.value();
    in.unisonInharmonicitySpread = note.unisonInharmonicitySpread.value();
    in.decayIncreasePercent = note.decayIncreasePercent.value();
    in.engineRate = note.engineRate.value();
    in.modelTypeOne = note.hasModelTypeOne.value();
    in.pickupSymmetry = note.pickupSymmetry.value();
    in.maxModeFrequency = maxModeFrequency.value();
    in.slowModeDecayRatio = slowModeDecayRatio.value();
    in.couplingRandomDepth = couplingRandomDepth.value();
    in.randomPhase = randomPhaseMode.value();
    in.directSoundDb = directSoundDuration.value();
    in.detuneExponent = detuneExponent.value();
    in.bumpFrequency = bumpFrequency.value();
    in.bumpBandwidth = bumpBandwidth.value();
    in.bumpGainDb = bumpGainDb.value();
    in.partialRatios = partialRatios.value();
    // Borrowed, like the loss curves and bridge pointers below, so the note and its shared
    // parameters must stay in place until the solver returns.
    in.spectrum = &note.partialSpectrum.amplitudes;
    in.lossCurves = shared != nullptr ? &shared->lossCurves.value() : nullptr;
    in.bridge.impedance = note.bridge.impedance.value();
    in.bridge.cutoffFrequency = note.bridge.cutoffFrequency.value();
    in.bridge.qFactor = note.bridge.qFactor.value();
    in.bridge.phaseCurve = &note.bridge.phaseCurve.value();
    in.bridge.resonanceFrequencies = &note.bridge.resonanceFrequencies.value();
    in.bridge.resonanceGains = &note.bridge.resonanceGains.value();

    ModeTable table;
    const char* why = "";
    // Handled here because computeModeFrequencies asserts at least one string.
    if (in.unisonDetune.empty()) {
        table.resize(0, 0);
        warningNotice("Note %d has no strings; it has no partials.", note.key);
    } else if (!solveNoteModes(in, table, &why)) {
        warningNotice("Note %d: %s; the note has no partials.", note.key, why);
    }
    // Also done after a failure, so that an empty table replaces the old modes instead of leaving
    // them in use.
    frequencies = std::move(table.frequencies);
    decays = std::move(table.decays);
    amplitudes = std::move(table.amplitudes);
    phases = std::move(table.phases);
    // Comes last and covers failures too: the empty result counts as current until an input is
    // newer.
    renewStamp();
}

}  // namespace qndl
