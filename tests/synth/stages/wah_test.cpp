// SPDX-License-Identifier: GPL-3.0-or-later
// The wah measured: its band pass at the centre, the 50 ms fade to idle,
// the restart at the pedal frequency, the 64-octave-per-second glide and
// the envelope push.
#include "synth/stages/wah.h"

#include "dsp/sample_chunk.h"
#include "tests/support/signal_measure.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 64;

WahSettings wahOn() {
    WahSettings s;
    s.on = true;
    s.mix = 1.0f;
    s.engineRate = kRate;
    s.channels = 1;
    s.lowestFrequency = 400.0f;
    s.highestFrequency = 2400.0f;
    return s;
}

// Runs blocks of a sine through the wah and returns the output.
std::vector<float> runSine(WahEffect& wah, float frequency, float amplitude, int blocks, float pedal,
                           long* position = nullptr) {
    long start = position ? *position : 0;
    std::vector<float> out;
    SampleChunk bus(1, kBlock);
    for (int b = 0; b < blocks; ++b) {
        for (int f = 0; f < kBlock; ++f)
            bus.at(0, f) = amplitude * std::sin(2.0 * M_PI * frequency * (start + b * kBlock + f) / kRate);
        wah.process(bus, pedal);
        out.insert(out.end(), bus.channel(0), bus.channel(0) + kBlock);
    }
    if (position) *position = start + static_cast<long>(blocks) * kBlock;
    return out;
}

TEST(Wah, BandPassesTheCentreAndCutsFarBelowIt) {
    WahSettings s = wahOn();
    s.bandPassDb = 0.0f;
    s.lowPassDb = -200.0f;  // the band alone
    s.bandwidthFactor = 300.0f;
    struct Case {
        float frequency;
        double lowestDb, highestDb;
    } cases[] = {{1400.0f, -0.5, 0.5}, {175.0f, -100.0, -15.0}, {11200.0f, -100.0, -15.0}};
    for (const Case& c : cases) {
        WahEffect wah;
        wah.configure(s);
        const std::vector<float> out = runSine(wah, c.frequency, 0.5f, 400, 0.5f);  // centre 1400 Hz
        const double db = test::toDb(test::fitSine({out.end() - 9600, out.end()}, c.frequency, kRate).amplitude / 0.5);
        EXPECT_GT(db, c.lowestDb) << c.frequency;
        EXPECT_LT(db, c.highestDb) << c.frequency;
    }
}

TEST(Wah, SwitchingOffFadesOver50msThenIdlesAndRestartsAtThePedalFrequency) {
    WahEffect wah;
    WahSettings s = wahOn();
    wah.configure(s);
    runSine(wah, 1000.0f, 0.5f, 20, 0.2f);
    EXPECT_FALSE(wah.isIdle());
    s.on = false;
    wah.configure(s);
    // 50 ms are 2400 samples, 37.5 blocks: the mix reaches 0 in block 38,
    // the next block finds it at rest.
    int blocks = 0;
    while (!wah.isIdle() && blocks < 100) {
        runSine(wah, 1000.0f, 0.5f, 1, 0.2f);
        ++blocks;
    }
    EXPECT_EQ(blocks, 39);
    EXPECT_EQ(wah.centreFrequency(), 0.0f);
    // Idle: the bus passes untouched.
    SampleChunk bus(1, kBlock);
    for (int f = 0; f < kBlock; ++f) bus.at(0, f) = 0.25f * f;
    wah.process(bus, 0.7f);
    for (int f = 0; f < kBlock; ++f) ASSERT_EQ(bus.at(0, f), 0.25f * f);
    // On again: the centre starts at the pedal's frequency, no glide.
    s.on = true;
    wah.configure(s);
    runSine(wah, 1000.0f, 0.5f, 1, 0.7f);
    EXPECT_FLOAT_EQ(wah.centreFrequency(), 0.3f * 400.0f + 0.7f * 2400.0f);
}

TEST(Wah, AnOctaveOfPedalGlidesInWholeBlocksAt64OctavesPerSecond) {
    WahEffect wah;
    wah.configure(wahOn());
    runSine(wah, 1000.0f, 0.1f, 2, 0.0f);  // at 400 Hz
    ASSERT_FLOAT_EQ(wah.centreFrequency(), 400.0f);
    // 800 Hz is pedal 0.2; one octave at 64 octaves/s over 64-sample
    // blocks: ceil(48000 / (64 x 64)) = 12 blocks.
    for (int b = 1; b <= 12; ++b) {
        runSine(wah, 1000.0f, 0.1f, 1, 0.2f);
        if (b < 12) {
            EXPECT_LT(wah.centreFrequency(), 799.0f) << b;
        }
    }
    EXPECT_NEAR(wah.centreFrequency(), 800.0f, 0.01f);
}

TEST(Wah, EnvelopeAboveTheThresholdPushesThePedalUpToTheDepth) {
    struct Case {
        float levelDb;  // sine peak
        float expectedPush;
    } cases[] = {{-30.0f, 0.0f}, {-14.0f, 6.0f / 12.0f * 0.6f}, {0.0f, 0.6f}};
    for (const Case& c : cases) {
        WahSettings s = wahOn();
        s.threshold = -20.0f;
        s.envelopeRange = 12.0f;
        s.depth = 0.6f;
        s.attackTime = 0.001f;
        s.releaseTime = 1.0f;
        WahEffect wah;
        wah.configure(s);
        runSine(wah, 1000.0f, std::pow(10.0f, c.levelDb / 20.0f), 600, 0.0f);
        const float p = (wah.centreFrequency() - 400.0f) / 2000.0f;
        EXPECT_NEAR(p, c.expectedPush, 0.02f) << c.levelDb;
    }
}

TEST(Wah, SettingsComeFromTheParameterSet) {
    test::SyntheticInstrument piano;
    piano.param.userValues().wahSwitch = 1;
    piano.param.userValues().wahMix = 0.5f;
    piano.refresh();
    const WahSettings s = WahSettings::fromParams(piano.param);
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.mix, 0.5f);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.lowestFrequency, piano.data.outputProcessorSettings.fields[5]);
    EXPECT_EQ(s.engineRate, piano.param.engineSampleRate());
}

TEST(WahDeathTest, ABusOfAnotherChannelCountIsABrokenInvariant) {
    WahEffect wah;
    wah.configure(wahOn());
    SampleChunk bus(2, kBlock);
    EXPECT_DEATH(wah.process(bus, 0.5f), "wah_effect:112");
}

}  // namespace
}  // namespace qndl
