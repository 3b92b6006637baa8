// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/partial_governor.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "bas/timing.h"
#include "dsp/sample_chunk.h"
#include "dsp/vector_ops.h"
#include "model/piano_model.h"
#include "synth/voice/partial_table.h"
#include "synth/vector_math.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <xmmintrin.h>

namespace qndl {
namespace {

inline constexpr const char* kAssertSource = "synth_generator_governor";
inline constexpr const char* kBankAssertSource = "syge";

inline constexpr float kDbToNepers = 0.1151292546497023f;
inline constexpr float kMaxCentsPerSecond = 13781.0f;
inline constexpr float kNearNyquistAngle = 2.8274333f;  // 0.9 pi
inline constexpr float kNearNyquistDecay = 1036.1633f;
inline constexpr float kPruneEnergy = 1e-12f;

std::atomic<bool> gBadPartialWarned{false};

// floor(log2 |a|) from the float's exponent field (-127 for 0).
int binaryExponent(float a) {
    std::uint32_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    return static_cast<int>((bits >> 23) & 0xffu) - 127;
}

// e^x in double precision; a Taylor polynomial for the small exponents of
// a partial's r (good to 1e-13 below 0.06).
inline double expSmall(double x) {
    if (std::fabs(x) > 0.06) return std::exp(x);
    return 1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0 + x * (1.0 / 24.0 + x * (1.0 / 120.0 + x / 720.0)))));
}

}  // namespace

SynthGeneratorGovernor::SynthGeneratorGovernor() = default;

void SynthGeneratorGovernor::setCapacity(int n) {
    if (!bank_) createBank(bank_, 3);
    bank_->setCapacity(n);
    const unsigned u = static_cast<unsigned>(n);
    // Every row views one block of zeroed pages: a note touches only the
    // part its partials use, a voice that never sounds nothing.
    SimdVector* const rows[] = {&energy_, &blockDecay_, &frequency_, &decayRate_, &twoCos_,
                                &releaseShape_, &angle_, &totalDecay_, &startAmplitude_, &startPhase_,
                                &work_, &releaseFree_, &releaseShaped_, &source_, &foldMap_};
    const unsigned row = groupsFor(u) * 4u, pairs = groupsFor(2u * u + 16u) * 4u;
    const unsigned rowCount = static_cast<unsigned>(std::size(rows));
    ZeroedPages fresh((rowCount * row + 3 * pairs) * sizeof(float));
    for (unsigned i = 0; i < rowCount; ++i) {
        *rows[i] = SimdVector(fresh.floats() + i * row, u);
        rows[i]->resize(0);
    }
    pairs_ = SimdVector(fresh.floats() + rowCount * row, 2u * u + 16u);
    releasePairs_ = SimdVector(fresh.floats() + rowCount * row + pairs, 2u * u + 16u);
    releasePairsLow_ = SimdVector(fresh.floats() + rowCount * row + 2 * pairs, 2u * u + 16u);
    rowPages_ = std::move(fresh);
}

void SynthGeneratorGovernor::populateMemory(PopulateMode mode) noexcept {
    populatePages(this, sizeof(*this), mode);
    rowPages_.populate(mode);
    if (bank_) bank_->populateMemory(mode);
}

void SynthGeneratorGovernor::setup(const NoteModel& model, float velocityGain, float fadePeriods,
                                   PartialTable& table) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 34,
                     targetCents_.load() != kUnset && damperLevel_.load() != kUnset && damperPosition_ != kUnset);
    QNDL_ASSERT(model.sharedParams != nullptr);
    const SharedNoteParams& shared = *model.sharedParams;
    const float rate = model.engineRate.value();
    lastBlockFrames_ = 0;
    appliedPosition_ = damperPosition_;
    currentCents_ = targetCents_.load(std::memory_order_relaxed);
    appliedLevel_ = damperLevel_.load(std::memory_order_relaxed);
    keyHeld_.store(true, std::memory_order_relaxed);
    load(rate, fadePeriods, table, shared.engineBlockLength);

    damperTime_ = model.dampingDuration;
    const float slowest = table.slowestDecay();
    damped_.store(false, std::memory_order_relaxed);
    releaseShapeValid_ = false;
    releaseDb_ = std::max(0.0f, 90.0f - 8.685889f * slowest * damperTime_);
    releaseScale_ = model.releaseDampingScale;
    releaseCutoff_ = model.releaseDampingCutoff;
    fundamental_ = model.frequency.value();
    releaseShape_.resize(static_cast<unsigned>(partialCount()));
    sampleTime2_ = 1.0f / rate;
    glideDone_ = false;
    glideAmount_ = model.pitchGlideAmount;
    glideTime_ = model.pitchGlideTime;
    releaseRatio_ = model.releasePitchRatio;
    altMode_ = shared.isModelTypeThree;
    releaseTime_ = 0.0f;
    releaseProgress_.store(0.0f, std::memory_order_relaxed);
    velocityGain_ = velocityGain;
    QNDL_SPEC_ASSERT(kAssertSource, 66, shared.releaseTimePolynomial.size() == 4);
    for (int i = 0; i < 4; ++i) releasePoly_[i] = shared.releaseTimePolynomial[i];
}

