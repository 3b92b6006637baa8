// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in presets played: each preset of the built store, with its
// instrument's data and samples from it, through the program's engine (one
// core, offline), one note held and released. Every preset sounds, with
// finite samples, about as loud as its instrument's first preset (Concert
// for the grand) in the power of both channels of a held chord (one note
// is no measure: its few partials fall on each channel's own peaks and
// notches), and Hall's room rings on after the release far longer than
// Close mic's dry studio. The default preset
// leaves headroom at fortissimo and its attack stands a few dB over the
// held note; Bright and Mellow voice the whole note brighter and darker.
// The figures are printed for the closing note.
#include "dsp/sample_chunk.h"
#include "formats/bundle_paths.h"
#include "model/engine_front.h"
#include "model/piano_model.h"
#include "params/engine/engine_description.h"
#include "params/engine/engine_settings.h"
#include "presets/presets_manager.h"
#include "synth/synth_manager.h"
#include "tests/support/engine_player.h"
#include "tests/support/signal_measure.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace qndl {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = test::EnginePlayer::kBlock;
constexpr int kNote = 60;
constexpr double kHeldSeconds = 1.0;
constexpr double kAfterSeconds = 0.8;

struct PresetTake {
    std::vector<float> left, right;
    size_t releaseAt = 0;
    bool allFinite = true;
    float limiterGain = 1.0f;  // the output limiter's smallest gain while playing
    std::vector<double> partials;  // the first key's partial frequencies (its first string), Hz
};

class BuiltInPresetsSoundTest : public ::testing::Test {
protected:
    // The keys played together at one velocity, held and released; the
    // limiter as the preset has it when `limiter` is set, else off.
    PresetTake play(const Preset& preset, const std::vector<int>& keys = {kNote}, float velocity = 0.7f,
                    bool limiter = false) {
        const StoredInstrumentData* stored = nullptr;
        std::vector<SampleReference> references;
        EXPECT_TRUE(manager_.getInstrumentData(preset.values.instrument, stored, references));
        PresetTake take;
        if (stored == nullptr) return take;
        RParam param;
        param.setInstrumentData(&stored->data);
        param.userValues() = preset.values;
        // The output limiter off: the comparisons hear the presets, not how
        // hard the limiter works on each.
        if (!limiter) param.userValues().limiterSwitch = 0;
        EngineSettings& settings = param.engineSettings();
        settings.hostSampleRate = static_cast<float>(kRate);
        settings.requestedEngineRate = kRate;
        settings.hostOutputChannels = 2;
        settings.multicore = 0;
        param.buildOutputList();
        param.updateCaches();
        SampleSet set;
        set.engineRate = static_cast<float>(kRate);
        set.references = references;

        test::EnginePlayer player(param, set);
        const int index = player.front().manager().noteToKey(keys.front());
        const std::vector<NoteModel>& notes = player.front().currentModel().notes;
        if (index >= 0 && static_cast<size_t>(index) < notes.size()) {
            const ModeMatrix& f = notes[static_cast<size_t>(index)].modes.frequencies;
            for (int p = 0; p < f.columns; ++p) take.partials.push_back(f.at(0, p));
        }
        auto post = [&](std::int32_t type, float value) {
            for (int key : keys) EXPECT_TRUE(player.post(type, key, value));
        };
        auto renderFor = [&](double seconds) {
            player.render(seconds, kRate, [&](const SampleChunk& host) {
                take.limiterGain = std::min(take.limiterGain, player.limiterGain());
                for (int n = 0; n < kBlock; ++n) {
                    take.allFinite = take.allFinite && std::isfinite(host.at(0, n)) && std::isfinite(host.at(1, n));
                    take.left.push_back(host.at(0, n));
                    take.right.push_back(host.at(1, n));
                }
            });
        };
        post(kEngineEventNoteOn, velocity);
        renderFor(kHeldSeconds);
        take.releaseAt = take.left.size();
        post(kEngineEventNoteOff, 0.5f);
        renderFor(kAfterSeconds);
        return take;
    }

    // The built-in grand preset of that name (null when there is none).
    const Preset* grandPreset(const std::string& name) const {
        for (const auto& preset : manager_.presets)
            if (preset->info.filePath == manager_.dataFiles[0].path && preset->info.name == name) return preset.get();
        return nullptr;
    }

