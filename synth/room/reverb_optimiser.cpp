// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/reverb_optimiser.h"

#include "bas/notices.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qndl {

namespace {

// A search tunes reflected-path delays by modelling each output's power at a fixed list of
// frequencies and trying percentage changes one path at a time. `run` compares the input with the
// cached copy and, when it differs, calls `optimise`, which builds the starting spectra with
// `computeResponses`. It then loops over candidates: `evaluateCandidate` gives a trial spectrum,
// `groupRoughness` scores it with the rest of the group, and a winner is committed before the next
// trial. `pathTerm` reads gains and echoes from the cached input, so that copy must be in place
// before any search step. Results stay in the cached path order; sorting happens only on the
// caller's lists.
inline constexpr const char* kAssertSource = "reverb_optimizer";
constexpr double kTwoPi = 6.283185307179586476925;
constexpr double kMaxSamples = 16777216.0;  // 2^24: any delay a line can hold

bool sameFloat(float a, float b) { return !(a < b) && !(a > b); }

bool sameList(const std::vector<float>& a, const std::vector<float>& b) {
    // The size test comes first because std::equal takes its length from the first list alone.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameFloat);
}

// A whole number of samples held within what a delay line can hold.
double wholeSamples(double samples) {
    // NaN passes through std::clamp unchanged, so it is caught first. Rounding is left to the
    // callers, which choose ceil or round.
    if (std::isnan(samples)) return 0.0;
    return std::clamp(samples, -kMaxSamples, kMaxSamples);
}

// exp(-j 2 pi f D / rate) for a whole number of samples D.
std::complex<float> delayTerm(double frequency, double samples, double rate) {
    // The phase is computed in double because long delays turn through many cycles. At a quarter
    // of the rate, one sample gives -pi/2, so the term is -j.
    const double phase = -kTwoPi * frequency * samples / rate;
    return {static_cast<float>(std::cos(phase)), static_cast<float>(std::sin(phase))};
}

// The ascending order of delays (ties in any order).
std::vector<unsigned> ascendingOrder(const std::vector<float>& delays) {
    // Returns indices, not delays, so one order can be applied to several parallel lists: 0.03,
    // 0.01, 0.02 gives 1, 2, 0.
    std::vector<unsigned> order(delays.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&delays](unsigned a, unsigned b) { return delays[a] < delays[b]; });
    return order;
}

void reorder(std::vector<float>& v, const std::vector<unsigned>& order) {
    // A list whose length differs from the order is left as it is, since indexing it could run
    // past its end.
    if (v.size() != order.size()) return;
    std::vector<float> sorted(v.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = v[order[i]];
    v.swap(sorted);
}

}  // namespace

bool ReverbOptimizerInput::operator==(const ReverbOptimizerInput& o) const {
    if (!sameFloat(sampleRate, o.sampleRate) || !sameFloat(ceiling, o.ceiling) || outputs.size() != o.outputs.size())
        return false;
    if (!sameList(allpassDelays, o.allpassDelays) || !sameList(allpassGains, o.allpassGains) ||
        !sameList(candidateOffsets, o.candidateOffsets) || !sameList(frequencies, o.frequencies))
        return false;
    // Both output lists have the same length here, so one index serves both.
    for (size_t i = 0; i < outputs.size(); ++i) {
        const ReverbOptimizerOutput& a = outputs[i];
        const ReverbOptimizerOutput& b = o.outputs[i];
        if (!sameList(a.pathDelays, b.pathDelays) || !sameList(a.echoFactors, b.echoFactors) ||
            !sameList(a.gains, b.gains) || !sameFloat(a.earliestDelay, b.earliestDelay) || a.group != b.group)
            return false;
    }
    return true;
}

float spectralRoughness(const std::vector<float>& p) {
    if (p.empty()) return 0.0f;
    std::vector<float> levels(p.size());
    float sum = 0.0f;
    for (size_t k = 0; k < p.size(); ++k) {
        // The 1e-6 floor turns zero power into -60 dB instead of minus infinity.
        levels[k] = static_cast<float>(10.0 * std::log10(static_cast<double>(p[k]) + 1e-6));
        sum += levels[k];
    }
    const float mean = sum / static_cast<float>(p.size());
    float total = 0.0f;
    for (float l : levels) {
        // Fourth powers let one notch dominate: levels of 0, 0, 0 and -60 dB have mean -15, so the
        // sum is 3 x 15^4 + 45^4 = 4252500 and the result about 45.4. The total is not divided by
        // the count, so values compare only over equal numbers of frequencies.
        const float d = l - mean;
        total += d * d * d * d;
    }
    return std::pow(total, 0.25f);
}

