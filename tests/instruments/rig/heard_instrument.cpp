// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/instruments/rig/heard_instrument.h"

#include "tests/instruments/rig/player_measure.h"
#include "tools/instrument_builder/shared/piano_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qndl::test {

// Renders an instrument's notes through the processor and derives its tuning, decay, brightness
// and mode figures from the takes. Decay measurements by key first fit the inharmonicity, then
// follow partial 1 at the fundamental the fit found rather than at the nominal pitch; the five-key
// median and the ratio to a reference build on that. Passages over many keys or with the pedal are
// written as timed MIDI events and rendered in one take, and the per-key decay cuts that take back
// into notes by the same timetable. Failed renders are reported through gtest.
InharmonicityFit fitHeldNote(PlayerRig& rig, const HeardInstrument& instrument, int key, PlayerTake* kept,
                             double upperHz, double heldSeconds) {
    PlayerTake t = rig.playNote(instrument.preset, key, 80, std::max(1.2, heldSeconds), 0.0, instrument.edit);
    EXPECT_TRUE(t.rendered) << instrument.preset << " " << key << ": " << t.error;
    const std::vector<float> x = t.mono();
    const double f0 = instruments::equalTemperedFrequency(key);
    const int partials = std::max(4, std::min(40, static_cast<int>(upperHz / f0)));
    const InharmonicityFit f =
        fitInharmonicity(x, t.onset + t.frames(0.2), t.onset + t.frames(1.2), t.rate, f0, instrument.designB(key), partials);
    if (kept != nullptr) *kept = std::move(t);
    return f;
}

double partialT60AroundKey(PlayerRig& rig, const HeardInstrument& instrument, int key) {
    // The key must lie at least two keys inside the instrument's range, since its neighbours are
    // played without any clamping. Each of the five is a take of its own.
    std::vector<double> t60;
    for (int k = key - 2; k <= key + 2; ++k) {
        PlayerTake t;
        const InharmonicityFit f = fitHeldNote(rig, instrument, k, &t);
        const std::vector<float> x = t.mono();
        const std::vector<float> fromOnset(x.begin() + static_cast<std::ptrdiff_t>(t.onset), x.end());
        t60.push_back(partialT60(fromOnset, t.rate, f.fundamental(), 0.3, 3.0));
    }
    // The third of five sorted values is the median: 3.1, 9.0, 2.8, 3.0 and 3.3 s give 3.1 s, so a
    // single key upset by beating does not move the result.
    std::nth_element(t60.begin(), t60.begin() + 2, t60.end());
    return t60[2];
}

std::vector<double> heldPartialT60ByKey(PlayerRig& rig, const HeardInstrument& instrument, int lowest, int highest,
                                        double fallDb, double heldSeconds) {
    // One take: each key held in turn, then 0.3 s of its damping (90 dB
    // in a harpsichord's bass) before the next: one model build.
    const double held = std::max(1.2, heldSeconds), step = held + 0.3;
    std::vector<PlayerEvent> events;
    for (int key = lowest; key <= highest; ++key) {
        const auto k = static_cast<uint8_t>(key);
        const double at = (key - lowest) * step;
        // The status bytes are note on and note off on the first MIDI channel. With the default
        // hold of 1.5 s the step is 1.8 s, so the third key starts at 3.6 s and is released at 5.1
        // s.
        events.push_back({at, {0x90, k, 80}});
        events.push_back({at + held, {0x80, k, 64}});
    }
    const PlayerTake t = rig.play(instrument.preset, events, (highest - lowest + 1) * step, instrument.edit);
    EXPECT_TRUE(t.rendered) << instrument.preset << ": " << t.error;
    std::vector<double> t60;
    if (!t.rendered) return t60;
    const std::vector<float> x = t.mono();
    for (int key = lowest; key <= highest; ++key) {
        // The slice follows the event times above, so the two must change together. Clamping to
        // the take's length keeps the iterators valid if it is shorter than the timetable.
        const size_t from = std::min(x.size(), t.frames((key - lowest) * step));
        const size_t to = std::min(x.size(), from + t.frames(held));
        std::vector<float> note(x.begin() + static_cast<std::ptrdiff_t>(from), x.begin() + static_cast<std::ptrdiff_t>(to));
        // The sound may begin later than its note on, so the onset is found within each slice and
        // cut away; the windows below count from it.
        const size_t onset = std::min(note.size(), firstSoundingFrame(note));
        note.erase(note.begin(), note.begin() + static_cast<std::ptrdiff_t>(onset));
        const double f0 = instruments::equalTemperedFrequency(key);
        const InharmonicityFit f = fitInharmonicity(note, t.frames(0.2), t.frames(1.2), t.rate, f0, instrument.designB(key),
                                                    std::max(4, std::min(40, static_cast<int>(8000.0 / f0))));
        const double first = partialT60(note, t.rate, f.fundamental(), 0.1, 1.0);
        // The window ends where the first estimate has lost `fallDb`. With 24 dB and a hold of 1.5
        // s, a T60 of 2 s ends it at 0.1 + 0.8 = 0.9 s, a T60 of 1 s is raised from 0.5 to 0.8 s,
        // and one of 6 s is cut from 2.5 to 1.45 s, just before the release.
        const double end = std::clamp(0.1 + first * fallDb / 60.0, 0.8, std::max(0.8, held - 0.05));
        t60.push_back(partialT60(note, t.rate, f.fundamental(), 0.1, end));
    }
    return t60;
}