void SynthGeneratorGovernor::load(float rate, float fadePeriods, PartialTable& table, int blockLength) noexcept {
    requireMultipleOf(table.frequency.size(), static_cast<size_t>(std::max(1, table.strings)));
    requireMultipleOf(table.decay.size(), static_cast<size_t>(std::max(1, table.strings)));
    samplesRendered_ = 0;
    sampleTime_ = 1.0f / rate;
    blockLength_ = blockLength;
    releaseRowsValid_ = false;

    // Keep what can be heard: below 0.485 R and taking more than 64 samples
    // to fall from its amplitude to about 2^-19.
    const unsigned entries = table.frequency.size();
    // Each kept partial remembers the entry it came from (in the table's
    // spare row while the rows close up).
    const bool sourced = table.spare.capacityGroups() * 4u >= entries;
    unsigned kept = 0;
    bool bad = false;
    for (unsigned k = 0; k < entries; ++k) {
        const float f = table.frequency[k], d = table.decay[k], a = table.amplitude[k], ph = table.phase[k];
        if (!std::isfinite(f) || !std::isfinite(d) || !std::isfinite(a) || !std::isfinite(ph) || d < 0.0f ||
            (d == 0.0f && a != 0.0f)) {
            bad = true;
            continue;
        }
        bool keep = f <= 0.485f * rate;
        if (keep && d > 0.0f) {
            if (d >= 1e-15f)
                keep = (rate * 0.69314718f / d) * static_cast<float>(binaryExponent(a) + 19) > 64.0f;
        }
        if (!keep) continue;
        table.frequency[kept] = f;
        table.decay[kept] = d;
        table.amplitude[kept] = a;
        table.phase[kept] = ph;
        if (sourced) table.spare[kept] = static_cast<float>(k);
        ++kept;
    }
    if (bad && !gBadPartialWarned.exchange(true))
        warningNotice("A note has partials that cannot sound (not finite, or not decaying); they are left out.");
    for (SimdVector* v : {&table.frequency, &table.decay, &table.amplitude, &table.phase}) v->resize(kept);

    const int n = std::min(static_cast<int>(kept), bank_->capacity);
    if (n == 0) {
        bank_->count = 0;
        bank_->rampRemaining = 0;
        for (SimdVector* v : {&energy_, &blockDecay_, &frequency_, &decayRate_, &twoCos_, &releaseShape_, &source_})
            v->resize(0);
        fresh_ = false;
        return;
    }
    const unsigned un = static_cast<unsigned>(n);
    frequency_.resize(un);
    decayRate_.resize(un);
    energy_.resize(un);
    blockDecay_.resize(un);
    twoCos_.resize(un);
    source_.resize(un);
    for (unsigned i = 0; i < un; ++i) {
        source_[i] = sourced ? table.spare[i] : static_cast<float>(i);
        frequency_[i] = table.frequency[i];
        decayRate_[i] = table.decay[i];
        energy_[i] = table.amplitude[i];
        blockDecay_[i] = table.phase[i];
    }
    fresh_ = true;
    pitchRatio_ = 1.0f;
    releaseShape_.resize(0);
    releaseAmount_ = releaseDamping_ = 0.0f;
    bank_->count = n;
    lastRatio_ = kUnset;
    bank_->prepare();

    // Fade-in over fadePeriods periods of the first partial's mean frequency.
    const int s = std::max(1, std::min(table.strings, n));
    double mean = 0.0;
    for (int i = 0; i < s; ++i) mean += table.frequency[static_cast<unsigned>(i)];
    mean /= s;
    int length = mean > 0.0 ? static_cast<int>(rate * fadePeriods / mean) : 1;
    if (length < 2) length = 1;
    bank_->startFadeIn(length);
}

