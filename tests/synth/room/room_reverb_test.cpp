// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/room_reverb.h"

#include "dsp/sample_chunk.h"
#include "params/records/user_values.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/synthetic_instrument.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Checks the room reverb through its rendered sound and through the gains and delays it reports.
// Room builds a synthetic instrument with known room data; a test changes that data or the user
// values, calls refresh where the change needs it, then configure with one factor per output, and
// only then renders or reads values. Rendering works in place on a bus of 64-sample blocks, with
// one channel per output. Decay times are measured from impulse responses, while most other
// expectations are worked out by hand from the settings.
constexpr float kRate = 48000.0f;

// The synthetic instrument with a room: two reflection patterns, two comb
// lists, two allpass stages and a distance shelf.
struct Room {
    Room() {
        piano.addRoom();
        MicRendererSettings& body = piano.data.micRendererSettings;
        body.tables[2] = {0.005f, 0.0017f};
        body.tables[3] = {0.6f, 0.5f};
        piano.data.micDistanceShelf = {500.0f, 0.5f};
        UserValues& u = piano.param.userValues();
        u.outputMode = 1;
        u.reverbSwitch = 1;
        u.reverbDuration = 2.0f;
        u.reverbWeight = 0.0f;
        u.roomDimensions = 21.0f;
        u.soundSpeed = 340.0f;
        piano.refresh();
    }
    // The reverb takes up changed settings only here, so tests call this again after altering
    // them. Each factor belongs to one output.
    void configure(std::vector<float> factors = {2.0f, 2.0f}) { reverb.configure(piano.param, factors); }

    test::SyntheticInstrument piano;
    ReverbRenderer reverb;
};

// The response of output 0 to an impulse, len samples.
std::vector<float> impulseResponse(ReverbRenderer& reverb, size_t len) {
    SampleChunk bus(2, 64);
    std::vector<float> h;
    h.reserve(len);
    for (size_t b = 0; h.size() < len; ++b) {
        // The bus still holds the last block's output, which would be fed back in as new input if
        // it were not cleared.
        bus.clear();
        if (b == 0) bus.at(0, 0) = 1.0f;
        reverb.render(bus);
        h.insert(h.end(), bus.channel(0), bus.channel(0) + 64);
    }
    // Whole blocks are appended, so up to 63 samples too many are cut off here.
    h.resize(len);
    return h;
}

// Reverberation time from the Schroeder integral of the late response (from
// 150 ms on): the slope between -5 and -25 dB, extended to 60 dB.
double schroederTime(const std::vector<float>& h) {
    // The response must be longer than these 150 ms, since the unsigned subtraction below would
    // wrap around.
    const size_t start = static_cast<size_t>(0.15 * kRate);
    std::vector<double> edc(h.size() - start);
    double acc = 0.0;
    // Running backwards makes edc[i] the energy from that sample to the end, a smooth falling
    // curve even though the response itself fluctuates.
    for (size_t n = h.size(); n-- > start;) {
        acc += static_cast<double>(h[n]) * h[n];
        edc[n - start] = acc;
    }
    const double top = edc[0];
    double t5 = -1.0, t25 = -1.0;
    for (size_t n = 0; n < edc.size(); ++n) {
        const double db = 10.0 * std::log10(edc[n] / top);
        if (t5 < 0.0 && db <= -5.0) t5 = static_cast<double>(n) / kRate;
        if (t25 < 0.0 && db <= -25.0) {
            t25 = static_cast<double>(n) / kRate;
            break;
        }
    }
    // The 20 dB span is tripled to 60 dB. The result is -1 if the curve never falls 25 dB; a
    // silent response also ends here, as its levels are NaN and fail both comparisons.
    return t25 > t5 && t5 >= 0.0 ? 60.0 * (t25 - t5) / 20.0 : -1.0;
}

// The expected time is the duration scaled by room / 21 and capped at 12 s: 2 s in a room of 42
// gives 4 s, and 30 s at 21 gives 12 s.
struct DecayCase {
    float duration, room, expected;
};

