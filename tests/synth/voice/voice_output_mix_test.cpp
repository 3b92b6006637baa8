// SPDX-License-Identifier: GPL-3.0-or-later
// The voice's output mix: the one-pass gains and waveshaper give the bytes
// of a gain pass followed by the per-sample shaping, and the ramped pass
// those of the ramps in place, the gains and the shaping, at every block
// size, in both forms (SSE, and AVX2 where the processor has it); the
// sending pass those of the ramped pass followed by the sends' adds, as
// picked per block or as kept for blocks with nothing ramped.
#include "synth/voice/voice_output_mix.h"

#include "dsp/vector_ops.h"
#include "synth/voice/oscillator_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace qndl;

namespace {

// Loudness bound given to each pass. The 2e-7 cases stay under it even with the largest gain and a
// recording: 1.9 * 2e-7 + 0.45 * 4e-7 = 5.6e-7. Larger levels go over it.
constexpr float kBound = 1e-6f;

// Three buffers of equal length. The passes read and overwrite main and second in place, while mix
// is output only, so a test that needs the input afterwards has to copy it first.
struct Outputs {
    std::vector<float> main, second, mix;
};

// The stages written out sample by sample.
bool referenceMix(const VoiceOutputMix& v, Outputs& o) {
    // The comparisons are negated so that a NaN counts as loud: NaN <= kBound is false, and its
    // negation true. Writing them as fabs(x) > kBound would let a NaN pass for quiet.
    bool loud = false;
    for (size_t i = 0; i < o.main.size(); ++i) {
        o.main[i] *= v.mainGain;
        o.second[i] *= v.secondGain;
        loud = loud || !(std::fabs(o.main[i]) <= kBound) || !(std::fabs(o.second[i]) <= kBound);
    }
    // With m = s = 1, direct 0.23, shapeA 0.031 and shapeB -0.012: e = 1.23, d = 0.77, t = 2, so
    // main is about 1.2769, second about 0.7884 and mix 1.952. The mix is shaped from the unshaped
    // e and d, not from the finished main and second. Keep the order of the operations, since
    // regrouping a float expression can change its last bit and the results are compared as bytes.
    for (size_t i = 0; i < o.main.size(); ++i) {
        const float m = o.main[i], s = o.second[i];
        const float e = m + v.direct * s, d = (1.0f - v.direct) * s, t = e + d;
        o.main[i] = e + v.shapeA * e * e;
        o.second[i] = d + v.shapeA * d * d;
        o.mix[i] = t + v.shapeB * t * t;
    }
    return loud;
}

// The seed fixes the samples, so two calls with the same arguments give equal buffers. Main and
// second take turns drawing from one generator.
Outputs randomOutputs(unsigned n, float level, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-level, level);
    // Mix starts at 7 so that a sample a pass forgets to write shows up against the reference.
    Outputs o{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n, 7.0f)};
    for (unsigned i = 0; i < n; ++i) {
        o.main[i] = sample(random);
        o.second[i] = sample(random);
    }
    return o;
}

