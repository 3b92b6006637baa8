// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/shared/plucked_strings.h"

#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/piano_bridge.h"

#include <algorithm>
#include <cmath>

namespace qndl::instruments {
namespace {

constexpr double kPi = 3.14159265358979323846;

double partialFrequency(const StringScale& s, int n) {
    return n * s.frequency * std::sqrt(1.0 + s.inharmonicity * n * n);
}

double partialLimit(const PluckDesign& q, int key) {
    if (key <= 60) return q.partialLimitBass;
    if (key >= 72) return q.partialLimitTreble;
    return q.partialLimitBass * std::pow(q.partialLimitTreble / q.partialLimitBass, (key - 60.0) / 12.0);
}

// The force a string plucked at beta puts on the bridge, partial n: the
// triangle's displacement gives sin(n pi beta) / n^2, its slope at the
// bridge one n more. The quill is a few millimetres wide and lets the
// string go over a fraction of a millisecond, so the comb's zeros stay a
// little above nothing (the floor), far deeper than a felt hammer's.
double pluckForce(double beta, int n) {
    return std::max(0.015, std::fabs(std::sin(n * kPi * beta))) / n;
}

// The board's radiation of a partial at f: a thin, light board radiates
// its low range weakly and rolls off above a few kilohertz (nearly flat
// between, Savage et al. 1992).
double radiation(const PluckDesign& q, double f) {
    const double r = f / q.radiationLowHz;
    return r * r / (1.0 + r * r) / std::sqrt(1.0 + std::pow(f / q.radiationHighHz, 2.0));
}

// The modal solver normalises a partial's energy to its spectrum value:
// the value holds the initial amplitude over sqrt(sigma / sigma_1).
double energyWeight(const PianoDesign& p, const StringScale& s, int n) {
    return 1.0 / std::sqrt(promptDecayRate(p, s.key, partialFrequency(s, n)) / promptDecayRate(p, s.key, s.frequency));
}

}  // namespace

double pluckPointAt(const PluckDesign& q, double key) { return logInterpolate(q.pluckPoint, key); }

std::vector<float> pluckedKeySpectrum(const PianoDesign& p, const PluckDesign& q, int key) {
    const StringScale s = p.scale.at(key);
    const double beta = pluckPointAt(q, key);
    // The 4' choir: its own string an octave up, plucked at its own point
    // (the octave's key), its partial m on the 8''s partial 2m.
    const double octaveBeta = pluckPointAt(q, key + 12);
    std::vector<double> a;
    for (int n = 1; n <= 400; ++n) {
        const double f = partialFrequency(s, n);
        if (f > partialLimit(q, key)) break;
        double force = pluckForce(beta, n);
        if (q.octaveChoirLevel > 0.0 && n % 2 == 0) {
            // A few cents apart, the two choirs' partials add in power.
            const double octave = q.octaveChoirLevel * pluckForce(octaveBeta, n / 2);
            force = std::sqrt(force * force + octave * octave);
        }
        a.push_back(force * radiation(q, f));
    }
    const double strongest = *std::max_element(a.begin(), a.end());
    size_t kept = a.size();
    while (kept > 1 && a[kept - 1] < strongest * std::pow(10.0, -q.pruneDb / 20.0)) --kept;
    std::vector<float> out;
    for (size_t i = 0; i < kept; ++i)
        out.push_back(static_cast<float>(a[i] / strongest * energyWeight(p, s, static_cast<int>(i) + 1)));
    return out;
}

void setPluckedExcitation(InstrumentData& d, const PianoDesign& p, const PluckDesign& q) {
    const KeyRange& keys = p.scale.keys;
    for (int key = 1; key <= kTableKeys; ++key)
        d.partialSpectra[static_cast<size_t>(key - 1)] = pluckedKeySpectrum(p, q, keys.clamp(key));
    // The plucking point by key; the Strike Point moves it (a lute stop
    // plucks near the nut) through the comb's first term over the floor.
    std::vector<float> anchorKeys;
    for (const KeyAnchor& a : q.pluckPoint) anchorKeys.push_back(static_cast<float>(a.key));
    d.strikePointCurve = sampledCurve(anchorKeys, [&q](float k) { return static_cast<float>(pluckPointAt(q, k)); });
    d.strikePointWeights = {0.015f, 1.0f};
    // The same pluck at every velocity: the plectrum bends until the
    // string slips off it, whatever the finger's speed (the hardness of 1
    // takes no felt profile and no tilt), and the release is at once: a
    // fade-in of a fraction of a millisecond, soft or hard.
    d.hammerHardnessCurve.setConstantVector({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    d.hammerSlopeFloorDb = {0.0f, 0.0f};
    d.fadeInSoft.clear();
    d.fadeInHard.clear();
    for (int key : d.fadeInKeys) {
        const double periods = 3.0e-4 * p.scale.at(key).frequency * 21.0 / key;
        d.fadeInSoft.push_back(static_cast<float>(periods));
        d.fadeInHard.push_back(static_cast<float>(periods));
    }
    // Level over velocity: the engine's gain is 0.5 (4v/3)^(D / (20 lg R))
    // with the user's Dynamics D (40 dB); velocity 30 to 127 spans
    // 20 lg(127/30) D / (20 lg R) dB, so R follows from the spread.
    const double defaultDynamicsDb = 40.0;
    d.dynamicsRatio = static_cast<float>(std::pow(10.0, std::log10(127.0 / 30.0) * defaultDynamicsDb / q.touchSpreadDb));
    // The attack sounds (the jack and the quill) do not follow the touch
    // beyond the note's own gain either.
    d.attackGainVelocityWeight = 0.0f;
    // Phantom partials come from a hammer's large blow; the pluck's
    // displacement is a millimetre or two.
    d.phantomFrequencyLimit = 0.0f;
}

}  // namespace qndl::instruments
