// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/instruments/rig/player_measure.h"

#include "tests/instruments/rig/note_measure.h"

#include <cmath>

namespace qndl::test {
namespace {

// Seconds the key is held, with no tail after it: the latest span ends 0.6 s after the onset, so
// 0.1 s is left for the onset's own delay.
constexpr double kHeld = 0.7;

}  // namespace

StrikeFigures measureStrike(PlayerRig& rig, const std::string& preset, int key, int velocity) {
    StrikeFigures f;
    const PlayerTake t = rig.playNote(preset, key, velocity, kHeld, 0.0);
    if (!t.rendered) return f;
    const std::vector<float> x = t.mono();
    const size_t o = t.onset;
    const auto at = [&](double s) { return o + t.frames(s); };
    f.attackCentroid = spectralCentroid(x, o, at(0.05), t.rate, 20.0, 20000.0);
    // Both levels come from the same span, so their difference does not depend on how loud the
    // note is: -70 dB above 4 kHz against -40 dB overall gives -30.
    f.trebleAtHalfSecond = bandLevelDb(x, at(0.5), at(0.6), t.rate, 4000.0, 1e9) -
                           bandLevelDb(x, at(0.5), at(0.6), t.rate, 0.0, 1e9);
    f.early = rmsDb(x, o, at(0.1));
    f.peakDb = 20.0 * std::log10(t.peak() + 1e-30);
    f.rendered = true;
    return f;
}

AttackSoundsRig::AttackSoundsRig(const std::string& preset) {
    if (!builtInPreset(preset, values_)) return;
    RigSetup setup = RigSetup::programDefaults();
    setup.preset = &values_;
    // The order matters: this rig takes setup before recordings is turned on, the other one after,
    // with the same values in both.
    without_ = std::make_unique<InstrumentRig>(setup);
    setup.recordings = true;
    with_ = std::make_unique<InstrumentRig>(setup);
}

// Ask this before attackSounds or measure, which need both rigs; an unreadable preset leaves the
// pointers null.
bool AttackSoundsRig::built() const { return with_ && without_ && with_->built() && without_->built(); }

std::vector<float> AttackSoundsRig::attackSounds(int key, int velocity, std::vector<float>* tone) {
    const NoteTake a = with_->play(key, velocity, kHeld, 0.0);
    const NoteTake b = without_->play(key, velocity, kHeld, 0.0);
    std::vector<float> knock(std::min(a.left.size(), b.left.size()));
    // Subtracting sample by sample leaves what the recordings add, which holds as long as both
    // rigs render the tone identically.
    for (size_t i = 0; i < knock.size(); ++i) knock[i] = a.left[i] - b.left[i];
    if (tone != nullptr) *tone = b.left;
    return knock;
}

AttackSoundFigures AttackSoundsRig::measure(int key, int velocity) {
    AttackSoundFigures f;
    std::vector<float> tone;
    const std::vector<float> knock = attackSounds(key, velocity, &tone);
    // The tone's onset marks the spans for both signals, so level and tone cover the same frames.
    const size_t o = firstSoundingFrame(tone);
    const auto at = [&](double s) { return o + static_cast<size_t>(s * InstrumentRig::kRate); };
    f.level = rmsDb(knock, o, at(0.1));
    f.tone = rmsDb(tone, o, at(0.1));
    f.trebleOverBass = bandLevelDb(knock, o, at(0.03), InstrumentRig::kRate, 4000.0, 1e9) -
                       bandLevelDb(knock, o, at(0.03), InstrumentRig::kRate, 0.0, 1000.0);
    return f;
}

}  // namespace qndl::test
