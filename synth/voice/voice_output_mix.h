// SPDX-License-Identifier: GPL-3.0-or-later
// Last per-sample stage of a note voice (`VoiceOutputMix`): the main and
// second outputs split into their direct and reflected shares, summed into
// the mix, and each of the three bent by a quadratic waveshaper; in its
// fused form the output gains come first, in the same pass, and in its
// ramped form gain ramps before and after them too (the re-strike fade of
// the main output, the damper decay of the second, the final decay of both).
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
//   VoiceOutputRamps ramps; ramps.both = {gain, step, true};
//   float last; loud = mix.rampGainAndShape(m, s, x, n, 1e-6f, ramps, false, last);
#pragma once

namespace qndl {

// A gain that falls by `step` each sample, from `gain` at the block's first;
// off, it is left out (not multiplied by 1).
struct VoiceRamp {
    float gain = 1.0f;
    float step = 1.0f;
    bool on = false;
};

struct VoiceOutputRamps {
    VoiceRamp main;    // on the main output, before its gain
    VoiceRamp second;  // on the second output, before its gain
    VoiceRamp both;    // on both, after their gains
    // Added to the second output after its gain, before the ramp of both:
    // secondAddGain x secondAdd[i] (null: nothing; a recording, n samples).
    const float* secondAdd = nullptr;
    float secondAddGain = 0.0f;
    // Where set, the pass writes there the sums of squares of both outputs
    // before the shaping (double lanes, as vops::sumOfSquares sums a span),
    // the main's plus the second's.
    double* squares = nullptr;
};

// Where a voice's shaped outputs go when its output pass sends them itself:
// direct and reflected take the main output times their gains, bus (and
// body, unless null) the mix times theirs, each added per sample as
// dst + gain x value. Spans of the block's frames, none overlapping another
// or the outputs.
struct VoiceSends {
    float* direct = nullptr;
    float directGain = 0.0f;
    float* reflected = nullptr;
    float reflectedGain = 0.0f;
    float* bus = nullptr;
    float busGain = 0.0f;
    float* body = nullptr;
    float bodyGain = 0.0f;
};

// The spans a voice's sends go to this block: the first board's direct and
// reflected sums, the voice bus and the body's (the voices' gains pick
// which of them each takes, see VoiceSends).
struct VoiceSendBuses {
    float* direct = nullptr;
    float* reflected = nullptr;
    float* bus = nullptr;
    float* body = nullptr;
};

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
    // The ramps, gains and shaping in one pass: the bytes of ramping each
    // output in place (four lanes at a time, each group the one before times
    // step^4), the gains, the addition to the second, the ramp of both, then
    // shape; a silent second is zeros and is not read. Whether any sample before the shaping lies
    // beyond bound or is not a number; lastSecond is the second's last sample
    // before the shaping.
    bool rampGainAndShape(float* main, float* second, float* mix, unsigned n, float bound,
                          const VoiceOutputRamps& ramps, bool silentSecond, float& lastSecond) const noexcept;
    // rampGainAndShape over a silent second (no ramp of it, no addition to
    // it) that adds the shaped main and mix into `sends` instead of writing
    // mix: per destination the bytes of the pass and then the sends' adds.
    bool rampGainShapeAndSend(float* main, float* second, const VoiceSends& sends, unsigned n, float bound,
                              const VoiceOutputRamps& ramps, float& lastSecond) const noexcept;
};

namespace voice_mix_kernels {
// A sending pass: rampGainShapeAndSend's arguments, the mix first.
using SendPass = bool (*)(const VoiceOutputMix&, const VoiceOutputRamps&, float*, float*, const VoiceSends&,
                          unsigned, float, float&) noexcept;
// The pass rampGainShapeAndSend takes for blocks of n samples without ramps
// or sums of squares, with the body send or without: calling it gives that
// call's result, for a caller that keeps it over many blocks (once
// preparePasses has run).
SendPass plainSendPass(unsigned n, bool body) noexcept;
}  // namespace voice_mix_kernels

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
// The ramped pass; the AVX2 form takes n a multiple of 8.
bool rampGainAndShapeSse(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n, float bound,
                         const VoiceOutputRamps& ramps, bool silentSecond, float& lastSecond) noexcept;
bool rampGainAndShapeAvx2(const VoiceOutputMix& v, float* main, float* second, float* mix, unsigned n, float bound,
                          const VoiceOutputRamps& ramps, bool silentSecond, float& lastSecond) noexcept;
// The sending pass, four samples at a time; n a multiple of 4.
bool rampGainShapeAndSendSse(const VoiceOutputMix& v, float* main, float* second, const VoiceSends& sends,
                             unsigned n, float bound, const VoiceOutputRamps& ramps, float& lastSecond) noexcept;
// Asks the processor once for the ramped passes' widest form (message
// thread, before the voices render; until then they take the SSE form).
void preparePasses() noexcept;
// Sample i times gain step^i in place, as the ramped pass takes its ramps.
void applyRamp(float* x, unsigned n, const VoiceRamp& ramp) noexcept;
}  // namespace voice_mix_kernels

}  // namespace qndl