inline bool SynthGeneratorGovernor::steadyBlock() noexcept {
    // update()'s answer for such a block: no change of damper, release or
    // pitch, and no glide (its own or the release's) to take.
    const bool steady = steadyBlocks_ && !damped_.load(std::memory_order_relaxed) && releaseAmount_ == 0.0f &&
                        appliedLevel_ == damperLevel_.load(std::memory_order_relaxed) &&
                        appliedPosition_ == damperPosition_ && lastBlockFrames_ != 0 &&
                        currentCents_ == targetCents_.load(std::memory_order_relaxed) &&
                        currentCents_ == bendCents_ && (glideDone_ || (!altMode_ && glideAmount_ == 0.0f));
    if (steady) pitchRatio_ = bendRatio_;
    return steady;
}

bool SynthGeneratorGovernor::update() noexcept {
    const int n = partialCount();
    if (n == 0) return false;
    QNDL_SPEC_ASSERT(kAssertSource, 80, releaseShape_.size() == static_cast<unsigned>(n));
    bool result = false;
    const bool damped = damped_.load(std::memory_order_relaxed);
    const float level = damperLevel_.load(std::memory_order_relaxed);
    if (damped != (releaseAmount_ != 0.0f) || appliedLevel_ != level || appliedPosition_ != damperPosition_) {
        releaseRowsValid_ = false;
        if (damped) {
            if (!releaseShapeValid_ || appliedPosition_ != damperPosition_) {
                const float k = 2.0f * static_cast<float>(M_PI) * (damperPosition_ / fundamental_);
                for (int i = 0; i < n; ++i)
                    releaseShape_[i] = -std::cos(k * frequency_[i]) * std::exp(-frequency_[i] / releaseCutoff_);
                releaseShapeValid_ = true;
            }
            releaseAmount_ = (1.0f - level) * releaseScale_;
            const float q = level * level * level * level;
            releaseTime_ =
                (((q * releasePoly_[3] + releasePoly_[2]) * q + releasePoly_[1]) * q + releasePoly_[0]) * q + damperTime_;
            releaseDamping_ = releaseTime_ > 0.0f ? releaseDb_ * kDbToNepers / releaseTime_ : 0.0f;
        } else {
            releaseAmount_ = releaseDamping_ = releaseTime_ = 0.0f;
            releaseShape_.clear();
        }
        appliedLevel_ = level;
        appliedPosition_ = damperPosition_;
        result = true;
    } else {
        result = lastBlockFrames_ == 0 || releaseAmount_ != 0.0f;
    }

    const float target = targetCents_.load(std::memory_order_relaxed);
    if (currentCents_ != target) {
        if (lastBlockFrames_ == 0) {
            currentCents_ = target;
        } else {
            const float step = kMaxCentsPerSecond * static_cast<float>(lastBlockFrames_) * sampleTime2_;
            currentCents_ += std::clamp(target - currentCents_, -step, step);
        }
        result = true;
    }
    // The bend's ratio is worked out again only when the bend moved.
    if (!(currentCents_ == bendCents_)) {
        bendCents_ = currentCents_;
        bendRatio_ = std::exp2(currentCents_ / 1200.0f);
    }
    pitchRatio_ = bendRatio_;
    const float t = static_cast<float>(samplesRendered_) * sampleTime2_;

    if (altMode_) {
        if (!glideDone_) {
            const float g = glideAmount_ / (t * glideTime_ + 1.0f);
            if (!damped && std::fabs(g) >= 1e-6f) {
                pitchRatio_ *= 1.0f + g;
                if (1.0f + g != 1.0f) result = true;
            } else {
                glideDone_ = true;
            }
        }
        if (glideDone_ && damped && !keyHeld_.load(std::memory_order_relaxed) && releaseRatio_ != 1.0f) {
            pitchRatio_ *= releaseRatio_;
            result = true;
        }
    } else if (glideAmount_ != 0.0f && !glideDone_) {
        const float e = velocityGain_ * std::exp(-decayRate_[0] * t);
        const float m = e * e * glideAmount_;
        if (std::fabs(m) > 1e-6f) {
            const float s = std::sin(2.0f * static_cast<float>(M_PI) * frequency_[0] * t);
            const float factor = 1.0f + m * s * s;
            pitchRatio_ *= factor;
            if (factor != 1.0f) result = true;
        } else {
            glideDone_ = true;
        }
    }
    return result;
}

