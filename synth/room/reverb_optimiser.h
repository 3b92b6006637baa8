// SPDX-License-Identifier: GPL-3.0-or-later
// Reverb optimiser (`ReverbOptimizer`): tunes the delays of the reflected
// sound paths of each output so that what the output hears has an even
// spectrum. Each output is modelled as the renderer plays it: the earliest
// path a pure delay, every later path a feedback comb, the sum of the later
// paths through a chain of allpass stages. Path by path, a few relative
// changes of the delay are tried; a change is kept when it lowers the
// spectral roughness of the output's group (two outputs can be judged on
// their summed spectrum). One optimiser belongs to each configuration of
// the microphone path table and remembers its last input and result, so an
// unchanged input costs nothing.
//
// Units: delays in seconds (whole samples at `sampleRate` inside the
// model), frequencies in Hz, candidate offsets in percent.
//
// Threads: model-update
//
// Failure: path delays that do not ascend are a broken invariant
// ("reverb_optimizer" 235). A candidate that is not a finite delay is never
// tried; a spectrum that is not finite never wins.
//
//   ReverbOptimizerInput in = ...;  // one entry per output
//   optimiser.run(in);              // in.outputs[i] reordered, new delays
//   optimiser.run(in);              // same input: the cached result
#pragma once

#include <complex>
#include <vector>

namespace qndl {

struct ReverbOptimizerOutput {
    std::vector<float> pathDelays;   // ascending
    std::vector<float> echoFactors;  // per path
    std::vector<float> gains;        // per path
    float earliestDelay = 0.0f;
    int group = 0;  // 0-based; outputs of one group are judged together
};

struct ReverbOptimizerInput {
    float sampleRate = 0.0f;  // converts delays to whole samples
    std::vector<ReverbOptimizerOutput> outputs;
    std::vector<float> allpassDelays;     // s, per stage
    std::vector<float> allpassGains;      // per stage
    std::vector<float> candidateOffsets;  // percent, tried in order
    float ceiling = 0.0f;                 // starting best roughness of every group
    std::vector<float> frequencies;       // evaluation frequencies
    int configIndex = 0;                  // informative only

    // Every field but configIndex equal; floats compare equal unless one is
    // less or greater than the other (so NaN equals anything).
    bool operator==(const ReverbOptimizerInput& other) const;
    bool operator!=(const ReverbOptimizerInput& other) const { return !(*this == other); }
};

// (sum over k of (L[k] - mean L)^4)^0.25 with L[k] = 10 log10(P[k] + 1e-6):
// 0 for a flat spectrum; deep notches and peaks count most.
float spectralRoughness(const std::vector<float>& powerSpectrum);

class ReverbOptimizer {
public:
    // Optimises when the input differs from the last one, then gives every
    // output its optimised delays, its three lists reordered together by
    // ascending delay. An empty candidate list changes nothing.
    void run(ReverbOptimizerInput& input);

    // Searches run since construction (an unchanged input runs none).
    unsigned searchCount() const { return searches_; }

private:
    using Complex = std::complex<float>;
    struct Result {
        std::vector<float> delays;
        std::vector<Complex> taps;
        std::vector<Complex> direct;
        int modifiedPath = -1;
        float candidate = 0.0f;
        std::vector<float> power;
        int group = 0;
    };

    void optimise();
    void computeResponses();
    void evaluateCandidate(size_t output, std::vector<float>& out, bool commit);
    float groupRoughness(size_t output, const std::vector<float>& spectrum);
    Complex pathTerm(size_t output, size_t path, float delay, size_t frequency) const;

    ReverbOptimizerInput cached_;
    bool hasCache_ = false;
    std::vector<Result> results_;
    std::vector<Complex> allpass_;
    unsigned groups_ = 0;
    unsigned searches_ = 0;
    std::vector<float> scratch_, sum_;
    std::vector<Complex> scratchTaps_;
};

}  // namespace qndl
