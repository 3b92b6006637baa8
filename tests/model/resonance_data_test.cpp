// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/resonance_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace qndl;

namespace {

// A note whose strings sound at the harmonics of f with the given decays
// per row (every partial of a row decays alike).
NoteModel makeNote(float pitch, float f, std::vector<float> rowDecays, int partials, bool hasDamper = true,
                   float dampingDuration = 1.0f) {
    // Key and frequency keep their defaults: these tests describe a note by its pitch, string
    // count, damper and modes only.
    NoteModel note;
    note.pitch = pitch;
    const int strings = static_cast<int>(rowDecays.size());
    note.stringCount.set(static_cast<unsigned>(strings));
    note.hasDamper = hasDamper;
    note.dampingDuration = dampingDuration;
    note.modes.frequencies.resize(strings, partials);
    note.modes.decays.resize(strings, partials);
    for (int c = 0; c < partials; ++c)
        for (int r = 0; r < strings; ++r) {
            // The 0.1 Hz per row keeps the strings distinguishable. With f = 100, partial 2 lies
            // at 200.0, 200.1 and 200.2 Hz on three strings.
            note.modes.frequencies.at(r, c) = f * (c + 1) + 0.1f * r;
            note.modes.decays.at(r, c) = rowDecays[r];
        }
    return note;
}

// Neutral settings, from which each test changes only what it examines. An amount of 1 leaves the
// sympathetic and duplex gains as they are, and the upper frequency stays below half the engine
// rate of 48000.
ResonanceSettings plainSettings() {
    ResonanceSettings s;
    s.selectedPartials = {1, 2, 3};
    s.upperFrequency = 20000.0f;
    s.gainNorm = 1.0f;
    s.duplexThreshold = 1e9f;  // no duplex resonators
    s.sympatheticResonance = 1.0f;
    s.duplexScaleResonance = 1.0f;
    s.engineRate = 48000.0f;
    return s;
}

struct DampingCase {
    const char* name;
    std::vector<float> rowDecays;
    bool hasDamper;
    float duration;
    double referenceDecay;  // 0: q = 1
};

class DampingTest : public ::testing::TestWithParam<DampingCase> {};

TEST_P(DampingTest, DamperMakesTheReferenceModeFallNinetyDecibels) {
    const DampingCase& c = GetParam();
    ResonanceSettings s = plainSettings();
    s.selectedPartials = {1};
    s.dampedDecayFactor = 1.5f;
    s.freeDecayFactor = 0.5f;
    ResonanceData data;
    buildResonanceData(s, {makeNote(60.0f, 261.6f, c.rowDecays, 4, c.hasDamper, c.duration)}, data);
    // An amplitude falling as exp(-q h T) loses 90 dB when q h T = 90 ln(10) / 20, about 10.36,
    // and 207.2327 is 90 ln(10). For one string with h = 2 and T = 1.5 this gives q = 207.2327 /
    // 60, about 3.45.
    const double q = c.referenceDecay > 0.0 ? 207.23265836946413 / (20.0 * c.referenceDecay * c.duration) : 1.0;
    ASSERT_FALSE(data.resonatorFreeDecays.empty());
    // With the duplex threshold out of reach there are only string resonators, so the always free
    // group starts at the very end.
    EXPECT_EQ(data.firstAlwaysFreeResonator, data.resonatorFrequencies.size());
    for (size_t i = 0; i < data.resonatorFreeDecays.size(); ++i) {
        // Dividing by the free factor 0.5 recovers the decay of the mode itself, because the
        // damped decay is built from that and not from the scaled free decay. In the first case
        // the stored free decay is 1, the mode's is 2, and the damped one is 1.5 x 3.45 x 2, about
        // 10.36.
        const double free = data.resonatorFreeDecays[i] / 0.5;
        EXPECT_NEAR(data.resonatorDampedDecays[i], 1.5 * q * free, 1e-4 * q * free) << c.name;
    }
}

// The reference decay depends on the string count, and one q then serves all resonators of the
// note. Three strings with 4, 2 and 1 use (2 + 1) / 2 = 1.5, so the fastest row does not count.
// Without a damper or a damping time q is 1, and the damped and free decays differ only by their
// two factors.
INSTANTIATE_TEST_SUITE_P(
    Cases, DampingTest,
    ::testing::Values(DampingCase{"one string", {2.0f}, true, 1.5f, 2.0},
                      DampingCase{"two strings use the second", {3.0f, 1.0f}, true, 2.0f, 1.0},
                      DampingCase{"three strings use the mean", {4.0f, 2.0f, 1.0f}, true, 2.0f, 1.5},
                      DampingCase{"no damper", {2.0f}, false, 1.5f, 0.0},
                      DampingCase{"no damping time", {2.0f}, true, 0.0f, 0.0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the spaces of the readable
        // case names are replaced. A case name with other punctuation would need more than this.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(ResonanceData, PartialPairsFollowTheStringCount) {
    ResonanceSettings s = plainSettings();
    s.selectedPartials = {2};
    struct Case {
        std::vector<float> decays;
        std::vector<float> frequencies, expectedDecays;
    };
    // One string gives one resonator, two give one each, and three are reduced to two. Their
    // frequencies lie halfway between neighbouring rows, (200.0 + 200.1) / 2 = 200.05, while the
    // expected decays 2 and 1 are those of the second and third rows.
    const Case cases[] = {
        {{2.0f}, {200.0f}, {2.0f}},
        {{3.0f, 1.0f}, {200.0f, 200.1f}, {3.0f, 1.0f}},
        {{4.0f, 2.0f, 1.0f}, {200.05f, 200.15f}, {2.0f, 1.0f}},  // means of neighbouring rows
    };
    for (const Case& c : cases) {
        ResonanceData data;
        buildResonanceData(s, {makeNote(40.0f, 100.0f, c.decays, 3, false)}, data);
        ASSERT_EQ(data.resonatorFrequencies.size(), c.frequencies.size());
        for (size_t i = 0; i < c.frequencies.size(); ++i) {
            EXPECT_NEAR(data.resonatorFrequencies[i], c.frequencies[i], 1e-3);
            EXPECT_FLOAT_EQ(data.resonatorFreeDecays[i], c.expectedDecays[i]);
        }
    }
}

TEST(ResonanceData, SelectedPartialsStopAtTheComputedOnesAndSkipHighOnes) {
    ResonanceSettings s = plainSettings();
    // The two limits act differently: partial 5 at 500 Hz is passed over and the walk goes on to
    // 2, but 9 exceeds the 6 computed partials and ends it. Partial 3 at 300 Hz would have
    // qualified, so the order of the selection matters.
    s.selectedPartials = {1, 5, 2, 9, 3};  // 9 is past the computed partials: 3 is never reached
    s.upperFrequency = 450.0f;             // partial 5 lies above
    ResonanceData data;
    buildResonanceData(s, {makeNote(40.0f, 100.0f, {1.0f}, 6, false)}, data);
    ASSERT_EQ(data.resonatorFrequencies.size(), 2u);
    EXPECT_FLOAT_EQ(data.resonatorFrequencies[0], 100.0f);
    EXPECT_FLOAT_EQ(data.resonatorFrequencies[1], 200.0f);
}

TEST(ResonanceData, UnusableDecaysAddNoResonatorAndDampedDecayIsCapped) {
    ResonanceSettings s = plainSettings();
    s.selectedPartials = {1};
    // Half of this rate is 500, the limit for the decays below. The third note has q h = 10.36 /
    // 0.001, about 10362, which is cut to 500, while its free decay of 400 stays as it is.
    s.engineRate = 1000.0f;
    ResonanceData data;
    // Decay 0 and decay above R/2 are refused; q h is capped at R/2.
    buildResonanceData(s,
                       {makeNote(40.0f, 100.0f, {0.0f}, 2), makeNote(41.0f, 105.0f, {600.0f}, 2),
                        makeNote(42.0f, 110.0f, {400.0f}, 2, true, 0.001f)},
                       data);
    ASSERT_EQ(data.resonatorFrequencies.size(), 1u);
    EXPECT_FLOAT_EQ(data.resonatorDampedDecays[0], 500.0f);
    EXPECT_FLOAT_EQ(data.resonatorFreeDecays[0], 400.0f);
}

TEST(ResonanceData, DuplexResonatorsRingFreeAndAreFedByNoNote) {
    ResonanceSettings s = plainSettings();
    s.selectedPartials = {1};
    // The six notes lie at 200 to 400 Hz in steps of 40, so the threshold falls between the third
    // and the fourth.
    s.duplexThreshold = 300.0f;
    s.duplexFrequencyFactor = 3.0f;
    s.duplexDecayFactor = 0.25f;
    s.duplexInputGain = 2.0f;
    s.dampedDecayFactor = 2.0f;
    s.freeDecayFactor = 0.5f;
    s.duplexScaleResonance = 0.5f;
    s.sympatheticResonance = 4.0f;
    std::vector<NoteModel> notes;
    for (int i = 0; i < 6; ++i) notes.push_back(makeNote(60.0f + i, 200.0f + 40.0f * i, {2.0f}, 8, true, 1.0f));
    ResonanceData data;
    buildResonanceData(s, notes, data);
    const unsigned strings = data.firstAlwaysFreeResonator;
    ASSERT_EQ(strings, 6u);
    ASSERT_EQ(data.resonatorFrequencies.size(), 6u + 3u);  // 320, 360 and 400 Hz have twins
    for (size_t i = strings; i < data.resonatorFrequencies.size(); ++i) {
        EXPECT_FLOAT_EQ(data.resonatorDampedDecays[i], data.resonatorFreeDecays[i]);
        // The twin's decay is the mode's 2 times the duplex factor 0.25, so 0.5. Neither the
        // damped factor 2 nor the free factor 0.5 enters, which is also why both of its decays
        // agree.
        EXPECT_FLOAT_EQ(data.resonatorFreeDecays[i], 0.25f * 2.0f);
        // Twins follow after all the string resonators, in the order of their strings. Index 6
        // therefore belongs to index 3, and its frequency is 3 x 320 = 960 Hz.
        EXPECT_FLOAT_EQ(data.resonatorFrequencies[i], 3.0f * data.resonatorFrequencies[i - 3]);
        EXPECT_EQ(data.resonatorNoteCounts[i], 0u);
    }
    for (const std::vector<unsigned>& list : data.noteResonators)
        for (unsigned r : list) EXPECT_LT(r, strings);
    // Gains: note counts and the duplex gain scaled to the norm, then by the
    // two user amounts (the sympathetic one through its coupling law).
    double sumOfSquares = 0.0;
    std::vector<double> raw;
    for (size_t i = 0; i < data.resonatorFrequencies.size(); ++i) {
        // The twins enter the same sum of squares as the strings, so their presence lowers the
        // string gains. The user amounts come after the scaling to the norm, so changing one
        // leaves the other group's gains alone.
        raw.push_back(i < strings ? data.resonatorNoteCounts[i] : 2.0);
        sumOfSquares += raw.back() * raw.back();
    }
    for (size_t i = 0; i < raw.size(); ++i)
        EXPECT_NEAR(data.resonatorInputGains[i], raw[i] / std::sqrt(sumOfSquares) * (i < strings ? sympatheticCoupling(4.0f) : 0.5), 1e-6);
}

// "Sympathetic Resonance" couples the open strings smoothly: none at 0,
// the instrument's own at 1, rising but bounded towards the top.
TEST(ResonanceData, SympatheticCouplingRisesSmoothlyAndStaysBounded) {
    EXPECT_EQ(sympatheticCoupling(0.0f), 0.0f);
    EXPECT_EQ(sympatheticCoupling(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(sympatheticCoupling(1.0f), 1.0f);
    // Ten times the setting gives only two and a half times the coupling.
    EXPECT_FLOAT_EQ(sympatheticCoupling(10.0f), 2.5f);
    float last = 0.0f;
    // Each step of 0.05 must raise the coupling by more than 0 and less than 0.08, which keeps the
    // slope below 1.6. The first step is measured from the value 0 at amount 0.
    for (float a = 0.05f; a <= 10.0f; a += 0.05f) {
        const float g = sympatheticCoupling(a);
        EXPECT_GT(g, last) << a;
        EXPECT_LT(g - last, 0.08f) << a;  // no step
        last = g;
    }
}

TEST(ResonanceData, NoteCountsAndGainsWithoutFeedingNotesStayZero) {
    ResonanceSettings s = plainSettings();
    s.selectedPartials = {1};
    ResonanceData data;
    // A single resonator: no note can be mapped to it.
    buildResonanceData(s, {makeNote(40.0f, 100.0f, {1.0f}, 2)}, data);
    ASSERT_EQ(data.resonatorFrequencies.size(), 1u);
    EXPECT_EQ(data.resonatorNoteCounts[0], 0u);
    // With no note feeding it the sum of squares is 0, so the scaling to the norm must yield a
    // gain of 0 here and not the result of a division by zero.
    EXPECT_FLOAT_EQ(data.resonatorInputGains[0], 0.0f);
}

TEST(ResonanceData, ManyNotesSkipThoseCloserThanHalfASemitone) {
    ResonanceSettings s = plainSettings();
    s.selectedPartials = {1};
    std::vector<NoteModel> notes;
    // The spacing counts from the last note kept: 20.00 is kept, 20.25 is too close, and 20.50 is
    // exactly half a semitone away and kept again, so 130 notes leave 65. Multiples of 0.25 are
    // exact in floating point, which makes the comparison at the limit reliable.
    for (int i = 0; i < 130; ++i) {
        const float pitch = 20.0f + 0.25f * i;  // quarter tones: every other one is skipped
        notes.push_back(makeNote(pitch, 27.5f * std::pow(2.0f, (pitch - 21.0f) / 12.0f), {1.0f}, 2));
    }
    ResonanceData data;
    buildResonanceData(s, notes, data);
    EXPECT_EQ(data.resonatorFrequencies.size(), 65u);
    ASSERT_EQ(data.noteResonators.size(), 130u);
    EXPECT_FALSE(data.noteResonators[1].empty());  // skipped notes still get their list
    // With fewer than 128 notes none is skipped.
    notes.resize(100);
    // The same data object is filled a second time, so a build has to replace the earlier
    // resonators and not append to them.
    buildResonanceData(s, notes, data);
    EXPECT_EQ(data.resonatorFrequencies.size(), 100u);
}

struct MapCase {
    const char* name;
    std::vector<float> note;
    std::vector<float> resonators;
    // Indices below this number are string resonators; the rest are duplex resonators, which no
    // note may feed.
    unsigned stringResonators;
    std::vector<unsigned> expected;
};

class MapNoteTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapNoteTest, EachFrequencyGoesToTheNearestResonator) {
    const MapCase& c = GetParam();
    std::vector<unsigned> order(c.resonators.size());
    // The mapping takes the resonator indices sorted by rising frequency beside the unsorted
    // frequencies, so the caller has to prepare this order.
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return c.resonators[a] < c.resonators[b]; });
    // The leftover 99 shows that the mapping clears the list before it fills it.
    std::vector<unsigned> out{99};
    mapNoteToResonators(c.note, c.resonators, order, c.stringResonators, out);
    EXPECT_EQ(out, c.expected);
}

// The results are indices into the resonator list, not positions in the sorted order: 98 Hz finds
// 100 Hz at index 1 in the unsorted case. A tie goes to the higher resonator, so 150 between 100
// and 200 gives index 1. In the last case 150 Hz is nearest to the duplex resonator at 151 Hz and
// is dropped, not passed to a string next to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapNoteTest,
    ::testing::Values(
        MapCase{"nearest", {98.0f, 205.0f}, {100.0f, 200.0f, 300.0f, 400.0f}, 4, {0, 1}},
        MapCase{"unsorted resonators", {98.0f, 205.0f}, {300.0f, 100.0f, 400.0f, 200.0f}, 4, {1, 3}},
        MapCase{"ties advance", {150.0f}, {100.0f, 200.0f, 300.0f}, 3, {1}},
        MapCase{"no repeats", {99.0f, 101.0f, 199.0f}, {100.0f, 200.0f, 300.0f}, 3, {0, 1}},
        // Once the scan sits on the highest resonator nothing more is mapped.
        MapCase{"stop at the top", {290.0f, 310.0f, 500.0f}, {100.0f, 200.0f, 300.0f}, 3, {2}},
        MapCase{"single resonator maps nothing", {100.0f}, {100.0f}, 1, {}},
        MapCase{"duplex resonators are left out", {100.0f, 150.0f, 200.0f}, {100.0f, 200.0f, 151.0f, 400.0f}, 2,
                {0, 1}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

}  // namespace