// Exponentials per group of four: a 4th-order Taylor polynomial when every
// exponent of the group is small, the vector exponential otherwise. Whole
// groups take the polynomial four lanes at once, in the scalar form's order
// of operations (the same bits).
void SynthGeneratorGovernor::exponentials(float* out, const float* in, unsigned n) noexcept {
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 limit = _mm_set1_ps(0.06f);
    const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 sixth = _mm_set1_ps(1.0f / 6.0f), twentyFourth = _mm_set1_ps(1.0f / 24.0f);
    for (unsigned g = 0; g < n; g += 4) {
        const unsigned m = std::min(4u, n - g);
        if (m == 4) {
            const __m128 x = _mm_loadu_ps(in + g);
            if (_mm_movemask_ps(_mm_cmple_ps(_mm_and_ps(x, absMask), limit)) == 0xF) {
                __m128 t = _mm_add_ps(sixth, _mm_mul_ps(x, twentyFourth));
                t = _mm_add_ps(half, _mm_mul_ps(x, t));
                t = _mm_add_ps(one, _mm_mul_ps(x, t));
                _mm_storeu_ps(out + g, _mm_add_ps(one, _mm_mul_ps(x, t)));
            } else {
                vmath::expf(out + g, in + g, m);
            }
            continue;
        }
        bool small = true;
        for (unsigned i = 0; i < m; ++i) small = small && std::fabs(in[g + i]) <= 0.06f;
        if (small) {
            for (unsigned i = 0; i < m; ++i) {
                const float x = in[g + i];
                out[g + i] = 1.0f + x * (1.0f + x * (0.5f + x * (1.0f / 6.0f + x * (1.0f / 24.0f))));
            }
        } else {
            vmath::expf(out + g, in + g, m);
        }
    }
}

// The bank's pair of each slot from its r (in work_) and 2 cos w.
void SynthGeneratorGovernor::writePairs(float* pairs, unsigned n) const noexcept {
    const bool horner = bank_->hornerForm;
    for (unsigned i = 0; i < n; ++i) {
        const float r = work_[i], c = twoCos_[i];
        pairs[2 * i] = horner ? -r / c : -r * r;
        pairs[2 * i + 1] = c * r;
    }
}

