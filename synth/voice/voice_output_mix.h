// SPDX-License-Identifier: GPL-3.0-or-later
// Last per-sample stage of a note voice (`VoiceOutputMix`): the main and
// second outputs split into their direct and reflected shares, summed into
// the mix, and each of the three bent by a quadratic waveshaper; in its
// fused form the output gains come first, in the same pass.
//
// Units: linear gains; `direct` is the share 0..1 of the second output that
// joins the main one. n is a multiple of 4; the arrays may not overlap.
// Per sample, the fused form gives the bytes of a gain pass followed by the
// shaping pass (separate multiplies and adds, in the same order), in
// either form.
// Threads: audio (no lock, no allocation); worker (the voice renders ahead)
//
//   VoiceOutputMix mix{mainGain, secondGain, direct, shapeA, shapeB};
//   const bool loud = mix.gainAndShape(m, s, x, n, 1e-6f);  // or, gains applied:
//   mix.shape(m, s, x, n);
#pragma once

namespace qndl {

struct VoiceOutputMix {
    float mainGain = 1.0f;
    float secondGain = 1.0f;
    float direct = 0.0f;
    float shapeA = 0.0f;
    float shapeB = 0.0f;

    // main, second and mix from the main and second outputs as they stand.
    void shape(float* main, float* second, float* mix, unsigned n) const noexcept;
    // main times mainGain and second times secondGain, then shape; whether
    // any scaled sample of either lies beyond `bound` or is not a number.
    bool gainAndShape(float* main, float* second, float* mix, unsigned n, float bound) const noexcept;
    // gainAndShape with a second output of zeros, which it does not read:
    // the same result as gainAndShape on a zeroed second, and the same bytes
    // in all three where they are numbers.
    bool gainAndShapeSilentSecond(float* main, float* second, float* mix, unsigned n, float bound) const noexcept;
};

// The two forms of each, four samples at a time (SSE) and eight (AVX2, only
// where the processor has it: bankAvx2Available()); the members above pick.
namespace voice_mix_kernels {
void shapeSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n) noexcept;
void shapeAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n) noexcept;
bool gainAndShapeSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                     float bound) noexcept;
bool gainAndShapeAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                      float bound) noexcept;
bool gainAndShapeSilentSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                           float bound) noexcept;
bool gainAndShapeSilentAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n,
                            float bound) noexcept;
}  // namespace voice_mix_kernels

}  // namespace qndl