class RoomReverbDecay : public testing::TestWithParam<DecayCase> {};

TEST_P(RoomReverbDecay, MeasuredTimeFollowsReverbDuration) {
    const DecayCase& c = GetParam();
    Room r;
    r.piano.param.userValues().reverbDuration = c.duration;
    r.piano.param.userValues().roomDimensions = c.room;
    r.configure();
    EXPECT_FLOAT_EQ(r.reverb.reverbTime(), c.expected);
    // After the skipped 150 ms this leaves 0.85 s + 0.6 T, more than the 25/60 T that a fall of 25
    // dB takes.
    const auto len = static_cast<size_t>((1.0f + 0.6f * c.expected) * kRate);
    const double t = schroederTime(impulseResponse(r.reverb, len));
    EXPECT_NEAR(t, c.expected, 0.15 * c.expected);
}

INSTANTIATE_TEST_SUITE_P(Durations, RoomReverbDecay,
                         testing::Values(DecayCase{0.5f, 21.0f, 0.5f}, DecayCase{1.0f, 21.0f, 1.0f},
                                         DecayCase{2.0f, 21.0f, 2.0f}, DecayCase{4.0f, 21.0f, 4.0f},
                                         DecayCase{8.0f, 21.0f, 8.0f}, DecayCase{2.0f, 42.0f, 4.0f},
                                         DecayCase{30.0f, 21.0f, 12.0f}));

// A duration of zero gives a tiny positive time instead of zero, and long ones stop at 12 s.
TEST(RoomReverb, ReverberationTimeLimits) {
    Room r;
    r.piano.param.userValues().reverbDuration = 0.0f;
    r.configure();
    EXPECT_FLOAT_EQ(r.reverb.reverbTime(), 0.000001f);
    r.piano.param.userValues().reverbDuration = 100.0f;
    r.configure();
    EXPECT_EQ(r.reverb.reverbTime(), 12.0f);
}

TEST(RoomReverb, DryGainsOfTheRoomFactor) {
    struct Case {
        const char* what;
        int mode, compensation, reverbSwitch;
        float weightDb;
        float direct0, send0;  // for room factor 2
    };
    const float w = 2.0f;
    const float c = w * 1.0f;  // weight 0 dB
    // With c = 2 this is 1 / sqrt(5), about 0.447. Direct gain b and send gain c * b then have
    // squares 0.2 and 0.8, which add up to 1; without level compensation both are also divided by
    // w.
    const float b = ((1.0f * c + 1.0f) / (c + 1.0f)) / std::sqrt(c * c + 1.0f);
    const Case cases[] = {
        {"switch off", 1, 0, 0, 0.0f, 1.0f / w, 0.0f},
        {"switch off, level compensation", 3, 1, 0, 0.0f, 1.0f, 0.0f},
        {"no weight", 1, 0, 1, -49.999f, 1.0f / w, 0.0f},
        {"reverb on", 1, 0, 1, 0.0f, b / w, c * b / w},
        {"reverb on, level compensation", 3, 1, 1, 0.0f, b, c * b},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Room r;
        UserValues& u = r.piano.param.userValues();
        u.outputMode = k.mode;
        for (int m = 0; m < 2; ++m) u.mics[static_cast<size_t>(m)].enabled = 1;
        u.micLevelCompensation = k.compensation;
        u.reverbSwitch = k.reverbSwitch;
        u.reverbWeight = k.weightDb;
        r.piano.refresh();
        r.configure({w, w});
        if (k.send0 == 0.0f)
            EXPECT_EQ(r.reverb.directGains()[0], k.direct0);  // B = 1 exactly
        else
            EXPECT_FLOAT_EQ(r.reverb.directGains()[0], k.direct0);
        EXPECT_FLOAT_EQ(r.reverb.sendGains()[0], k.send0);
        // Follows the switch alone: at -49.999 dB the send gain is 0, yet the reverb still counts
        // as on.
        EXPECT_EQ(r.reverb.reverbOn(), k.reverbSwitch != 0);
    }
}