    test::ScratchDir dir_;
    test::ScopedEnv bundle_{kBundleFolderVariable, LUMO_BUILT_BUNDLE_FOLDER};
    test::ScopedEnv userData_{"LUMO_USER_DATA_DIR", (dir_.path() + "/user").c_str()};
    test::ScopedEnv systemData_{"LUMO_SYSTEM_DATA_DIR", (dir_.path() + "/system").c_str()};
    PresetsManager manager_;
};

TEST_F(BuiltInPresetsSoundTest, EveryPresetSoundsAsLoudAsItsInstrumentsFirstAndHallRingsOnLongest) {
    std::map<std::string, double> tail, level, heldOf, pluck, peakOf;
    std::map<std::string, std::string> firstOf;  // instrument -> its first preset
    std::map<std::string, std::string> instrumentOf;
    for (const auto& preset : manager_.presets) {
        if (preset->info.kind != PresetInfo::kBuiltInLibrary) continue;
        const std::string& name = preset->info.name;
        SCOPED_TRACE(name);
        const PresetTake take = play(*preset);
        ASSERT_FALSE(take.left.empty());
        EXPECT_TRUE(take.allFinite);
        const size_t attack = static_cast<size_t>(0.1 * kRate);  // the held part's level starts here
        const double peak = std::max(test::peakOf(take.left), test::peakOf(take.right));
        const double centroid = test::energyCentroid(take.left, static_cast<size_t>(0.03 * kRate),
                                                     static_cast<size_t>(0.3 * kRate), kRate, 40.0, 12000.0, 20.0);
        const size_t from = take.releaseAt + static_cast<size_t>(0.3 * kRate);
        const double held = test::toDb(test::rmsOf(take.left, attack, take.releaseAt));
        tail[name] = test::toDb(test::rmsOf(take.left, from, take.left.size())) - held;
        heldOf[name] = held;
        pluck[name] = test::toDb(test::rmsOf(take.left, 0, attack));
        peakOf[name] = test::toDb(peak);
        const PresetTake chord = play(*preset, {60, 64, 67, 72});
        const double power = 0.5 * (std::pow(test::rmsOf(chord.left, attack, chord.releaseAt), 2.0) +
                                     std::pow(test::rmsOf(chord.right, attack, chord.releaseAt), 2.0));
        level[name] = 10.0 * std::log10(power + 1e-30);
        const std::string instrument = preset->values.instrument.name;
        instrumentOf[name] = instrument;
        firstOf.emplace(instrument, name);
        std::printf(
            "%-18s peak %5.1f dBFS, held %5.1f dBFS (limiter off; chord %5.1f dB), centroid over 30-300 ms %4.0f Hz, "
            "0.3 s after release %6.1f dB\n",
            name.c_str(), test::toDb(peak), held, level[name], centroid, tail[name]);
        EXPECT_GT(test::toDb(peak), -40.0);
    }
    ASSERT_GE(tail.size(), 8u);
    EXPECT_GT(tail["Hall"], tail["Close mic"] + 10.0);
    // Stepping through an instrument's presets keeps the loudness. A
    // muted sound (a harpsichord's buff stop) has no held part, its held
    // level more than 20 dB under its first 100 ms: its peak is compared
    // (the pluck is as strong, the leather stops it at once).
    for (const auto& [name, db] : level) {
        const std::string& first = firstOf[instrumentOf[name]];
        if (heldOf[name] < pluck[name] - 20.0)
            EXPECT_NEAR(peakOf[name], peakOf[first], 3.0) << name << " (muted) against " << first;
        else
            EXPECT_NEAR(db, level[first], 3.0) << name << " against " << first;
    }
}

