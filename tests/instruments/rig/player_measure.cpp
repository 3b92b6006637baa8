// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/instruments/rig/player_measure.h"

#include "tests/instruments/rig/grand_measure.h"

#include <cmath>

namespace qndl::test {
namespace {

constexpr double kHeld = 0.7;
// The lowest Hammer Noise factor the control gives.
constexpr float kQuietestHammerNoise = 0.1f;

}  // namespace

std::vector<float> attackSoundsOf(PlayerRig& rig, const std::string& preset, int key, int velocity,
                                  const PlayerTake& whole) {
    // Held as long as `whole` (measureStrike's takes).
    float presetValue = 1.0f;
    const PlayerTake quiet = rig.playNote(preset, key, velocity, kHeld, 0.0, [&presetValue](UserValues& v) {
        presetValue = v.hammerNoise;
        v.hammerNoise = kQuietestHammerNoise;
    });
    const std::vector<float> a = whole.mono(), b = quiet.mono();
    std::vector<float> knock(std::min(a.size(), b.size()));
    // The attack sounds scale with the control (clamped at a tenth).
    const float scale = presetValue > kQuietestHammerNoise ? 1.0f / (1.0f - kQuietestHammerNoise / presetValue) : 0.0f;
    for (size_t i = 0; i < knock.size(); ++i) knock[i] = (a[i] - b[i]) * scale;
    return knock;
}

StrikeFigures measureStrike(PlayerRig& rig, const std::string& preset, int key, int velocity) {
    StrikeFigures f;
    const PlayerTake t = rig.playNote(preset, key, velocity, kHeld, 0.0);
    if (!t.rendered) return f;
    const std::vector<float> x = t.mono();
    const size_t o = t.onset;
    const auto at = [&](double s) { return o + t.frames(s); };
    f.attackCentroid = spectralCentroid(x, o, at(0.05), t.rate, 20.0, 20000.0);
    f.trebleAtHalfSecond = bandLevelDb(x, at(0.5), at(0.6), t.rate, 4000.0, 1e9) -
                           bandLevelDb(x, at(0.5), at(0.6), t.rate, 0.0, 1e9);
    const std::vector<float> knock = attackSoundsOf(rig, preset, key, velocity, t);
    f.knockDb = rmsDb(knock, o, at(0.1));
    f.knockTrebleOverBass =
        bandLevelDb(knock, o, at(0.03), t.rate, 4000.0, 1e9) - bandLevelDb(knock, o, at(0.03), t.rate, 0.0, 1000.0);
    f.early = rmsDb(x, o, at(0.1));
    f.peakDb = 20.0 * std::log10(t.peak() + 1e-30);
    f.rendered = true;
    return f;
}

}  // namespace qndl::test
