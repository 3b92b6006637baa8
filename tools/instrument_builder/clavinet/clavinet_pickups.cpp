// SPDX-License-Identifier: GPL-3.0-or-later
// The tangent's spectra as both pickups hear them, the four pickup
// curves, the tangent's pitch glide and the release.
#include "tools/instrument_builder/clavinet/clavinet_instrument.h"
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/piano_bridge.h"

#include <algorithm>
#include <cmath>

namespace qndl::instruments::clavinet {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The tangent meets the string this fraction of the speaking length from
// its own end: close enough that it excites every partial a string can
// carry nearly alike.
constexpr double kTangentPoint = 0.02;

// Highest partial worth computing (Hz): the pickups hear the long bass
// strings' upper partials 40 dB under the strongest by 5 kHz; from C4 up
// everything to the engine's limit.
double partialLimit(int key) {
    if (key >= 60) return 20000.0;
    return 5000.0 + (key - 29.0) / 31.0 * 15000.0;
}

// The string's velocity in partial n just after the tangent has pushed
// it: a displacement at the end, like a pluck there, gives amplitudes
// sin(n pi beta) / n^2 and so velocities sin(n pi beta) / n, nearly flat;
// the rubber tip's compliance rounds the push, a low pass of 2.5 kHz in
// the bass rising to 5 kHz at the top.
double tangentVelocity(const StringScale& s, int n) {
    const double f = n * s.frequency * std::sqrt(1.0 + s.inharmonicity * n * n);
    const double corner = 2500.0 * std::pow(2.0, (s.key - kLowestKey) / (kHighestKey - kLowestKey + 0.0));
    return std::sin(n * kPi * kTangentPoint) / n / (1.0 + std::pow(f / corner, 2.0));
}

// What both pickups in phase hear of partial n: the sum of their
// weightings |sin(n pi a) + sin(n pi b)|. The engine divides the stored
// spectrum by this sum and weights it by the player's choice of pickups
// and polarity, so the spectra hold it.
double bothPickups(int key, int n) {
    return std::fabs(std::sin(n * kPi * firstPickupPosition(key)) + std::sin(n * kPi * secondPickupPosition(key)));
}

// The partial amplitudes of one key at a medium blow, normalised to the
// strongest, over the energy weight of the modal solver (as a piano's:
// a partial that decays at sigma starts at spectrum x sqrt(2 sigma)),
// pruned 46 dB under the strongest.
std::vector<float> keySpectrum(const PianoDesign& p, int key) {
    const StringScale s = p.scale.at(key);
    std::vector<double> a;
    for (int n = 1;; ++n) {
        const double f = n * s.frequency * std::sqrt(1.0 + s.inharmonicity * n * n);
        if (f > partialLimit(key) || n > 300) break;
        const double weight = 1.0 / std::sqrt(promptDecayRate(p, key, f) / promptDecayRate(p, key, s.frequency));
        a.push_back(tangentVelocity(s, n) * std::max(1e-3, bothPickups(key, n)) * weight);
    }
    const double strongest = *std::max_element(a.begin(), a.end());
    size_t kept = a.size();
    while (kept > 1 && a[kept - 1] < strongest * std::pow(10.0, -46.0 / 20.0)) --kept;
    std::vector<float> out;
    for (size_t i = 0; i < kept; ++i) out.push_back(static_cast<float>(a[i] / strongest));
    return out;
}

}  // namespace

void setClavinetTangentAndPickups(InstrumentData& d) {
    const PianoDesign& p = clavinetDesign();
    const KeyRange& keys = p.scale.keys;
    d.partialSpectra.assign(kTableKeys, {});
    for (int key = 1; key <= kTableKeys; ++key)
        d.partialSpectra[static_cast<size_t>(key - 1)] = keySpectrum(p, keys.clamp(key));

    // The four pickup curves over the key: the two positions, the floor
    // that keeps the engine's division by the in-phase sum finite where
    // the sum nearly vanishes, and the tilt of one pickup alone: the
    // wider coil of the first averages the string over a few millimetres
    // (about 1.5 dB darker at 2 kHz alone), the narrow second one as much
    // brighter.
    const std::vector<float> pickupKeys = {29.0f, 60.0f, 88.0f};
    InstrumentCurveSet& cs = d.instrumentCurveSet;
    cs.curves1to4[0] = sampledCurve(pickupKeys, [](float k) { return firstPickupPosition(static_cast<int>(k)); });
    cs.curves1to4[1] = sampledCurve(pickupKeys, [](float k) { return secondPickupPosition(static_cast<int>(k)); });
    cs.curves1to4[2] = constantCurve(0.02f);
    cs.curves1to4[3] = constantCurve(-8.0f);

    // The tangent's glide: pressed against the anvil, the string starts
    // sharp by its large first amplitude (tension modulation) and settles
    // as it rings: the ratio 1 + A / (T t + 1), A about 7 cents in the bass
    // to 14 at the top, where the short strings stretch most, settling
    // over some 25 ms; about 4-8 cents above the held pitch over the
    // first 60 ms.
    InstrumentExtras& e = d.instrumentExtras;
    e.pitchGlideAmountCurve = pointCurve({29.0f, 88.0f}, {0.004f, 0.008f});
    e.pitchGlideTimeCurve = constantCurve(40.0f);
    // At key-up the tangent leaves the anvil and the part of the string
    // the yarn held joins the rest: the pitch drops by about 90 cents as
    // the yarn stops it.
    e.releasePitchRatioCurve = constantCurve(0.95f);
    // The release partial: the tangent parting from the string, a short
    // knock near 600 Hz ("Hammer Stickiness" sets its level).
    d.releaseSoundFrequencyScale = 0.6f;
    d.releaseSoundTime = 1.5f;
    d.releaseSoundExtra = 1.0f;
    d.damperNoiseCurve = constantCurve(0.3f * kModeLevel);
}

}  // namespace qndl::instruments::clavinet
