// SPDX-License-Identifier: GPL-3.0-or-later
// The sustain pedal on the concert grand as a player hears it (through the
// processor with the shipped store and presets): it colours a held note
// instead of making it louder. The pedal goes down a second before the
// key; the key is held 4 s and compared with the same key unpedalled.
#include "params/engine/engine_event.h"
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/pedal_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/grand/grand_instrument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qndl {
namespace {

using test::PedalFigures;
using test::PlayerRig;

class GrandPedal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rig_ = std::make_unique<PlayerRig>(); }
    static void TearDownTestSuite() { rig_.reset(); }
    static PedalFigures measure(const std::string& preset, int key, int velocity,
                                const test::PresetEdit& edit = {}) {
        return test::measurePedal(*rig_, preset, key, velocity, 4.0, edit);
    }

private:
    static std::unique_ptr<PlayerRig> rig_;
};

std::unique_ptr<PlayerRig> GrandPedal::rig_;

// What the pedal adds over the first 0.2 s (before the open strings can
// answer) and over 1-1.5 s, at most; on Concert C2, C4 and C6 from piano
// to forte, and on the preset that shows the resonance off.
TEST_F(GrandPedal, AddsAColourNotALevel) {
    struct Case {
        const char* preset;
        int key, velocity;
        double early, later;  // dB at most
    };
    const Case cases[] = {
        {"Concert", 36, 40, 1.0, 3.0},           {"Concert", 36, 80, 1.0, 3.0},
        {"Concert", 36, 120, 1.0, 3.0},          {"Concert", 60, 40, 1.0, 3.0},
        {"Concert", 60, 80, 1.0, 3.0},           {"Concert", 60, 120, 1.0, 3.0},
        {"Concert", 84, 40, 1.0, 3.0},           {"Concert", 84, 80, 1.0, 3.0},
        {"Concert", 84, 120, 1.0, 3.0},          {"Sustain resonance", 36, 80, 6.0, 6.0},
        {"Sustain resonance", 60, 40, 6.0, 6.0}, {"Sustain resonance", 60, 80, 6.0, 6.0},
        {"Sustain resonance", 60, 120, 6.0, 6.0}, {"Sustain resonance", 84, 80, 6.0, 6.0},
        {"Close mic", 60, 80, 1.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " key " + std::to_string(c.key) + " velocity " +
                     std::to_string(c.velocity));
        const PedalFigures f = measure(c.preset, c.key, c.velocity);
        ASSERT_TRUE(f.rendered);
        EXPECT_LE(f.added(0.0, 0.2), c.early);
        EXPECT_LE(f.added(1.0, 1.5), c.later);
        // Nor does it take the note away.
        EXPECT_GE(f.added(0.0, 0.2), -1.0);
        EXPECT_GE(f.added(1.0, 1.5), -3.0);
    }
}

// The open strings are driven by the note through the bridge: their halo
// builds up, so the pedal adds more over 0.5-1 s than over the first
// 0.1 s, and more again by 3 s; in the bass, the middle and the treble.
TEST_F(GrandPedal, TheHaloBuildsUpOverTheFirstSecond) {
    for (const auto& [key, velocity] : {std::pair{36, 80}, std::pair{60, 80}, std::pair{60, 120}, std::pair{84, 80}}) {
        SCOPED_TRACE("key " + std::to_string(key) + " velocity " + std::to_string(velocity));
        const PedalFigures f = measure("Concert", key, velocity);
        ASSERT_TRUE(f.rendered);
        const double first = f.added(0.0, 0.1), second = f.added(0.5, 1.0), later = f.added(3.0, 3.5);
        std::printf("halo key %d v%d: added %.2f dB (0-0.1 s), %.2f dB (0.5-1 s), %.2f dB (3-3.5 s)\n", key, velocity,
                    first, second, later);
        EXPECT_GT(second, first);
        EXPECT_GT(later, second);
    }
}