// A damped block whose release rows hold (the same partials, pitch and
// release values): only the energy correction moved.
void SynthGeneratorGovernor::scaleReleaseRows() noexcept {
    const unsigned un = static_cast<unsigned>(partialCount());
    const float* energy = energy_.data();
    const float* unshaped = releaseFree_.data();
    const float* shaped = releaseShaped_.data();
    // The two energy sums in double precision, four partials at a time.
    __m128d s1 = _mm_setzero_pd(), s1h = _mm_setzero_pd(), s2 = _mm_setzero_pd(), s2h = _mm_setzero_pd();
    unsigned i4 = 0;
    for (; i4 + 4 <= un; i4 += 4) {
        const __m128 e = _mm_loadu_ps(energy + i4), f = _mm_loadu_ps(unshaped + i4), sh = _mm_loadu_ps(shaped + i4);
        const __m128d el = _mm_cvtps_pd(e), eh = _mm_cvtps_pd(_mm_movehl_ps(e, e));
        s1 = _mm_add_pd(s1, _mm_mul_pd(el, _mm_cvtps_pd(f)));
        s1h = _mm_add_pd(s1h, _mm_mul_pd(eh, _mm_cvtps_pd(_mm_movehl_ps(f, f))));
        s2 = _mm_add_pd(s2, _mm_mul_pd(el, _mm_cvtps_pd(sh)));
        s2h = _mm_add_pd(s2h, _mm_mul_pd(eh, _mm_cvtps_pd(_mm_movehl_ps(sh, sh))));
    }
    double lanes1[2], lanes2[2];
    _mm_storeu_pd(lanes1, _mm_add_pd(s1, s1h));
    _mm_storeu_pd(lanes2, _mm_add_pd(s2, s2h));
    double sum1 = lanes1[0] + lanes1[1], sum2 = lanes2[0] + lanes2[1];
    for (; i4 < un; ++i4) {
        sum1 += static_cast<double>(energy[i4]) * unshaped[i4];
        sum2 += static_cast<double>(energy[i4]) * shaped[i4];
    }
    // Every partial's decay moves by the same correction c, so its
    // block decay is the shaped one times e^(2 T c) = sum1 / sum2 and
    // its r the shaped one times e^(c / rate): two products a partial
    // where the plain form takes two exponentials. The factors are
    // 1 + e with e small, applied as x + x e: a rounded factor would
    // bias every partial's decay alike, block after block.
    const bool valid = sum1 > 0.0 && sum2 > 0.0;
    const double perSample = valid ? std::log(sum1 / sum2) / (2.0 * static_cast<double>(blockLength_)) : 0.0;
    const float blockStep = valid ? static_cast<float>((sum1 - sum2) / sum2) : 0.0f;
    const float step = static_cast<float>(std::expm1(perSample));
    const float first = bank_->hornerForm ? step : static_cast<float>(std::expm1(2.0 * perSample));
    for (unsigned i = 0; i < un; ++i) blockDecay_[i] = shaped[i] + shaped[i] * blockStep;
    // Pairs side by side, two a quad (the rows hold 2 n + 16 floats).
    float* pairs = pairs_.data();
    const float* high = releasePairs_.data();
    const float* low = releasePairsLow_.data();
    const __m128 factor = _mm_setr_ps(first, step, first, step);
    for (unsigned j = 0; j < 2 * un; j += 4) {
        const __m128 h = _mm_loadu_ps(high + j);
        _mm_storeu_ps(pairs + j, _mm_add_ps(h, _mm_add_ps(_mm_mul_ps(h, factor), _mm_loadu_ps(low + j))));
    }
    for (unsigned i = 2 * un; i < (2 * un + 7) / 8 * 8; ++i) pairs[i] = 0.0f;
    bank_->setCoefficientPairs(pairs);
}