TEST(RoomReverb, SwitchedOffLeavesTheScaledDrySound) {
    Room r;
    r.piano.param.userValues().reverbSwitch = 0;
    r.piano.data.micDistanceShelf.clear();  // no shelf
    r.piano.refresh();
    r.configure({2.0f, 0.5f});
    SampleChunk bus(2, 64);
    for (int n = 0; n < 64; ++n) bus.at(0, n) = bus.at(1, n) = std::sin(0.1f * static_cast<float>(n));
    // Rendering overwrites the bus, so the input is copied for comparison. Each output is divided
    // by its own factor: 2 halves it, 0.5 doubles it.
    const SampleChunk dry = bus;
    r.reverb.render(bus);
    for (int n = 0; n < 64; ++n) {
        EXPECT_FLOAT_EQ(bus.at(0, n), dry.at(0, n) / 2.0f);
        EXPECT_FLOAT_EQ(bus.at(1, n), dry.at(1, n) / 0.5f);
    }
}

TEST(RoomReverb, ReflectionPatternsAlternateByOutput) {
    Room r;
    UserValues& u = r.piano.param.userValues();
    u.outputMode = 3;
    for (int m = 0; m < 3; ++m) u.mics[static_cast<size_t>(m)].enabled = 1;
    r.piano.refresh();
    r.configure({2.0f, 2.0f, 2.0f});
    ASSERT_EQ(r.reverb.reflectionCount(0), 5u);
    ASSERT_EQ(r.reverb.reflectionCount(1), 4u);
    ASSERT_EQ(r.reverb.reflectionCount(2), 5u);
    for (size_t j = 0; j < 5; ++j) EXPECT_EQ(r.reverb.reflectionDelay(2, j), r.reverb.reflectionDelay(0, j));
    // Distances ((1 - Q) s + Q) R, sorted; delays in whole samples.
    const float d0 = ((1.0f - 0.2f) * 0.1f + 0.2f) * 21.0f;
    EXPECT_EQ(r.reverb.reflectionDelay(0, 0), static_cast<unsigned>(std::ceil(kRate * (d0 / 340.0f))));
    EXPECT_FLOAT_EQ(r.reverb.earlyGains()[0], 0.5f * d0);
    const float d4 = ((1.0f - 0.2f) * 0.9f + 0.2f) * 21.0f;
    EXPECT_GT(r.reverb.reflectionDelay(0, 4), r.reverb.reflectionDelay(0, 3));
    // Nearest over farthest distance, 5.88 / 19.32, or about 0.304. Only the size is checked; the
    // sign is left open.
    EXPECT_NEAR(std::fabs(r.reverb.line(0).tapGain(0)), d0 / d4, 1e-5f);
}

TEST(RoomReverb, OutputDelayOfTheLateReverberation) {
    Room r;
    r.configure();
    const float comb0 = 0.061f * 21.0f / 42.0f;
    // 21 / 340 s less the comb's own 30.5 ms leaves about 31.3 ms, or 1501 samples rounded up.
    // When the comb alone takes longer, the delay stops at 0 instead of going negative.
    const float wanted = 21.0f * (1.2f - 0.2f) / 340.0f - comb0;
    EXPECT_EQ(r.reverb.line(0).outputDelay(), static_cast<unsigned>(std::ceil(wanted * kRate)));
    r.piano.data.instrumentExtras.reverbCombDelaysFirst[0] = 10.0f;  // 5 s > 62 ms
    r.configure();
    EXPECT_EQ(r.reverb.line(0).outputDelay(), 0u);
}