void ReverbOptimizer::run(ReverbOptimizerInput& input) {
    if (input.candidateOffsets.empty()) return;
    if (!hasCache_ || input != cached_) {
        // The copy is taken before the caller's delays are overwritten below, so the same original
        // input matches again next time.
        cached_ = input;
        hasCache_ = true;
        optimise();
        ++searches_;
    }
    for (size_t i = 0; i < input.outputs.size() && i < results_.size(); ++i) {
        ReverbOptimizerOutput& out = input.outputs[i];
        out.pathDelays = results_[i].delays;
        // Tuned delays can overtake each other: 0.0100 s raised by 2% passes 0.0101 s. The order
        // is taken once, before any list moves, so each echo factor and gain stays with its path.
        const std::vector<unsigned> order = ascendingOrder(out.pathDelays);
        reorder(out.pathDelays, order);
        reorder(out.echoFactors, order);
        reorder(out.gains, order);
    }
}

std::complex<float> ReverbOptimizer::pathTerm(size_t output, size_t path, float delay, size_t f) const {
    const ReverbOptimizerOutput& in = cached_.outputs[output];
    const double rate = cached_.sampleRate;
    // Delays round up to whole samples, so a small change can still move a path by one: at 44100
    // Hz, 441.441 samples become 442.
    const double samples = wholeSamples(std::ceil(rate * static_cast<double>(delay)));
    const Complex z = delayTerm(cached_.frequencies[f], samples, rate);
    const float gain = path < in.gains.size() ? in.gains[path] : 0.0f;
    const float echo = path < in.echoFactors.size() ? in.echoFactors[path] : 0.0f;
    // Closed form of the comb y[n] = x[n - D] + e y[n - D], scaled by the gain. A missing gain
    // silences the path; a missing echo leaves a plain delay.
    return gain * z / (Complex(1.0f) - echo * z);
}

void ReverbOptimizer::computeResponses() {
    const size_t nf = cached_.frequencies.size();
    const double rate = cached_.sampleRate;
    allpass_.assign(nf, Complex(1.0f));
    const size_t stages = std::min(cached_.allpassDelays.size(), cached_.allpassGains.size());
    for (size_t s = 0; s < stages; ++s) {
        const double b = std::max(1.0, wholeSamples(std::round(rate * cached_.allpassDelays[s])));
        const float a = cached_.allpassGains[s];
        for (size_t f = 0; f < nf; ++f) {
            const Complex z = delayTerm(cached_.frequencies[f], b, rate);
            // With a real gain the factor has magnitude 1, so a stage changes only the phase of
            // the reflections, which still matters once the direct path is added.
            allpass_[f] *= (z - a) / (Complex(1.0f) - a * z);
        }
    }
    for (size_t i = 0; i < results_.size(); ++i) {
        Result& r = results_[i];
        const ReverbOptimizerOutput& in = cached_.outputs[i];
        r.taps.assign(nf, Complex(0.0f));
        r.direct.resize(nf);
        r.power.resize(nf);
        // The small subtraction stops rounding error from adding a sample: 441.000004 gives 441,
        // not 442.
        const double a = wholeSamples(std::ceil(rate * in.earliestDelay - 0.00001));
        for (size_t f = 0; f < nf; ++f) {
            // The path sum is kept apart from the allpass and direct terms so that a trial can
            // swap one path without summing the others again.
            for (size_t p = 0; p < r.delays.size(); ++p) r.taps[f] += pathTerm(i, p, r.delays[p], f);
            r.direct[f] = delayTerm(cached_.frequencies[f], a, rate);
            r.power[f] = std::norm(allpass_[f] * r.taps[f] + r.direct[f]);
        }
    }
}