void SynthGeneratorGovernor::computeCoefficients() noexcept {
    const int n = partialCount();
    if (n == 0) return;
    if (scaledRelease_ && releaseAmount_ != 0.0f && releaseRowsValid_ && !fresh_ && pitchRatio_ == lastRatio_) {
        scaleReleaseRows();
        return;
    }
    const unsigned un = static_cast<unsigned>(n);
    const float T = static_cast<float>(blockLength_) * sampleTime_;
    const float k = 2.0f * static_cast<float>(M_PI) * pitchRatio_ * sampleTime_;
    angle_.resize(un);
    for (unsigned i = 0; i < un; ++i) angle_[i] = k * frequency_[i];
    if (fresh_ || pitchRatio_ != lastRatio_) {
        lastRatio_ = pitchRatio_;
        releaseRowsValid_ = false;  // near Nyquist the decay rates change
        vmath::cosf(twoCos_.data(), angle_.data(), un);
        for (unsigned i = 0; i < un; ++i) {
            float c = 2.0f * twoCos_[i];
            if (std::fabs(c) <= 1e-9f) c = 1e-9f;
            twoCos_[i] = c;
            if (angle_[i] >= kNearNyquistAngle) decayRate_[i] = kNearNyquistDecay;
        }
    }
    totalDecay_.resize(un);
    for (unsigned i = 0; i < un; ++i) totalDecay_[i] = decayRate_[i] + releaseDamping_;
    if (fresh_) {
        startAmplitude_.resize(un);
        startPhase_.resize(un);
        for (unsigned i = 0; i < un; ++i) {
            startAmplitude_[i] = energy_[i];
            startPhase_[i] = blockDecay_[i];
            energy_[i] = energy_[i] * energy_[i];
        }
    }
    work_.resize(un);
    if (releaseAmount_ != 0.0f) {
        QNDL_SPEC_ASSERT(kBankAssertSource, 365, releaseShape_.size() == un);
        // The damper redistributes damping across the partials by its
        // shape while the total energy falls as it would without it.
        // The two rows of block decays without and with the damper's shape
        // stay as they are while the release's values and the partials do.
        if (!releaseRowsValid_) {
            releaseFree_.resize(un);
            releaseShaped_.resize(un);
            for (unsigned i = 0; i < un; ++i) releaseFree_[i] = -2.0f * T * totalDecay_[i];
            exponentials(releaseFree_.data(), releaseFree_.data(), un);
            for (unsigned i = 0; i < un; ++i)
                releaseShaped_[i] = -2.0f * T * (totalDecay_[i] + releaseAmount_ * releaseShape_[i]);
            exponentials(releaseShaped_.data(), releaseShaped_.data(), un);
            // The coefficient pairs with the damper's shape and no energy
            // correction, each as a sum of two floats (a pair rounded once
            // here would carry its rounding through the whole release):
            // each block scales them by the correction's factor.
            const bool horner = bank_->hornerForm;
            float* high = releasePairs_.data();
            float* low = releasePairsLow_.data();
            for (unsigned i = 0; i < un; ++i) {
                const double x = -(static_cast<double>(totalDecay_[i]) + releaseAmount_ * releaseShape_[i]);
                const double r = expSmall(x * sampleTime_), c = twoCos_[i];
                const double pair[2] = {horner ? -r / c : -r * r, c * r};
                for (unsigned m = 0; m < 2; ++m) {
                    high[2 * i + m] = static_cast<float>(pair[m]);
                    low[2 * i + m] = static_cast<float>(pair[m] - high[2 * i + m]);
                }
            }
            releaseRowsValid_ = true;
        }
        double sum1 = 0.0, sum2 = 0.0;
        for (unsigned i = 0; i < un; ++i) sum1 += static_cast<double>(energy_[i]) * releaseFree_[i];
        for (unsigned i = 0; i < un; ++i) sum2 += static_cast<double>(energy_[i]) * releaseShaped_[i];
        const float correction = (sum1 > 0.0 && sum2 > 0.0) ? static_cast<float>(std::log(sum1 / sum2) / (2.0 * T)) : 0.0f;
        for (unsigned i = 0; i < un; ++i) totalDecay_[i] += releaseAmount_ * releaseShape_[i] - correction;
    }
    for (unsigned i = 0; i < un; ++i) work_[i] = -2.0f * T * totalDecay_[i];
    exponentials(blockDecay_.data(), work_.data(), un);
    for (unsigned i = 0; i < un; ++i) work_[i] = -totalDecay_[i] * sampleTime_;
    exponentials(work_.data(), work_.data(), un);  // r per slot

    float* pairs = pairs_.data();
    writePairs(pairs, un);
    for (unsigned i = 2 * un; i < (2 * un + 7) / 8 * 8; ++i) pairs[i] = 0.0f;
    bank_->setCoefficientPairs(pairs);

    if (fresh_) {
        // State (A sin phi, r A sin(w + phi)).
        for (unsigned i = 0; i < un; ++i) totalDecay_[i] = angle_[i] + startPhase_[i];
        vmath::sinf(totalDecay_.data(), totalDecay_.data(), un);
        vmath::sinf(startPhase_.data(), startPhase_.data(), un);
        for (unsigned i = 0; i < un; ++i) {
            const float a = startAmplitude_[i];
            pairs[2 * i] = a * startPhase_[i];
            pairs[2 * i + 1] = work_[i] * a * totalDecay_[i];
        }
        bank_->setStatePairs(pairs);
        fresh_ = false;
    }
}

void SynthGeneratorGovernor::render(SampleChunk& block, SynthStats& stats) noexcept {
    QNDL_SPEC_ASSERT(kBankAssertSource, 148, !fresh_);
    QNDL_SPEC_ASSERT(kBankAssertSource, 149, block.channels() == 1 && block.frames() == blockLength_);
    const int n = partialCount();
    if (n == 0) return;
    {
        StageTiming timing(stats);
        // The rows prune reads come into the cache while the bank renders.
        for (int i = 0; i < n; i += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(energy_.data() + i), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(blockDecay_.data() + i), _MM_HINT_T0);
        }
        bank_->render(block);
    }
    afterBank(block, n, stats);
}