// The pedal lengthens the decay of the middle range (the whole note and
// its first partial over 0.5-3 s) by 5 to 40 %, and leaves the top octave
// (C7, without dampers) within 10 %. C4 from soft to loud: a piano note
// has most of its level in the partials the open strings answer best, so
// it lengthens most and must not overshoot; a loud one carries more of
// its level in the upper partials and must still lengthen.
TEST_F(GrandPedal, LengthensTheMiddleAndLeavesTheTop) {
    struct Case {
        int key, velocity;
        double low, high;  // ratio of the pedalled T60 to the dry one
    };
    for (const Case& c : {Case{60, 40, 1.05, 1.40}, Case{60, 80, 1.05, 1.40}, Case{60, 120, 1.05, 1.40},
                         Case{96, 80, 0.90, 1.10}}) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " velocity " + std::to_string(c.velocity));
        const PedalFigures f = measure("Concert", c.key, c.velocity);
        ASSERT_TRUE(f.rendered);
        const double note = f.noteT60(true, 0.5, 3.0) / f.noteT60(false, 0.5, 3.0);
        const double f0 = instruments::equalTemperedFrequency(c.key);
        const double partial = f.partialT60(true, f0, 0.5, 3.0) / f.partialT60(false, f0, 0.5, 3.0);
        std::printf("lengthening key %d v%d: note x%.3f, partial 1 x%.3f\n", c.key, c.velocity, note, partial);
        EXPECT_GE(note, c.low);
        EXPECT_LE(note, c.high);
        EXPECT_GE(partial, c.low);
        EXPECT_LE(partial, c.high);
    }
}

// "Sympathetic Resonance" scales the halo: 0 takes it away, more gives
// more, and even the top of its range adds no more than 6 dB over the
// first second and a half. A program takes that value from the built-in
// preset it names, so this one is measured in the engine with Concert's
// values (the same engine and data at 48 kHz, reverb on).
TEST(GrandPedalAmount, SympatheticResonanceScalesTheHalo) {
    UserValues concert;
    ASSERT_TRUE(test::builtInPreset("Concert", concert));
    double last = -1.0;
    for (float amount : {0.0f, 1.0f, 2.2f, 10.0f}) {
        SCOPED_TRACE(amount);
        UserValues values = concert;
        values.sympatheticResonance = amount;
        test::RigSetup setup = test::RigSetup::programDefaults();
        setup.preset = &values;
        // A new engine for each take.
        const auto take = [&setup](bool pedal) {
            test::InstrumentRig rig(setup);
            test::NoteTake t;
            if (!rig.built()) return t.left;
            if (pedal) rig.post(kEngineEventSustain, 0, 1.0f);
            rig.render(1.0, t);
            rig.post(kEngineEventNoteOn, 60, 80.0f / 127.0f);
            rig.render(4.0, t);
            return t.left;
        };
        const std::vector<float> dry = take(false), pedalled = take(true);
        ASSERT_EQ(dry.size(), pedalled.size());
        ASSERT_FALSE(dry.empty());
        const size_t onset = static_cast<size_t>(1.0 * test::InstrumentRig::kRate);
        const auto added = [&](double from, double to) {
            const size_t a = onset + static_cast<size_t>(from * test::InstrumentRig::kRate);
            const size_t b = onset + static_cast<size_t>(to * test::InstrumentRig::kRate);
            return test::rmsDb(pedalled, a, b) - test::rmsDb(dry, a, b);
        };
        const double halo = added(3.0, 3.5);
        if (amount == 0.0f) {
            EXPECT_NEAR(halo, 0.0, 0.05);
        }
        EXPECT_GT(halo, last);
        EXPECT_LE(added(0.0, 0.2), 6.0);
        EXPECT_LE(added(1.0, 1.5), 6.0);
        last = halo;
    }
}

}  // namespace
}  // namespace qndl
