// SPDX-License-Identifier: GPL-3.0-or-later
// What the audio thread calls of the effects, the resonance bank and the
// host-rate resampler allocates nothing, and loud or silent input keeps
// every output finite.
#include "synth/stages/head_filter.h"
#include "synth/stages/host_rate_resampler.h"
#include "synth/stages/limiter.h"
#include "synth/stages/resonance_bank.h"
#include "synth/stages/tremolo.h"
#include "synth/stages/wah.h"

#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Drives the stages block by block in one chain, with settings that switch each of them on, and
// compares the allocation count before and after. Setup and processing are kept strictly apart:
// everything that may allocate, the chunks included, happens before the count is taken. Within a
// block the bus passes through wah, tremolo and head filter, is resampled into the host chunk and
// is limited there, while the resonance bank reads a mono copy taken before the effects.
TEST(RealTime, EffectsAllocateNothingAndStayFinite) {
    constexpr int kBlock = 64;
    WahSettings wahSettings;
    wahSettings.on = true;
    wahSettings.threshold = -30.0f;
    wahSettings.depth = 0.5f;
    wahSettings.rate = 2.0f;
    WahEffect wah;
    wah.configure(wahSettings);
    TremoloSettings tremoloSettings;
    tremoloSettings.on = true;
    tremoloSettings.depthDb = 12.0f;
    tremoloSettings.sync = 5;
    TremoloEffect tremolo;
    tremolo.configure(tremoloSettings);
    HeadFilterConfig headConfig;
    headConfig.active = true;
    headConfig.headAngle = 0.3f;
    HeadFilter head;
    head.configure(headConfig);
    LimiterSettings limiterSettings;
    limiterSettings.on = true;
    Limiter limiter;
    limiter.configure(limiterSettings);
    HostRateResampler resampler;
    // Three host frames for every two engine frames, so a block of 64 becomes the 96 frames that
    // host is sized for.
    resampler.configure(3, 2, 2, kBlock);
    ResonanceData data;
    data.resonatorFrequencies = {100.0f, 200.0f, 300.0f};
    data.resonatorInputGains = {1.0f, 1.0f, 1.0f};
    data.resonatorDampedDecays = {30.0f, 30.0f, 30.0f};
    data.resonatorFreeDecays = {1.0f, 1.0f, 1.0f};
    data.noteResonators = {{0, 1, 2}};
    data.resonatorNoteCounts = {1, 1, 1};
    // One past the last of the three resonators, so none of the indices 0 to 2 reaches it.
    data.firstAlwaysFreeResonator = 3;
    HarpBank bank;
    HarpBankSettings bankSettings;
    bank.configure(bankSettings, data);
    ControlSmoother smoother;
    smoother.configure(512, kBlock);
    PedalDamperTracker tracker;

    SampleChunk bus(2, kBlock), host(2, kBlock * 3 / 2), mono(1, kBlock), resonance(1, kBlock);
    const long before = test::allocationCount();
    for (int b = 0; b < 2000; ++b) {
        // The first 1000 blocks run at ten times full scale, the rest are silent, so the filter
        // states also decay towards zero under the same checks.
        const float level = b < 1000 ? 10.0f : 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < kBlock; ++f) bus.at(c, f) = level * std::sin(0.05f * (b * kBlock + f) + c);
        for (int f = 0; f < kBlock; ++f) mono.at(0, f) = bus.at(0, f);
        // The pedal flips every 100 blocks and the note damper every 37, so their changes drift
        // against each other and meet in different combinations.
        const float pedal = (b / 100) % 2 ? 1.0f : 0.0f;
        smoother.setTarget(tracker.update(pedal, 0.0f, 0.5f, kBlock, 48000.0f));
        smoother.process(kBlock);
        bank.setNoteDamper(0, (b / 37) % 2 ? 1.0f : 0.0f);
        resonance.clear();
        bank.process(resonance, mono, smoother.output().at(0, 0));
        wah.process(bus, 0.5f + 0.5f * std::sin(0.01f * b));
        tremolo.process(bus, 133.0f);
        head.process(bus);
        resampler.process(bus, host);
        limiter.process(host);
        ASSERT_TRUE(host.isBoundedBy(2.0f)) << b;
        ASSERT_TRUE(std::isfinite(resonance.at(0, kBlock - 1))) << b;
    }
    EXPECT_EQ(test::allocationCount(), before);
}

}  // namespace
}  // namespace qndl