inline void SynthGeneratorGovernor::afterBank(SampleChunk& block, int n, SynthStats& stats) noexcept {
    {
        StageTiming timing(stats);
        if (bank_->rampRemaining > 0) bank_->applyFadeIn(block);
        prune();
        timing.count(4ull * static_cast<unsigned>(n) * static_cast<unsigned>(block.frames()));
    }
    samplesRendered_ += static_cast<unsigned>(block.frames());
}

inline void SynthGeneratorGovernor::prune() noexcept {
    QNDL_SPEC_ASSERT(kBankAssertSource, 449, !fresh_);
    // Every partial's energy advances by the block first (one vector loop),
    // then the ones below the threshold go.
    const int count = bank_->count;
    const bool anyLow =
        vops::multiplyAnyBelow(energy_.data(), blockDecay_.data(), kPruneEnergy, static_cast<size_t>(count));
    // Nothing to drop, and every row already of the bank's size: the rows
    // stay as they are (their padding is zero, no loop writes past the count).
    const unsigned kept = static_cast<unsigned>(count);
    if (!anyLow && releaseShape_.size() == kept && energy_.size() == kept) return;
    dropBelowFloor();
}

void SynthGeneratorGovernor::dropBelowFloor() noexcept {
    for (int i = 0; i < bank_->count;) {
        if (energy_[i] >= kPruneEnergy) {
            ++i;
            continue;
        }
        // Slot i now holds the former last partial, advanced already: it
        // is examined next.
        removeSlot(i);
    }
    const unsigned un = static_cast<unsigned>(bank_->count);
    for (SimdVector* v : {&energy_, &blockDecay_, &frequency_, &decayRate_, &twoCos_, &source_}) v->resize(un);
    releaseShape_.resize(un);
}

void SynthGeneratorGovernor::removeSlot(int i) noexcept {
    const bool shaped = releaseShape_.size() == static_cast<unsigned>(partialCount());
    const int last = bank_->count - 1;
    energy_[i] = energy_[last];
    blockDecay_[i] = blockDecay_[last];
    frequency_[i] = frequency_[last];
    decayRate_[i] = decayRate_[last];
    twoCos_[i] = twoCos_[last];
    source_[i] = source_[last];
    energy_[last] = frequency_[last] = decayRate_[last] = source_[last] = 0.0f;
    twoCos_[last] = 2.0f;
    if (shaped) {
        releaseShape_[i] = releaseShape_[last];
        releaseShape_[last] = 0.0f;
    }
    if (scaledRelease_ && releaseRowsValid_ && releaseFree_.size() > static_cast<unsigned>(last)) {
        // The release's rows move with the partial.
        releaseFree_[i] = releaseFree_[last];
        releaseShaped_[i] = releaseShaped_[last];
        for (SimdVector* v : {&releasePairs_, &releasePairsLow_}) {
            (*v)[2 * i] = (*v)[2 * last];
            (*v)[2 * i + 1] = (*v)[2 * last + 1];
        }
    } else {
        // The exponentials are taken four at a time, by a form that
        // depends on all four: new neighbours, new rows.
        releaseRowsValid_ = false;
    }
    bank_->removePartial(i);
}

