// SPDX-License-Identifier: GPL-3.0-or-later
// The voice's output mix: the one-pass gains and waveshaper give the bytes
// of a gain pass followed by the per-sample shaping, at every block size,
// in both forms (SSE, and AVX2 where the processor has it).
#include "synth/voice_output_mix.h"

#include "synth/oscillator_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace qndl;

namespace {

// Compares the vector kernels of the output mix with a plain reference, byte for byte. Each case
// fills seeded random outputs and runs every form available here on one copy and the reference on
// another, then compares the samples and the loudness flag. The shaping is also checked alone, and
// last the members that choose a form themselves. This bound is the level above which a sample
// counts as loud.
constexpr float kBound = 1e-6f;

struct Outputs {
    std::vector<float> main, second, mix;
};

// The stages written out sample by sample.
bool referenceMix(const VoiceOutputMix& v, Outputs& o) {
    bool loud = false;
    for (size_t i = 0; i < o.main.size(); ++i) {
        o.main[i] *= v.mainGain;
        o.second[i] *= v.secondGain;
        // Written as "not within the bound" because a comparison with NaN is false: a NaN sample
        // therefore counts as loud.
        loud = loud || !(std::fabs(o.main[i]) <= kBound) || !(std::fabs(o.second[i]) <= kBound);
    }
    for (size_t i = 0; i < o.main.size(); ++i) {
        const float m = o.main[i], s = o.second[i];
        // Splits the second output between two paths without losing any of it. With m = 1, s = 1
        // and direct = 0.23, e is 1.23, d is 0.77 and t is 2. The mix shapes t, the sum before e
        // and d are shaped.
        const float e = m + v.direct * s, d = (1.0f - v.direct) * s, t = e + d;
        o.main[i] = e + v.shapeA * e * e;
        o.second[i] = d + v.shapeA * d * d;
        o.mix[i] = t + v.shapeB * t * t;
    }
    return loud;
}

Outputs randomOutputs(unsigned n, float level, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-level, level);
    // The mix starts at 7 rather than 0, so a sample that a kernel fails to write shows up in the
    // comparison.
    Outputs o{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n, 7.0f)};
    for (unsigned i = 0; i < n; ++i) {
        o.main[i] = sample(random);
        o.second[i] = sample(random);
    }
    return o;
}

bool sameBytes(const std::vector<float>& a, const std::vector<float>& b) {
    // Compares bytes because NaN never equals itself, and because == would let -0 pass for +0. The
    // size check comes first to keep memcmp within both buffers.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct MixCase {
    unsigned frames;
    float level;  // of the samples before the gains
    int oddSample;  // index given a value that is not a number, -1 for none
};

class VoiceOutputMixTest : public testing::TestWithParam<MixCase> {};

struct MixForm {
    const char* name;
    bool (*gainAndShape)(const VoiceOutputMix&, float*, float*, float*, unsigned, float) noexcept;
    void (*shape)(const VoiceOutputMix&, float*, float*, float*, unsigned) noexcept;
};

std::vector<MixForm> formsHere() {
    std::vector<MixForm> forms{{"SSE", voice_mix_kernels::gainAndShapeSse, voice_mix_kernels::shapeSse}};
    // Calling the AVX2 kernels on a processor without AVX2 would end the test with an illegal
    // instruction.
    if (bankAvx2Available())
        forms.push_back({"AVX2", voice_mix_kernels::gainAndShapeAvx2, voice_mix_kernels::shapeAvx2});
    return forms;
}

TEST_P(VoiceOutputMixTest, OnePassGivesTheSeparatePassesBytesAndLoudness) {
    const MixCase c = GetParam();
    const VoiceOutputMix v{0.37f, 1.9f, 0.23f, 0.031f, -0.012f};
    for (const MixForm& form : formsHere()) {
        SCOPED_TRACE(form.name);
        Outputs fused = randomOutputs(c.frames, c.level, c.frames);
        if (c.oddSample >= 0)
            fused.second[static_cast<size_t>(c.oddSample)] = std::numeric_limits<float>::quiet_NaN();
        // Copied after the NaN is placed, so both sides start from identical input.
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
        // The reference gets gains of 1, which leave the samples exact, while the kernel gets v
        // with gains 0.37 and 1.9: the shaping alone must ignore them.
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

// At level 2e-7 the larger gain gives at most 3.8e-7, below the bound, so only the NaN can make
// those cases loud. Sizes 12, 20 and 68 leave four samples over after groups of eight, and their
// odd samples 10, 17 and 66 lie in that remainder.
INSTANTIATE_TEST_SUITE_P(Sizes, VoiceOutputMixTest,
                         testing::Values(MixCase{4, 1.0f, -1}, MixCase{12, 2e-7f, 10}, MixCase{16, 0.5f, -1},
                                         MixCase{20, 1.0f, 17}, MixCase{64, 2e-7f, -1}, MixCase{64, 2e-7f, 63},
                                         MixCase{68, 2e-7f, 66}, MixCase{256, 3.0f, -1},
                                         MixCase{1024, 1e-3f, 517}));

}  // namespace