double partialT60Ratio(PlayerRig& rig, const HeardInstrument& instrument, const HeardInstrument& reference, int key) {
    const double t60 = partialT60AroundKey(rig, instrument, key);
    const double referenceT60 = partialT60AroundKey(rig, reference, key);
    std::printf("key %d: T60 of partial 1 %s %.2f s, %s %.2f s, ratio %.2f\n", key, instrument.preset, t60,
                reference.preset, referenceT60, t60 / referenceT60);
    return t60 / referenceT60;
}

double hardOverSoftCentroid(PlayerRig& rig, const std::string& preset, int key) {
    // Both strikes use the same key and preset, so velocity alone separates the two centroids.
    const double soft = measureStrike(rig, preset, key, 64).attackCentroid;
    const double hard = measureStrike(rig, preset, key, 110).attackCentroid;
    std::printf("key %d: centroid of the first 50 ms v64 %.0f Hz, v110 %.0f Hz, ratio %.2f\n", key, soft, hard,
                hard / soft);
    return hard / soft;
}

std::vector<double> heardModeRatios(PlayerRig& rig, const std::string& preset, const PresetEdit& edit, int key,
                                    const std::vector<double>& expected) {
    const PlayerTake t = rig.playNote(preset, key, 90, 1.1, 0.1, edit);
    EXPECT_TRUE(t.rendered) << preset << " " << key << ": " << t.error;
    std::vector<double> ratios;
    if (!t.rendered) return ratios;
    const std::vector<float> x = t.mono();
    const size_t from = t.onset + t.frames(0.2), to = t.onset + t.frames(1.0);
    // The ratios are taken to the fundamental as heard, so a preset tuned off equal temperament
    // does not shift them. The searches below are also centred on multiples of this peak, and the
    // results keep the order of `expected`.
    const double f1 = partialPeakHz(x, from, to, t.rate, instruments::equalTemperedFrequency(key));
    for (double r : expected) ratios.push_back(partialPeakHz(x, from, to, t.rate, r * f1) / f1);
    std::printf("key %d: f1 %.2f Hz, modes at", key, f1);
    for (double r : ratios) std::printf(" %.3f", r);
    std::printf(" x f1\n");
    return ratios;
}

double pedalledPartialT60(PlayerRig& rig, const std::string& preset, const PresetEdit& edit, int key,
                          double toSeconds) {
    const auto k = static_cast<uint8_t>(key);
    // Controller 64 is the sustain pedal. It goes down 50 ms before the strike, so the note off at
    // 0.4 s does not end the note and the decay measured is that of undamped strings.
    const std::vector<PlayerEvent> events = {{0.0, {0xB0, 64, 127}}, {0.05, {0x90, k, 80}}, {0.4, {0x80, k, 64}}};
    // The extra 0.15 s covers the strike's start at 0.05 s and leaves 0.1 s for a late onset, so
    // the window still ends inside the take.
    const PlayerTake t = rig.play(preset, events, toSeconds + 0.15, edit);
    EXPECT_TRUE(t.rendered) << preset << " " << key << ": " << t.error;
    if (!t.rendered) return 0.0;
    const double onset = static_cast<double>(t.onset) / t.rate;
    // The whole take is passed here, not one cut at the onset, so the onset is added to both ends
    // of the window.
    return partialT60(t.mono(), t.rate, instruments::equalTemperedFrequency(key), onset + 0.3, onset + toSeconds);
}

EveryKeyFigures playEveryKey(PlayerRig& rig, const std::string& preset, int lowest, int highest, int velocity) {
    std::vector<PlayerEvent> events;
    double at = 0.0;
    for (int key = lowest; key <= highest; ++key) {
        const auto k = static_cast<uint8_t>(key);
        events.push_back({at, {0x90, k, static_cast<uint8_t>(velocity)}});
        events.push_back({at + 0.05, {0x80, k, 64}});
        // Each key is let go 10 ms before the next one starts. Over 88 keys the strikes take 5.28
        // s, and the render adds half a second for the last notes to fade.
        at += 0.06;
    }
    const PlayerTake t = rig.play(preset, events, at + 0.5);
    EXPECT_TRUE(t.rendered) << preset << ": " << t.error;
    EveryKeyFigures figures;
    if (!t.rendered) return figures;
    figures.rendered = true;
    // A frame counts once even if both channels are not finite, since the two tests are joined
    // before being added.
    for (size_t i = 0; i < t.left.size(); ++i)
        figures.notFinite += !std::isfinite(t.left[i]) || !std::isfinite(t.right[i]);
    // The small term makes a silent passage read -600 dB instead of minus infinity.
    figures.peakDb = 20.0 * std::log10(t.peak() + 1e-30);
    return figures;
}

void expectEveryKeyPlaysFinite(PlayerRig& rig, const std::string& preset, int lowest, int highest) {
    for (int velocity : {1, 64, 127}) {
        const EveryKeyFigures f = playEveryKey(rig, preset, lowest, highest, velocity);
        // A failed render leaves the function at once, so the remaining velocities are not tried;
        // the checks below let the loop go on.
        ASSERT_TRUE(f.rendered);
        std::printf("%s v%d: every key, peak %.1f dBFS\n", preset.c_str(), velocity, f.peakDb);
        EXPECT_EQ(f.notFinite, 0u) << "v" << velocity;
        EXPECT_LT(f.peakDb, -1.0) << "v" << velocity;
        // The lower bound is left out at velocity 1, where a very quiet passage is accepted.
        if (velocity >= 64) {
            EXPECT_GT(f.peakDb, -50.0) << "v" << velocity;
        }
    }
}

}  // namespace qndl::test