int SynthGeneratorGovernor::absorb(SynthGeneratorGovernor& older, float gain) noexcept {
    const int n = partialCount();
    if (n == 0 || older.partialCount() == 0 || fresh_ || older.fresh_ || !(std::fabs(gain) < 1e6f)) return 0;
    if (blockLength_ != older.blockLength_ || bank_->hornerForm != older.bank_->hornerForm) return 0;
    // A fade-in still running would take the older partials with it.
    if (bank_->rampRemaining != 0 || older.bank_->rampRemaining != 0) return 0;
    const unsigned mapSize = foldMap_.capacityGroups() * 4u;
    float* map = foldMap_.data();
    for (int j = 0; j < n; ++j) {
        const auto entry = static_cast<unsigned>(source_[j]);
        if (entry < mapSize) map[entry] = static_cast<float>(j + 1);
    }
    const double k = 2.0 * M_PI * static_cast<double>(pitchRatio_) * sampleTime_;
    int moved = 0;
    for (int i = 0; i < older.partialCount();) {
        const auto entry = static_cast<unsigned>(older.source_[i]);
        const int j = entry < mapSize ? static_cast<int>(map[entry]) - 1 : -1;
        float a0, a1, b0, b1;
        if (j >= 0) {
            older.bank_->coefficientsAt(i, a0, a1);
            bank_->coefficientsAt(j, b0, b1);
        }
        // The same recurrence, bit for bit: the sum runs as the two would.
        if (j < 0 || a0 != b0 || a1 != b1 || older.frequency_[i] != frequency_[j]) {
            ++i;
            continue;
        }
        float x0, x1, y0, y1;
        older.bank_->stateAt(i, x0, x1);
        bank_->stateAt(j, y0, y1);
        y0 += gain * x0;
        y1 += gain * x1;
        bank_->setState(j, y0, y1);
        // The summed partial's squared amplitude, from its state: x0 =
        // A sin(phi), x1 = r A sin(w + phi).
        const double w = k * frequency_[j];
        const double r = std::exp(-(static_cast<double>(decayRate_[j]) + releaseDamping_) * sampleTime_);
        const double s = std::sin(w);
        const double c = std::fabs(s) > 1e-9 ? (y1 / r - y0 * std::cos(w)) / s : 0.0;
        energy_[j] = static_cast<float>(static_cast<double>(y0) * y0 + c * c);
        older.removeSlot(i);
        ++moved;
    }
    for (int j = 0; j < n; ++j) {
        const auto entry = static_cast<unsigned>(source_[j]);
        if (entry < mapSize) map[entry] = 0.0f;
    }
    const unsigned left = static_cast<unsigned>(older.partialCount());
    for (SimdVector* v : {&older.energy_, &older.blockDecay_, &older.frequency_, &older.decayRate_, &older.twoCos_,
                          &older.source_})
        v->resize(left);
    if (older.releaseShape_.size() != 0) older.releaseShape_.resize(left);
    return moved;
}

void SynthGeneratorGovernor::processBlock(SampleChunk& block, SynthStats& stats) noexcept {
    if (!steadyBlock() && update()) computeCoefficients();
    if (partialCount() > 0) render(block, stats);
    endBlock(block);
}

void SynthGeneratorGovernor::beginBlock(SampleChunk& block, BankBatch& batch, SynthStats& stats) noexcept {
    QNDL_ASSERT(queuedPartials_ == 0);
    if (!steadyBlock() && update()) computeCoefficients();
    const int n = partialCount();
    if (n == 0) {
        block.clearChannel(0);
        return;
    }
    QNDL_SPEC_ASSERT(kBankAssertSource, 148, !fresh_);
    QNDL_SPEC_ASSERT(kBankAssertSource, 149, block.channels() == 1 && block.frames() == blockLength_);
    // A queued render writes the block whole; the render now adds to it.
    if (bank_->queueRender(block, batch)) {
        queuedPartials_ = n;
    } else {
        block.clearChannel(0);
        render(block, stats);
    }
}

void SynthGeneratorGovernor::finishBlock(SampleChunk& block, SynthStats& stats) noexcept {
    if (queuedPartials_ != 0) afterBank(block, queuedPartials_, stats);
    queuedPartials_ = 0;
    endBlock(block);
}

inline void SynthGeneratorGovernor::endBlock(const SampleChunk& block) noexcept {
    lastBlockFrames_ = static_cast<unsigned>(block.frames());
    if (releaseTime_ != 0.0f) {
        const float progress = releaseProgress_.load(std::memory_order_relaxed);
        releaseProgress_.store(progress >= 1.0f ? 1.0f
                                                : progress + static_cast<float>(block.frames()) * sampleTime2_ /
                                                                 std::min(releaseTime_, 5.0f * damperTime_),
                               std::memory_order_relaxed);
    }
}

void SynthGeneratorGovernor::silence() noexcept {
    releaseRowsValid_ = false;
    if (bank_) {
        bank_->count = 0;
        bank_->rampRemaining = 0;
    }
    for (SimdVector* v : {&energy_, &blockDecay_, &frequency_, &decayRate_, &twoCos_, &releaseShape_, &source_})
        v->resize(0);
    fresh_ = false;
}

}  // namespace qndl
