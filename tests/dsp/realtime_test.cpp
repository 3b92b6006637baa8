// SPDX-License-Identifier: GPL-3.0-or-later
// The per-block operations allocate nothing: the audio thread calls them.
// The allocations of the counted blocks are counted; the set-up before
// them may allocate freely.
#include "dsp/block_biquad.h"
#include "dsp/delay_buffer.h"
#include "dsp/multi_tap_delay.h"
#include "dsp/param_smoother.h"
#include "dsp/polyphase_resampler.h"
#include "dsp/filter_design.h"
#include "dsp/sample_chunk.h"
#include "dsp/simd_fir.h"

#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qndl;

TEST(RealTime, PerBlockOperationsAllocateNothing) {
    constexpr int kBlock = 64;
    DelayBuffer line;
    line.setDelayRange(kBlock, 500);
    MultiTapDelay taps;
    // Three taps on two buffers fix the sizes used below: a two-channel source, a three-channel
    // bus and three gains.
    taps.setTapsOnBuffers(kBlock, {0, 1, 0}, {0.001f, 0.002f, 0.003f}, 44100.0f, false);
    SampleChunk bus(3, kBlock), mono(1, kBlock), stereo(2, kBlock);
    const std::vector<float> gains{1.0f, 0.5f, 0.25f};
    BlockBiquad biquad;
    SimdFir fir;
    fir.setTaps(designHammingLowpass(31, 0.3));
    PQResampler resampler;
    ASSERT_TRUE(resampler.setRatio(48000.0 / 44100.0, 10));
    resampler.setChannelCount(2);
    // Output capacity is counted in frames, so it is doubled for the two interleaved channels.
    std::vector<float> in(2 * kBlock, 0.25f), out(2 * resampler.maxOutputFrames(kBlock));
    ParamSmoother delay(10.0f), gain(1.0f), master(1.0f);
    SimdVector a(kBlock), b(kBlock);

    // The counter must come after the set-up above, whose vectors and filter design allocate.
    // Anything built inside the loop would be counted.
    test::AllocationCounter counter;
    for (int block = 0; block < 3; ++block) {
        line.writeBlock(bus.channel(0));
        line.writeChannel(bus, 1);
        // The target moves from 20 to 21 to 22, so each block starts a new glide and does not run
        // on a steady delay.
        delay.setTargetLinear(20.0f + block, kBlock);
        gain.setTargetExponential(0.5f, kBlock);
        line.readDelayed(delay, a.data());
        line.addDelayedScaled(30, 0.5f, a.data());
        line.addDelayedSmoothed(delay, gain, a.data());
        line.multiplyByDelayed(delay, a.data());
        taps.write(stereo);
        taps.add(mono);
        taps.addScaled(mono, 0.3f);
        // The reads cover both forms, adding with gains and replacing without them.
        taps.readTaps(bus, true, gains);
        taps.readTaps(bus, false);
        biquad.setLowShelf(6.0, 0.01);
        biquad.setLowPass(0.1);
        biquad.process(a.data(), kBlock);
        fir.process(a.data(), kBlock);
        resampler.processStream(in.data(), kBlock, out.data(), resampler.maxOutputFrames(kBlock));
        bus.addScaled(mono, 0.5f);
        bus.addScaledPerChannel(bus, gains);
        bus.scaleChannels(gains);
        // The glide of 32 steps is shorter than the 64-frame block, so one call covers both the
        // moving and the steady part.
        master.setTargetExponential(0.1f, 32);
        bus.applyGain(master);
        // Narrowing and widening again has to reuse the storage the bus already owns.
        bus.setChannelCount(2);
        bus.setChannelCount(3);
        bus.clearChannel(0);
        EXPECT_TRUE(bus.isBoundedBy(100.0f));
        a.add(b);
        a.scale(0.5f);
        simdCopy(b.data(), a.data(), 4);
        taps.process(bus);
    }
    line.reset();
    taps.reset();
    biquad.reset();
    // The count is taken after the resets, so they too must not allocate.
    EXPECT_EQ(counter.allocations(), 0);
}
