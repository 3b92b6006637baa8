// SPDX-License-Identifier: GPL-3.0-or-later
// Every built-in preset played as lumo-render plays it (rig/player_rig.h):
// a scale over the whole keyboard (keys outside an instrument's range stay
// silent) and a held chord. Each is finite, audible, peaks under -1 dBFS
// and holds its chord (the power of both channels) within 3 dB of its
// instrument's first preset. (A single held note is no measure of a
// preset's level: its few partials fall on the peaks and notches of each
// channel's paths, up to 10 dB apart between the channels of a spaced pair.)
// A muted sound (a harpsichord's buff stop) has no held part, its chord
// dying more than 20 dB under its first 100 ms: it is levelled on the
// chord's peak instead (the pluck is as strong, the leather stops it at
// once), against the peak of its instrument's first preset's chord.
// One test per built-in data file, so that each stays short in the
// sanitizer tree.
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/instrument_recipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace qndl {
namespace {

// The first recipe of each data file (a file may hold several instruments;
// its presets are read once).
std::vector<std::string> oneRecipePerDataFile() {
    std::vector<std::string> files, recipes;
    for (const instruments::InstrumentRecipe& r : instruments::instrumentRecipes()) {
        if (std::find(files.begin(), files.end(), r.dataFile) != files.end()) continue;
        files.push_back(r.dataFile);
        recipes.push_back(r.name);
    }
    return recipes;
}

class BuiltInPresetsAsHeard : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltInPresetsAsHeard, EveryPresetPlaysAScaleAndAChordAtItsInstrumentsLevel) {
    test::PlayerRig rig;
    std::vector<test::PlayerEvent> events;
    double at = 0.0;
    for (int key = 21; key <= 108; ++key) {
        const auto k = static_cast<uint8_t>(key);
        events.push_back({at, {0x90, k, 90}});
        events.push_back({at + 0.07, {0x80, k, 64}});
        at += 0.08;
    }
    const double chordAt = at + 0.5;
    for (uint8_t k : {60, 64, 67, 72}) events.push_back({chordAt, {0x90, k, 80}});
    for (uint8_t k : {60, 64, 67, 72}) events.push_back({chordAt + 1.5, {0x80, k, 64}});
    const std::vector<std::string> presets = test::builtInPresetNames(GetParam());
    ASSERT_GE(presets.size(), 2u);
    std::map<std::string, double> firstLevel;  // instrument -> its first preset's chord level
    std::map<std::string, double> firstPeak;   // instrument -> the peak of its first preset's chord
    for (const std::string& preset : presets) {
        SCOPED_TRACE(preset);
        const test::PlayerTake t = rig.play(preset, events, chordAt + 2.0);
        ASSERT_TRUE(t.rendered) << t.error;
        size_t notFinite = 0;
        for (size_t i = 0; i < t.left.size(); ++i) notFinite += !std::isfinite(t.left[i]) || !std::isfinite(t.right[i]);
        const double peakDb = 20.0 * std::log10(t.peak() + 1e-30);
        // The power of both channels (a spaced pair of microphones may sum
        // to little in mono).
        const auto power = [&](double fromSeconds, double toSeconds) {
            const size_t from = t.frames(fromSeconds), to = t.frames(toSeconds);
            return 10.0 * std::log10(0.5 * (std::pow(10.0, test::rmsDb(t.left, from, to) / 10.0) +
                                             std::pow(10.0, test::rmsDb(t.right, from, to) / 10.0)));
        };
        const double chord = power(chordAt + 0.1, chordAt + 1.5);
        const double pluck = power(chordAt, chordAt + 0.1);
        double chordPeak = 0.0;
        for (size_t i = t.frames(chordAt); i < t.frames(chordAt + 0.1) && i < t.left.size(); ++i)
            chordPeak = std::max({chordPeak, std::abs(static_cast<double>(t.left[i])), std::abs(static_cast<double>(t.right[i]))});
        const double chordPeakDb = 20.0 * std::log10(chordPeak + 1e-30);
        const std::string instrument = rig.instrumentOf(preset);
        firstLevel.emplace(instrument, chord);
        firstPeak.emplace(instrument, chordPeakDb);
        std::printf("%-18s (%s): peak %5.1f dBFS, held chord %5.1f dB\n", preset.c_str(), instrument.c_str(), peakDb,
                    chord);
        EXPECT_EQ(notFinite, 0u);
        EXPECT_LT(peakDb, -1.0);
        EXPECT_GT(peakDb, -40.0);
        if (chord < pluck - 20.0)
            EXPECT_NEAR(chordPeakDb, firstPeak[instrument], 3.0) << "muted, against the first preset of " << instrument;
        else
            EXPECT_NEAR(chord, firstLevel[instrument], 3.0) << "against the first preset of " << instrument;
    }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, BuiltInPresetsAsHeard, ::testing::ValuesIn(oneRecipePerDataFile()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace qndl
