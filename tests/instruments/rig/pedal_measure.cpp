// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/instruments/rig/pedal_measure.h"

#include "tests/instruments/rig/note_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qndl::test {
namespace {

// The pedal goes down at 0, the key a second later, long after the
// dampers have lifted and the pedal's own noise has died away.
constexpr double kKeyTime = 1.0;
// Length in seconds of one level frame of partialT60, which steps by half of it: a span of 0.5 to
// 3 s gives 24 frames, starting at 0.5, 0.6 and so on to 2.8 s.
constexpr double kPartialFrame = 0.2;

}  // namespace

double PedalFigures::added(double fromSeconds, double toSeconds) const {
    const size_t a = onset + static_cast<size_t>(fromSeconds * rate);
    const size_t b = onset + static_cast<size_t>(toSeconds * rate);
    return rmsDb(pedalled, a, b) - rmsDb(dry, a, b);
}

double PedalFigures::noteT60(bool withPedal, double fromSeconds, double toSeconds) const {
    const std::vector<float>& x = withPedal ? pedalled : dry;
    // Cutting the take at the onset makes the span's times count from the key rather than from the
    // start of the take, where the pedal goes down a second earlier; the min keeps the cut inside
    // the take.
    const std::vector<float> note(x.begin() + static_cast<std::ptrdiff_t>(std::min(onset, x.size())), x.end());
    return levelDecayT60(note, rate, fromSeconds, toSeconds);
}

double PedalFigures::partialT60(bool withPedal, double f0Guess, double fromSeconds, double toSeconds) const {
    // The partial's peak, searched over +-2 % of the guess in the dry
    // take's first second.
    double best = f0Guess, bestDb = -1e9;
    const size_t first = onset + static_cast<size_t>(0.1 * rate), second = onset + static_cast<size_t>(1.1 * rate);
    // 401 steps of 0.01 % of the guess: 261.63 Hz is searched from 256.40 to 266.86 Hz, about
    // 0.026 Hz apart.
    for (int i = -200; i <= 200; ++i) {
        const double f = f0Guess * (1.0 + 1e-4 * i);
        const double db = partialLevelDb(dry, first, second, rate, f);
        if (db > bestDb) {
            bestDb = db;
            best = f;
        }
    }
    const std::vector<float>& x = withPedal ? pedalled : dry;
    const size_t frame = static_cast<size_t>(kPartialFrame * rate);
    std::vector<double> t, db;
    // The 1e-9 keeps the last frame when repeated additions of 0.1 have drifted just past the end
    // of the span.
    for (double s = fromSeconds; s + kPartialFrame <= toSeconds + 1e-9; s += 0.5 * kPartialFrame) {
        const size_t a = onset + static_cast<size_t>(s * rate);
        if (a + frame > x.size()) break;
        t.push_back(s + 0.5 * kPartialFrame);
        db.push_back(partialLevelDb(x, a, a + frame, rate, best));
    }
    return t60OfLevels(t, db);
}

PedalFigures measurePedal(PlayerRig& rig, const std::string& preset, int key, int velocity, double heldSeconds,
                          const PresetEdit& edit) {
    PedalFigures f;
    const auto k = static_cast<uint8_t>(key), v = static_cast<uint8_t>(velocity);
    const double length = kKeyTime + heldSeconds;
    const std::vector<PlayerEvent> note = {{kKeyTime, {0x90, k, v}}};
    std::vector<PlayerEvent> withPedal = {{0.0, {0xB0, 64, 127}}};
    withPedal.insert(withPedal.end(), note.begin(), note.end());
    const PlayerTake dry = rig.play(preset, note, length, edit);
    const PlayerTake pedalled = rig.play(preset, withPedal, length, edit);
    if (!dry.rendered || !pedalled.rendered) return f;
    f.rate = dry.rate;
    // The dry take's onset serves both: the key is at the same time in each, and a sound of the
    // pedal before the key would pull the pedalled take's own onset forward.
    f.onset = dry.onset;
    f.dry = dry.mono();
    f.pedalled = pedalled.mono();
    f.rendered = true;
    return f;
}

}  // namespace qndl::test