// Stricter than comparing floats with ==: negative and positive zero differ here, and a NaN
// matches only a NaN of the same bits.
bool sameBytes(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The same bytes, but that any two values that are not numbers match (the
// sign and payload of a not-a-number follow the operand order the compiler
// picks for an add).
bool sameNumbers(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return false;
    return true;
}

// One size and level for every test of the suite. The number of frames has to be a multiple of
// four, because the written-out ramp works in whole groups of four.
struct MixCase {
    unsigned frames;
    float level;  // of the samples before the gains
    int oddSample;  // index given a value that is not a number, -1 for none
};

class VoiceOutputMixTest : public testing::TestWithParam<MixCase> {};

// The three passes of one instruction set behind plain function pointers, so that one loop can
// hold each form to the same expectations.
struct MixForm {
    const char* name;
    bool (*gainAndShape)(const VoiceOutputMix&, float*, float*, float*, unsigned, float) noexcept;
    void (*shape)(const VoiceOutputMix&, float*, float*, float*, unsigned) noexcept;
    bool (*gainAndShapeSilent)(const VoiceOutputMix&, float*, float*, float*, unsigned, float) noexcept;
};

std::vector<MixForm> formsHere() {
    std::vector<MixForm> forms{{"SSE", voice_mix_kernels::gainAndShapeSse, voice_mix_kernels::shapeSse,
                                voice_mix_kernels::gainAndShapeSilentSse}};
    // AVX2 instructions fault on a processor that lacks them, so that form joins only after the
    // check; elsewhere the tests cover SSE alone.
    if (bankAvx2Available())
        forms.push_back({"AVX2", voice_mix_kernels::gainAndShapeAvx2, voice_mix_kernels::shapeAvx2,
                         voice_mix_kernels::gainAndShapeSilentAvx2});
    return forms;
}

TEST_P(VoiceOutputMixTest, OnePassGivesTheSeparatePassesBytesAndLoudness) {
    const MixCase c = GetParam();
    const VoiceOutputMix v{0.37f, 1.9f, 0.23f, 0.031f, -0.012f};
    for (const MixForm& form : formsHere()) {
        SCOPED_TRACE(form.name);
        Outputs fused = randomOutputs(c.frames, c.level, c.frames);
        // Planted before the reference is copied, so both sides start from the same bits. Through
        // direct it reaches main as well as second and mix at that index.
        if (c.oddSample >= 0)
            fused.second[static_cast<size_t>(c.oddSample)] = std::numeric_limits<float>::quiet_NaN();
        Outputs reference = fused;
        const bool expectedLoud = referenceMix(v, reference);
        const bool loud = form.gainAndShape(v, fused.main.data(), fused.second.data(), fused.mix.data(), c.frames,
                                            kBound);
        EXPECT_EQ(loud, expectedLoud);
        EXPECT_TRUE(sameBytes(fused.main, reference.main));
        EXPECT_TRUE(sameBytes(fused.second, reference.second));
        EXPECT_TRUE(sameBytes(fused.mix, reference.mix));

        // The shaping alone, on outputs whose gains are applied already.
        Outputs shaped = randomOutputs(c.frames, c.level, c.frames + 1);
        // Unit gains leave every sample's bytes as they are, which reduces the reference to its
        // shaping stage. The tested call still gets v with gains 0.37 and 1.9, so a shaping pass
        // that applied them would fail here.
        Outputs expected = shaped;
        (void)referenceMix(VoiceOutputMix{1.0f, 1.0f, v.direct, v.shapeA, v.shapeB}, expected);
        form.shape(v, shaped.main.data(), shaped.second.data(), shaped.mix.data(), c.frames);
        EXPECT_TRUE(sameBytes(shaped.mix, expected.mix));
        EXPECT_TRUE(sameBytes(shaped.main, expected.main));
    }
    // The members pick a form and give its bytes.
    Outputs picked = randomOutputs(c.frames, c.level, c.frames);
    Outputs reference = picked;
    const bool expectedLoud = referenceMix(v, reference);
    EXPECT_EQ(v.gainAndShape(picked.main.data(), picked.second.data(), picked.mix.data(), c.frames, kBound),
              expectedLoud);
    EXPECT_TRUE(sameBytes(picked.mix, reference.mix));
}

// With a silent second the pass leaves it unread and gives the bytes and
// the loudness of the pass over a zeroed one, with an infinite gain too.
TEST_P(VoiceOutputMixTest, ASilentSecondGivesTheBytesOfAZeroedOne) {
    const MixCase c = GetParam();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The infinite gain is the hard case: infinity times zero is NaN, so the zeroed pass turns
    // every output into NaN and reports loud. The silent form has to reach the same result without
    // looking at the second.
    for (const float secondGain : {1.9f, 0.0f, std::numeric_limits<float>::infinity()}) {
        const VoiceOutputMix v{0.37f, secondGain, 0.23f, 0.031f, -0.012f};
        for (const MixForm& form : formsHere()) {
            SCOPED_TRACE(std::string(form.name) + " " + std::to_string(secondGain));
            Outputs zeroed = randomOutputs(c.frames, c.level, c.frames);
            // The NaN goes into main here, since second must be all zeros for the two passes to be
            // comparable.
            if (c.oddSample >= 0) zeroed.main[static_cast<size_t>(c.oddSample)] = nan;
            std::fill(zeroed.second.begin(), zeroed.second.end(), 0.0f);
            Outputs silent = zeroed;
            // If the pass read these, its outputs would turn to NaN where the zeroed run has
            // numbers. The finite gains reveal that; with the infinite one both sides are NaN
            // anyway.
            std::fill(silent.second.begin(), silent.second.end(), nan);  // never read
            const bool expectedLoud = form.gainAndShape(v, zeroed.main.data(), zeroed.second.data(),
                                                        zeroed.mix.data(), c.frames, kBound);
            EXPECT_EQ(form.gainAndShapeSilent(v, silent.main.data(), silent.second.data(), silent.mix.data(),
                                              c.frames, kBound),
                      expectedLoud);
            EXPECT_TRUE(sameNumbers(silent.main, zeroed.main));
            // The silent pass must still write second: the NaNs put there have to be replaced by
            // what the zeroed run leaves.
            EXPECT_TRUE(sameNumbers(silent.second, zeroed.second));
            EXPECT_TRUE(sameNumbers(silent.mix, zeroed.mix));
        }
        Outputs zeroed = randomOutputs(c.frames, c.level, c.frames);
        std::fill(zeroed.second.begin(), zeroed.second.end(), 0.0f);
        Outputs picked = zeroed;
        const bool expectedLoud =
            v.gainAndShape(zeroed.main.data(), zeroed.second.data(), zeroed.mix.data(), c.frames, kBound);
        EXPECT_EQ(v.gainAndShapeSilentSecond(picked.main.data(), picked.second.data(), picked.mix.data(), c.frames,
                                             kBound),
                  expectedLoud);
        EXPECT_TRUE(sameNumbers(picked.mix, zeroed.mix));
    }
}

// A ramp written out: four lanes from gain, gain step, gain step^2 and
// gain step^2 step, each group of four the one before times step^4.
void referenceRamp(std::vector<float>& x, const VoiceRamp& r) {
    if (!r.on) return;
    // Tiny values are floored to zero before the lanes are built. With gain 0.5 and step 5e-6 the
    // step becomes 0, so the lanes are 0.5, 0, 0, 0 and step^4 is 0: only the first sample
    // survives, at half its level.
    const float gain = r.gain < 1e-10f ? 0.0f : r.gain, step = r.step < 1e-5f ? 0.0f : r.step;
    const float s2 = step * step, s4 = s2 * s2;
    float g[4] = {gain, gain * step, gain * s2, gain * s2 * step};
    for (size_t i = 0; i < x.size(); i += 4)
        for (size_t j = 0; j < 4; ++j) {
            // Scale first, then advance, so the first group gets the starting lanes. With gain 0.9
            // and step 0.5 those are 0.9, 0.45, 0.225 and 0.1125, and the fifth sample gets 0.9 *
            // 0.0625 = 0.05625. A running product over single samples would round differently.
            x[i + j] *= g[j];
            g[j] *= s4;
        }
}

struct RampCase {
    const char* name;
    VoiceOutputRamps ramps;
    bool silentSecond;
    bool keyRelease = false;  // a recording added to the second
};

// A step of 1 holds the gain constant over the block. The key-release cases carry no pointer here,
// as the recording's length depends on the block size; the test fills it in.
const RampCase kRampCases[] = {
    {"none", {}, false},
    {"restrike fade", {{0.9f, 0.9995f, true}, {}, {}}, false},
    {"held fade", {{0.25f, 1.0f, true}, {}, {}}, false},
    {"damper", {{}, {1.0f, 0.998f, true}, {}}, false},
    {"final decay", {{}, {}, {0.7f, 0.9999f, true}}, false},
    {"final decay, silent", {{}, {}, {0.7f, 0.9999f, true}}, true},
    {"all three", {{0.8f, 0.9993f, true}, {0.6f, 0.997f, true}, {0.5f, 0.9998f, true}}, false},
    {"all, silent", {{0.8f, 0.9993f, true}, {0.6f, 0.997f, true}, {0.5f, 0.9998f, true}}, true},
    {"floored gain and step", {{5e-11f, 0.5f, true}, {0.5f, 5e-6f, true}, {1e-11f, 1.0f, true}}, false},
    {"key release", {}, false, true},
    {"key release, silent", {}, true, true},
    {"key release, all, silent", {{0.8f, 0.9993f, true}, {0.6f, 0.997f, true}, {0.5f, 0.9998f, true}}, true, true},
};

TEST_P(VoiceOutputMixTest, TheRampedPassGivesTheRampsGainsAndShapingBytes) {
    const MixCase c = GetParam();
    const VoiceOutputMix v{0.37f, 1.9f, 0.23f, 0.031f, -0.012f};
    using Ramped = bool (*)(const VoiceOutputMix&, float*, float*, float*, unsigned, float, const VoiceOutputRamps&,
                            bool, float&) noexcept;
    std::vector<std::pair<const char*, Ramped>> forms{{"SSE", voice_mix_kernels::rampGainAndShapeSse}};
    // The AVX2 ramped pass is run only on multiples of eight frames, so the sizes 4, 12, 20 and 68
    // exercise SSE alone.
    if (bankAvx2Available() && c.frames % 8 == 0) forms.emplace_back("AVX2", voice_mix_kernels::rampGainAndShapeAvx2);
    const std::vector<float> recording = randomOutputs(c.frames, 2.0f * c.level, c.frames + 3).main;
    // Taken by value, so the pointer to this test's local recording never gets into the shared
    // table.
    for (RampCase r : kRampCases) {
        if (r.keyRelease) {
            r.ramps.secondAdd = recording.data();
            r.ramps.secondAddGain = 0.45f;
        }
        Outputs start = randomOutputs(c.frames, c.level, c.frames + 2);
        if (c.oddSample >= 0) start.main[static_cast<size_t>(c.oddSample)] = std::numeric_limits<float>::quiet_NaN();
        Outputs reference = start;
        // Silent describes the second before any recording is added: with a key release it ends up
        // holding the scaled recording alone.
        if (r.silentSecond) std::fill(reference.second.begin(), reference.second.end(), 0.0f);
        referenceRamp(reference.main, r.ramps.main);
        if (!r.silentSecond) referenceRamp(reference.second, r.ramps.second);
        VoiceOutputMix gains = v;
        // The recording joins after the second's own ramp and gain but before the common ramp. It
        // therefore escapes the second's ramp and gain, yet fades with the ramp applied to both.
        for (size_t i = 0; i < reference.main.size(); ++i) {
            reference.main[i] *= v.mainGain;
            reference.second[i] *= v.secondGain;
            if (r.keyRelease) reference.second[i] += r.ramps.secondAddGain * recording[i];
        }
        // The gains are already in, so referenceMix must not apply them again. Its loudness test
        // then sees the samples after all ramps and the recording.
        gains.mainGain = gains.secondGain = 1.0f;
        referenceRamp(reference.main, r.ramps.both);
        referenceRamp(reference.second, r.ramps.both);
        // The last sample and the sums of squares are taken after gains and ramps but before
        // shaping, so both must be read before referenceMix overwrites the buffers.
        const float expectedLast = reference.second.back();
        const double expectedSquares = vops::sumOfSquares(reference.main.data(), c.frames) +
                                       vops::sumOfSquares(reference.second.data(), c.frames);
        const bool expectedLoud = referenceMix(gains, reference);
        for (const auto& [name, ramped] : forms) {
            SCOPED_TRACE(std::string(r.name) + " " + name);
            Outputs fused = start;
            if (r.silentSecond) std::fill(fused.second.begin(), fused.second.end(), 5.0f);  // never read
            float last = -1.0f;
            // Each case once with the sums of squares (the rms's) as well.
            VoiceOutputRamps ramps = r.ramps;
            double squares = -1.0;
            // Left out where a NaN is planted: the sum would be NaN, which equals nothing, not
            // even itself. The -1 start cannot be a sum of squares, so an unwritten result is
            // noticed.
            if (c.oddSample < 0) ramps.squares = &squares;
            EXPECT_EQ(ramped(v, fused.main.data(), fused.second.data(), fused.mix.data(), c.frames, kBound, ramps,
                             r.silentSecond, last),
                      expectedLoud);
            EXPECT_EQ(std::memcmp(&last, &expectedLast, sizeof(float)), 0);
            // Exact equality of doubles: the pass has to add up its squares with the same rounding
            // as vops::sumOfSquares.
            if (ramps.squares != nullptr) EXPECT_EQ(squares, expectedSquares);
            EXPECT_TRUE(sameNumbers(fused.main, reference.main));
            EXPECT_TRUE(sameNumbers(fused.second, reference.second));
            EXPECT_TRUE(sameNumbers(fused.mix, reference.mix));
        }
        // The in-place ramp alone.
        std::vector<float> alone = start.main, expected = start.main;
        // Where the case has no common ramp, a stand-by of 0.9 and 0.99 is used, so the in-place
        // ramp does real work in every case.
        voice_mix_kernels::applyRamp(alone.data(), c.frames, r.ramps.both.on ? r.ramps.both : VoiceRamp{0.9f, 0.99f, true});
        referenceRamp(expected, r.ramps.both.on ? r.ramps.both : VoiceRamp{0.9f, 0.99f, true});
        EXPECT_TRUE(sameNumbers(alone, expected));
    }
}

TEST_P(VoiceOutputMixTest, TheSendingPassGivesTheRampedPassThenTheSendsBytes) {
    // Over a silent second, for each ramp with and without the sums of
    // squares and the body send: main and second as the ramped pass leaves
    // them, and the four destinations as addScaledPairs of its main and mix
    // leaves them (some start as negative zeros, whose sign the adds keep
    // or lose alike).
    const MixCase c = GetParam();
    const VoiceOutputMix v{0.37f, 1.9f, 0.23f, 0.031f, -0.012f};
    voice_mix_kernels::preparePasses();
    using Sending = bool (*)(const VoiceOutputMix&, float*, float*, const VoiceSends&, unsigned, float,
                             const VoiceOutputRamps&, float&);
    const std::pair<const char*, Sending> forms[] = {
        {"SSE", [](const VoiceOutputMix& m, float* a, float* b, const VoiceSends& o, unsigned n, float bound,
                   const VoiceOutputRamps& r, float& last) {
             return voice_mix_kernels::rampGainShapeAndSendSse(m, a, b, o, n, bound, r, last);
         }},
        {"picked", [](const VoiceOutputMix& m, float* a, float* b, const VoiceSends& o, unsigned n, float bound,
                      const VoiceOutputRamps& r, float& last) {
             return m.rampGainShapeAndSend(a, b, o, n, bound, r, last);
         }},
        // Only where nothing is ramped and no squares are summed (below).
        {"kept", [](const VoiceOutputMix& m, float* a, float* b, const VoiceSends& o, unsigned n, float bound,
                    const VoiceOutputRamps& r, float& last) {
             return voice_mix_kernels::plainSendPass(n, o.body != nullptr)(m, r, a, b, o, n, bound, last);
         }}};
    Outputs buses = randomOutputs(c.frames, 0.5f, c.frames + 5);
    std::vector<float> body = randomOutputs(c.frames, 0.5f, c.frames + 6).main;
    for (size_t i = 0; i < c.frames; i += 3) buses.main[i] = buses.mix[i] = body[i] = -0.0f;
    for (RampCase r : kRampCases) {
        if (r.keyRelease) continue;
        r.ramps.second = {};
        for (const bool withBody : {false, true})
            for (const bool withSquares : {false, c.oddSample < 0}) {
                SCOPED_TRACE(std::string(r.name) + (withBody ? " body" : "") + (withSquares ? " squares" : ""));
                VoiceOutputRamps ramps = r.ramps;
                double squares = -1.0, expectedSquares = -2.0;
                Outputs start = randomOutputs(c.frames, c.level, c.frames + 2);
                if (c.oddSample >= 0)
                    start.main[static_cast<size_t>(c.oddSample)] = std::numeric_limits<float>::quiet_NaN();
                Outputs separate = start, dests = buses;
                std::vector<float> separateBody = body;
                if (withSquares) ramps.squares = &expectedSquares;
                float expectedLast = -1.0f;
                const bool expectedLoud = voice_mix_kernels::rampGainAndShapeSse(
                    v, separate.main.data(), separate.second.data(), separate.mix.data(), c.frames, kBound, ramps,
                    true, expectedLast);
                vops::addScaledPairs(dests.main.data(), 0.61f, dests.second.data(), -0.43f, separate.main.data(),
                                     dests.mix.data(), 1.7f, withBody ? separateBody.data() : nullptr, 0.29f,
                                     separate.mix.data(), c.frames);
                if (withSquares) ramps.squares = &squares;
                const bool plain = !ramps.main.on && !ramps.both.on && ramps.squares == nullptr;
                for (const auto& [name, sending] : forms) {
                    if (std::strcmp(name, "kept") == 0 && !plain) continue;
                    SCOPED_TRACE(name);
                    Outputs fused = start, sent = buses;
                    std::vector<float> sentBody = body;
                    std::fill(fused.second.begin(), fused.second.end(), 5.0f);  // never read
                    const VoiceSends sends{sent.main.data(), 0.61f, sent.second.data(), -0.43f,
                                           sent.mix.data(), 1.7f, withBody ? sentBody.data() : nullptr, 0.29f};
                    float last = -1.0f;
                    EXPECT_EQ(sending(v, fused.main.data(), fused.second.data(), sends, c.frames, kBound, ramps, last),
                              expectedLoud);
                    EXPECT_EQ(std::memcmp(&last, &expectedLast, sizeof(float)), 0);
                    if (withSquares) {
                        EXPECT_EQ(squares, expectedSquares);
                    }
                    EXPECT_TRUE(sameNumbers(fused.main, separate.main));
                    EXPECT_TRUE(sameNumbers(fused.second, separate.second));
                    EXPECT_TRUE(sameBytes(fused.mix, start.mix));  // not written
                    EXPECT_TRUE(sameNumbers(sent.main, dests.main));
                    EXPECT_TRUE(sameNumbers(sent.second, dests.second));
                    EXPECT_TRUE(sameNumbers(sent.mix, dests.mix));
                    EXPECT_TRUE(sameNumbers(sentBody, separateBody));
                }
            }
    }
}

// In the quiet 2e-7 cases with a NaN, finite gains leave that one sample to decide the loudness.
// It sits in the last group of four: index 10 of 12, 63 of 64, and 66 of 68, which lies past the
// last full group of eight. The same level without a NaN at 64 frames covers the quiet answer.
INSTANTIATE_TEST_SUITE_P(Sizes, VoiceOutputMixTest,
                         testing::Values(MixCase{4, 1.0f, -1}, MixCase{12, 2e-7f, 10}, MixCase{16, 0.5f, -1},
                                         MixCase{20, 1.0f, 17}, MixCase{64, 2e-7f, -1}, MixCase{64, 2e-7f, 63},
                                         MixCase{68, 2e-7f, 66}, MixCase{256, 3.0f, -1},
                                         MixCase{1024, 1e-3f, 517}));

}  // namespace