void ReverbOptimizer::evaluateCandidate(size_t output, std::vector<float>& out, bool commit) {
    Result& r = results_[output];
    const size_t nf = cached_.frequencies.size();
    // With no change pending, the output's current spectrum is the answer.
    if (r.modifiedPath < 0 || static_cast<size_t>(r.modifiedPath) >= r.delays.size()) {
        out = r.power;
        return;
    }
    const size_t p = static_cast<size_t>(r.modifiedPath);
    out.resize(nf);
    scratchTaps_.resize(nf);
    for (size_t f = 0; f < nf; ++f) {
        // Takes out the path at its currently kept delay and puts in the candidate, so
        // `r.delays[p]` must not change until the loop is done.
        scratchTaps_[f] = r.taps[f] - pathTerm(output, p, r.delays[p], f) + pathTerm(output, p, r.candidate, f);
        out[f] = std::norm(allpass_[f] * scratchTaps_[f] + r.direct[f]);
    }
    if (commit) {
        // Sum, delay and power are updated together; later trials subtract the term for the stored
        // delay and would drift if these disagreed.
        r.taps = scratchTaps_;
        r.delays[p] = r.candidate;
        r.modifiedPath = -1;
        r.power = out;
    }
}

float ReverbOptimizer::groupRoughness(size_t output, const std::vector<float>& spectrum) {
    // The trial spectrum stands in for this output's stored power, while the other members of the
    // group contribute their last committed power.
    sum_ = spectrum;
    const int group = results_[output].group;
    for (size_t i = 0; i < results_.size(); ++i) {
        if (i == output || results_[i].group != group) continue;
        for (size_t f = 0; f < sum_.size() && f < results_[i].power.size(); ++f) sum_[f] += results_[i].power[f];
    }
    return spectralRoughness(sum_);
}

void ReverbOptimizer::optimise() {
    const size_t outputs = cached_.outputs.size();
    results_.assign(outputs, Result());
    int largestGroup = 0;
    size_t largestPaths = 0;
    for (size_t i = 0; i < outputs; ++i) {
        const ReverbOptimizerOutput& in = cached_.outputs[i];
        QNDL_SPEC_ASSERT(kAssertSource, 235, std::is_sorted(in.pathDelays.begin(), in.pathDelays.end()));
        results_[i].delays = in.pathDelays;
        // Negative groups count as 0, which keeps the index into `best` valid.
        results_[i].group = std::max(in.group, 0);
        largestGroup = std::max(largestGroup, results_[i].group);
        largestPaths = std::max(largestPaths, in.pathDelays.size());
    }
    groups_ = outputs == 0 ? 0u : static_cast<unsigned>(largestGroup) + 1u;
    computeResponses();

    // The bar starts at the ceiling, not at the roughness of the starting layout. Outputs of one
    // group share and lower the same bar.
    std::vector<float> best(groups_, cached_.ceiling);
    // Path j is settled for every output before path j + 1 is tried, so grouped outputs adapt to
    // each other as the search goes on.
    for (size_t j = 0; j < largestPaths; ++j) {
        for (size_t k = 0; k < outputs; ++k) {
            Result& r = results_[k];
            if (r.delays.size() <= j) continue;
            const float original = cached_.outputs[k].pathDelays[j];
            for (float u : cached_.candidateOffsets) {
                // Offsets apply to the input delay, not to the last winner, so they never
                // compound: for 0.010 s, offsets 1 and 2 try 0.0101 and 0.0102 even if the first
                // was kept.
                const float candidate = original * (1.0f + 0.01f * u);
                if (!std::isfinite(candidate)) continue;
                r.modifiedPath = static_cast<int>(j);
                r.candidate = candidate;
                evaluateCandidate(k, scratch_, false);
                const float roughness = groupRoughness(k, scratch_);
                float& groupBest = best[static_cast<size_t>(r.group)];
                // The strict comparison rejects ties, so the earlier candidate stays, and also
                // rejects a NaN roughness.
                if (roughness < groupBest) {
                    groupBest = roughness;
                    evaluateCandidate(k, scratch_, true);
                }
                // Clears a rejected candidate too, so no pending change outlives its trial.
                r.modifiedPath = -1;
            }
        }
    }
}

}  // namespace qndl