TEST(RoomReverb, DistanceShelfOnlyInSourceGroups) {
    Room r;
    r.configure({2.0f, 0.5f});
    // x = 1.6 w^2 - a: 5.9 for w = 2, -0.1 for w = 0.5.
    ASSERT_TRUE(r.reverb.shelfEnabled(0));
    // The corner divides by sqrt(x), which has no real value for a negative x, so this output goes
    // without a shelf.
    EXPECT_FALSE(r.reverb.shelfEnabled(1));
    const float x = 1.6f * 4.0f - 0.5f;
    EXPECT_FLOAT_EQ(r.reverb.shelfCorner(0), 500.0f / (std::sqrt(x) * kRate));
    EXPECT_FLOAT_EQ(r.reverb.shelfGainDb(0), (24000.0f / 500.0f) * (24000.0f / 500.0f) * x * -3.0f);

    // Stored paths: never a shelf.
    Room stored;
    // The output mode is the same as in the first room; only the model data differs. The factor of
    // 2 below did give a shelf there.
    stored.piano.data.stereoPositions = {};
    InstrumentSubModel& b = stored.piano.data.subModels[0];
    b.vector3 = {0.01f};
    b.vector5 = {0.2f};
    b.vector6 = {0.3f};
    stored.piano.refresh();
    stored.configure({2.0f, 2.0f});
    EXPECT_FALSE(stored.reverb.shelfEnabled(0));
}

TEST(RoomReverb, NoReflectionsLeavesTheDrySound) {
    test::NoticeCapture notices;
    Room r;
    // Output 1 uses the second of the alternating patterns, which is why the impulse goes into
    // channel 1.
    r.piano.data.instrumentExtras.reverbEarlyReflectionsSecond.clear();
    r.piano.data.micDistanceShelf.clear();
    r.configure({2.0f, 2.0f});
    SampleChunk bus(2, 64);
    bus.at(1, 3) = 1.0f;
    r.reverb.render(bus);
    EXPECT_FLOAT_EQ(bus.at(1, 3), r.reverb.directGains()[1]);
    EXPECT_EQ(bus.at(1, 10), 0.0f);
}

TEST(RoomReverb, ResetSilencesTheTail) {
    Room r;
    r.configure();
    std::vector<float> tail = impulseResponse(r.reverb, 4800);
    EXPECT_GT(std::fabs(tail.back()), 1e-6f);
    r.reverb.reset();
    SampleChunk bus(2, 64);
    for (int b = 0; b < 20; ++b) {
        // With silent input, whatever is heard can come only from state that reset left behind.
        bus.clear();
        r.reverb.render(bus);
        for (int n = 0; n < 64; ++n) ASSERT_LT(std::fabs(bus.at(0, n)), 1e-12f);  // the guard alone
    }
}

TEST(RoomReverb, SilenceStaysNormalAndRenderingAllocatesNothing) {
    Room r;
    r.configure();
    SampleChunk bus(2, 64);
    const long before = test::allocationCount();
    // 45000 blocks. At 60 dB per 2 s, an unguarded tail would sink below the smallest normal
    // float, about -760 dB, after some 25 s, so 60 s leads well past that point.
    const int blocks = static_cast<int>(60.0f * kRate / 64.0f);
    bool denormal = false;
    // Sets a flag that stays set, so one denormal anywhere fails the test, with no assertion
    // needed inside the counted loop.
    const auto check = [&denormal](float v) { denormal |= v != 0.0f && std::fabs(v) < 1.17549435e-38f; };
    for (int b = 0; b < blocks; ++b) {
        bus.clear();
        if (b == 0) bus.at(0, 0) = bus.at(1, 0) = 1.0f;
        r.reverb.render(bus);
        for (int n = 0; n < 64; ++n) check(bus.at(0, n)), check(bus.at(1, n));
    }
    EXPECT_EQ(test::allocationCount(), before);
    // The output can look normal while values inside the line have become denormal, so its state
    // is checked as well.
    r.reverb.line(0).forEachStateValue(check);
    EXPECT_FALSE(denormal);
}

}  // namespace
}  // namespace qndl