// A concert grand played fortissimo peaks a few dB under full scale in a
// recording: the loudest chord of the default preset, both hands, stays
// under -1 dBFS with the limiter on and does not make it limit.
TEST_F(BuiltInPresetsSoundTest, TheDefaultPresetsFortissimoChordLeavesHeadroomAndTheLimiterIdle) {
    ASSERT_FALSE(manager_.presets.empty());
    const Preset& concert = *manager_.presets.front();
    ASSERT_EQ(concert.info.name, "Concert");
    const PresetTake take = play(concert, {36, 43, 48, 55, 60, 64, 67, 72, 76, 79}, 1.0f, true);
    ASSERT_FALSE(take.left.empty());
    const double peak = std::max(test::peakOf(take.left), test::peakOf(take.right));
    std::printf("fortissimo chord: peak %.1f dBFS, limiter gain %.2f dB\n", test::toDb(peak),
                test::toDb(take.limiterGain));
    EXPECT_LT(test::toDb(peak), -1.0);
    // The limiter's knee starts below its threshold: a touch of it (under
    // a quarter of a dB) is the knee, not limiting.
    EXPECT_GT(test::toDb(take.limiterGain), -0.25);
}

// A single mezzo-forte note sounds like a recorded grand: its first 100 ms
// some 6-12 dB above its level a second later (the prompt decay), not a
// burst far over the note that follows. Heard dry, without the room.
TEST_F(BuiltInPresetsSoundTest, TheAttackStandsAFewDecibelsOverTheHeldNote) {
    ASSERT_FALSE(manager_.presets.empty());
    const Preset& concert = *manager_.presets.front();
    Preset dry = concert;
    dry.values.reverbSwitch = 0;
    const PresetTake take = play(dry);
    ASSERT_GT(take.left.size(), static_cast<size_t>(1.1 * kRate));
    const double attack = test::toDb(test::rmsOf(take.left, 0, static_cast<size_t>(0.1 * kRate)));
    const double later = test::toDb(
        test::rmsOf(take.left, static_cast<size_t>(0.9 * kRate), static_cast<size_t>(1.0 * kRate)));
    std::printf("C4 at 0.7: first 100 ms %.1f dBFS, at 1 s %.1f dBFS\n", attack, later);
    EXPECT_GT(attack - later, 4.0);
    EXPECT_LT(attack - later, 14.0);
    EXPECT_LT(attack, -20.0);
    EXPECT_GT(attack, -50.0);
}

// A voicing holds for the whole note, as on a grand whose hammers are voiced
// up or down: Bright's harder felt and Mellow's softer one change the tone
// of a held mezzo-forte C4 and C5 in the first 100 ms and over 0.2-1 s,
// where only the partials that ring on are left (the harmonic centroid:
// the room and noise between the partials do not count; each preset as it
// plays). Bright's attack stays short of harsh, under twice Concert's.
TEST_F(BuiltInPresetsSoundTest, BrightAndMellowVoiceTheWholeNote) {
    const char* const names[] = {"Concert", "Bright", "Mellow"};
    struct Window {
        const char* name;
        double from, to;  // s
    };
    const Window windows[] = {{"first 100 ms", 0.0, 0.1}, {"0.2-1 s", 0.2, 1.0}};
    for (int key : {60, 72}) {
        std::map<std::string, std::array<double, 2>> centroid;
        for (const char* name : names) {
            const Preset* preset = grandPreset(name);
            ASSERT_NE(preset, nullptr) << name;
            const PresetTake take = play(*preset, {key});
            ASSERT_FALSE(take.partials.empty()) << name;
            for (size_t w = 0; w < 2; ++w)
                centroid[name][w] =
                    test::harmonicCentroid(take.left, static_cast<size_t>(windows[w].from * kRate),
                                           static_cast<size_t>(windows[w].to * kRate), kRate, take.partials);
        }
        for (size_t w = 0; w < 2; ++w) {
            SCOPED_TRACE(std::to_string(key) + ", " + windows[w].name);
            const double concert = centroid["Concert"][w];
            std::printf("key %d, %s: centroid Concert %.0f Hz, Bright %.2f x, Mellow %.2f x\n", key, windows[w].name,
                        concert, centroid["Bright"][w] / concert, centroid["Mellow"][w] / concert);
            EXPECT_GE(centroid["Bright"][w], 1.15 * concert);
            EXPECT_LE(centroid["Mellow"][w], 0.87 * concert);
        }
        EXPECT_LT(centroid["Bright"][0], 2.0 * centroid["Concert"][0]) << key;
    }
}

}  // namespace
}  // namespace qndl
