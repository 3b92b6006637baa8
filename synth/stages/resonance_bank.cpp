// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/resonance_bank.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "bas/random_stream.h"
#include "model/piano_model.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "synth/stages/resonance_kernels.h"
#include "synth/voice/oscillator_bank.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qndl {

namespace {
inline constexpr const char* kAssertSource = "usnd";
constexpr double kTwoPi = 6.283185307179586;
// After the sustain pedal drops through the threshold the harmonic pedal
// waits this long before it holds the strings again.
constexpr float kHarmonicHoldDelay = 0.3f;
// Every resonator sits this far above the partials it stands for. A
// resonator driven a little off its pitch answers partly in phase with the
// partial, with the sign of the offset: from above, the answer adds to the
// partial and lengthens it; from below it cancels it. On a bridge the open
// strings give their energy back to the note whatever their tuning, so the
// bank answers from above, never from a side chosen by the tuning.
constexpr double kAnswerAboveCents = 1.0;
// The seed of the resonators' detune spread.
constexpr std::uint64_t kDetuneSeed = 0x6c756d6f62616e68ull;

}  // namespace

float damperFactor(float lift) noexcept {
    const float d = lift - 1.0f;
    return 2.0f / (d * d * d * d + 1.0f) - 1.0f;
}

// ----- ControlSmoother -----

void ControlSmoother::configure(unsigned window, unsigned blockSize) {
    if (window == window_ && blockSize == blockSize_) return;
    QNDL_SPEC_ASSERT(kAssertSource, 37, window % 4 == 0);
    QNDL_ASSERT(blockSize > 0);
    window_ = window;
    blockSize_ = blockSize;
    const unsigned entries = window / blockSize + 2;
    history_.assign(entries, target_);
    kernel_.allocate(blockSize * entries);
    if (window > 0) {
        std::vector<double> w(window);
        const double centre = (window - 1) / 2.0;
        const double q = std::log(1000.0) / (centre * centre);
        double sum = 0.0;
        for (unsigned i = 0; i < window; ++i) {
            w[i] = std::exp(-q * (i - centre) * (i - centre));
            sum += w[i];
        }
        for (unsigned m = 0; m < blockSize * entries; ++m) {
            double k = 0.0;
            const unsigned from = m > blockSize ? m - blockSize : 0u;
            for (unsigned i = from; i < std::min(m, window); ++i) k += w[i];
            kernel_[m] = static_cast<float>(k / sum);
        }
    }
    output_.resize(1, static_cast<int>(blockSize));
    steady_ = false;
    constant_ = false;
}

void ControlSmoother::setTarget(float v) noexcept {
    if (v == target_) return;
    target_ = v;
    steady_ = false;
}

void ControlSmoother::process(unsigned blockSize) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 12, blockSize == blockSize_);
    float* out = output_.channel(0);
    if (window_ == 0) {
        // No window: the value itself.
        std::fill(out, out + blockSize, target_);
        steady_ = constant_ = true;
        return;
    }
    if (!steady_) {
        const bool differs = std::any_of(history_.begin(), history_.end(), [&](float h) { return h != target_; });
        if (differs) {
            std::copy_backward(history_.begin(), history_.end() - 1, history_.end());
            history_.front() = target_;
            QNDL_SPEC_ASSERT(kAssertSource, 25, kernel_.size() == history_.size() * blockSize);
            for (unsigned j = 0; j < blockSize; ++j) {
                float sum = 0.0f;
                for (size_t i = 0; i < history_.size(); ++i) sum += history_[i] * kernel_[static_cast<unsigned>(i) * blockSize + j];
                out[j] = sum;
            }
            constant_ = false;
            return;
        }
        steady_ = true;
    }
    if (!constant_) {
        std::fill(out, out + blockSize, target_);
        constant_ = true;
    }
}

// ----- PedalDamperTracker -----

float PedalDamperTracker::update(float sustain, float harmonic, float threshold, int frames, float rate) noexcept {
    const bool above = sustain > threshold;
    if (!above && above_) countdown_ = static_cast<int>(kHarmonicHoldDelay * rate);
    above_ = above;
    float value;
    if (countdown_ > 0) {
        value = sustain;
        countdown_ -= std::min(frames, countdown_);
    } else {
        value = std::max(sustain, harmonic);
    }
    value_ = value;
    const float e = value > 0.0f && value < 1.0f ? damperFactor(value) : value;
    return std::clamp(e, 0.0f, 1.0f);
}

// ----- HarpImpl_SIMD -----

namespace {
std::atomic<HarpPath> gDefaultHarpPath{HarpPath::kAvx2Fma};
}  // namespace

void setDefaultHarpPath(HarpPath path) noexcept { gDefaultHarpPath.store(path, std::memory_order_relaxed); }

HarpPath defaultHarpPath() noexcept { return gDefaultHarpPath.load(std::memory_order_relaxed); }

HarpImpl_SIMD::HarpImpl_SIMD(int maxFrames) {
    setMaxFrames(maxFrames);
    setPath(defaultHarpPath());
}

void HarpImpl_SIMD::setPath(HarpPath path) noexcept {
    if (path == HarpPath::kAvx2Fma && !bank_kernels::harpFmaAvailable()) path = HarpPath::kAvx2;
    if (path == HarpPath::kAvx2 && !bankAvx2Available()) path = HarpPath::kSse;
    path_ = path;
}

void HarpImpl_SIMD::setMaxFrames(int maxFrames) {
    if (scratch_.size() != static_cast<unsigned>(4 * maxFrames)) scratch_.allocate(static_cast<unsigned>(4 * maxFrames));
}

void HarpImpl_SIMD::setResonatorCount(int n) {
    if (n == count_) return;
    count_ = n;
    const int quads = (n + 3) / 4;
    groups_ = 2 * ((quads + 1) / 2);
    coefficients_.allocate(static_cast<unsigned>(12 * groups_));
    state_.allocate(static_cast<unsigned>(8 * groups_));
    exactState_.assign(static_cast<size_t>(8 * groups_), 0.0);
}

void HarpImpl_SIMD::setCoefficients(int index, float k0, float nk1, float nk2) noexcept {
    float* c = coefficients_.data() + 12 * (index / 4);
    const int lane = index % 4;
    c[lane] = k0;
    c[4 + lane] = -nk1;
    c[8 + lane] = -nk2;
}

void HarpImpl_SIMD::clearState() noexcept {
    state_.clear();
    std::fill(exactState_.begin(), exactState_.end(), 0.0);
}

void HarpImpl_SIMD::processExact(float* out, const float* in, int frames) noexcept {
    const float* coefs = coefficients_.data();
    for (int j = 0; j < frames; ++j) {
        double sum = 0.0;
        for (int g = 0; g < groups_; ++g) {
            const float* k = coefs + 12 * g;
            double* y = exactState_.data() + 8 * g;  // y[n-2] quad, y[n-1] quad
            for (int l = 0; l < 4; ++l) {
                const double next = double(k[l]) * in[j] + double(k[4 + l]) * y[4 + l] + double(k[8 + l]) * y[l];
                y[l] = y[4 + l];
                y[4 + l] = next;
                sum += next;
            }
        }
        out[j] += static_cast<float>(sum);
    }
}

void HarpImpl_SIMD::process(SampleChunk& out, const SampleChunk& in) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 259,
                     out.channels() == 1 && in.channels() == 1 && out.frames() == in.frames());
    const int frames = in.frames();
    QNDL_ASSERT(frames % 4 == 0 && static_cast<unsigned>(4 * frames) <= scratch_.size());
    operations_ += 6ull * static_cast<std::uint64_t>(std::max(count_, 0)) * static_cast<std::uint64_t>(frames);
    if (path_ == HarpPath::kExact) return processExact(out.channel(0), in.channel(0), frames);
    float* state = state_.data();
    for (unsigned i = 0; i < state_.size(); ++i) state[i] = state[i] + 1e-12f - 1e-12f;
    float* scratch = scratch_.data();
    std::fill(scratch, scratch + 4 * frames, 0.0f);
    const float* coefs = coefficients_.data();
    if (path_ == HarpPath::kAvx2Fma)
        bank_kernels::harpAvx2Fma(state, coefs, groups_, in.channel(0), out.channel(0), frames, scratch);
    else if (path_ == HarpPath::kAvx2)
        bank_kernels::harpAvx2(state, coefs, groups_, in.channel(0), out.channel(0), frames, scratch);
    else
        do_harp_sse_asm(state, coefs, groups_, in.channel(0), out.channel(0), frames, scratch);
}

// ----- HarpBank -----

HarpBankSettings HarpBankSettings::fromParams(const Param& set) {
    HarpBankSettings s;
    s.engineRate = set.engineSampleRate();
    s.blockSize = set.engineSettings().blockSize;
    if (const InstrumentData* data = set.instrumentData()) {
        s.detuneSpread = data->sevenValueBlock[4];
        s.slewFactor = data->sevenValueBlock[5];
    }
    return s;
}

HarpBank::HarpBank() : impl_(std::make_unique<HarpImpl_SIMD>()) {}
HarpBank::~HarpBank() = default;

void HarpBank::configure(const Param& set, const PianoModel& model) {
    configure(HarpBankSettings::fromParams(set), model.resonanceData);
}

void HarpBank::configure(const HarpBankSettings& s, const ResonanceData& data) {
    // 1. Rate, detune, slew.
    const float r = s.engineRate;
    const float above = static_cast<float>(std::exp2(kAnswerAboveCents / 1200.0));
    sampleTime_ = 1.0f / r;
    impl_->setMaxFrames(s.blockSize);
    // 2. Notes.
    notes_.resize(data.noteResonators.size());
    for (size_t j = 0; j < notes_.size(); ++j) notes_[j].resonators = data.noteResonators[j];
    firstFree_ = data.firstAlwaysFreeResonator;
    // 3. Resonators.
    const size_t m = data.resonatorFrequencies.size();
    QNDL_ASSERT(data.resonatorInputGains.size() == m && data.resonatorDampedDecays.size() == m &&
                data.resonatorFreeDecays.size() == m);
    resonators_.resize(m);
    dirty_.assign(m, 1);
    listed_.assign(m, 0);
    touched_.clear();
    touched_.reserve(m);
    everyResonator_ = true;
    // The detune spread's draws: the same bank from the same data, whatever
    // else drew before.
    RandomStream random(RandomStream::inSeedSet(kDetuneSeed));
    for (size_t i = 0; i < m; ++i) {
        Resonator& res = resonators_[i];
        res.baseFrequency = data.resonatorFrequencies[i];
        const float u = random.unit();
        res.frequency = res.baseFrequency * (1.0f + s.detuneSpread + s.detuneSpread * u) * above;
        res.dampedDecay = data.resonatorDampedDecays[i];
        res.decaySpan = data.resonatorFreeDecays[i] - res.dampedDecay;
        res.inputGain = data.resonatorInputGains[i];
        const double w = kTwoPi * res.frequency / r;
        res.sinW = static_cast<float>(std::sin(w));
        res.cosW = static_cast<float>(std::cos(w));
        res.slew = s.slewFactor * res.dampedDecay * static_cast<float>(s.blockSize) / r;
        res.decay = res.dampedDecay;
        res.notes.clear();
        res.notes.reserve(i < data.resonatorNoteCounts.size() ? data.resonatorNoteCounts[i] : 0u);
        res.applied = -1.0f;
        res.appliedShare = -1.0f;
    }
    // 4. Which notes feed each resonator.
    for (size_t j = 0; j < notes_.size(); ++j) {
        for (unsigned r2 : notes_[j].resonators) {
            QNDL_SPEC_ASSERT(kAssertSource, 321, r2 < firstFree_);
            QNDL_ASSERT(r2 < m);
            resonators_[r2].notes.push_back(static_cast<unsigned>(j));
        }
    }
    // 5. Implementation and coefficients.
    impl_->setResonatorCount(static_cast<int>(m));
    updateResonators();
}

void HarpBank::setNoteDamper(int note, float lift) noexcept {
    if (note < 0 || static_cast<size_t>(note) >= notes_.size()) return;
    Note& n = notes_[static_cast<size_t>(note)];
    if (lift == n.lift) return;
    const float before = n.factor;
    n.lift = lift;
    n.factor = damperFactor(lift);
    // A resonator's damper is the largest of its notes': a note rising to
    // it or above sets it, a note below it leaves it; only the note that
    // held it falling makes the largest be searched again.
    for (unsigned r : n.resonators) {
        Resonator& res = resonators_[r];
        // The open share moves with every note; a falling damper's lower
        // share takes effect at once (it scales the input, not the ringing).
        res.openSum = std::max(res.openSum + (n.factor - before), 0.0f);
        if (!dirty_[r]) {
            if (n.factor >= res.damper) {
                res.damper = n.factor;
            } else if (!(before < res.damper)) {
                dirty_[r] = 1;
            }
        }
        list(r);
    }
    needsUpdate_ = true;
}

void HarpBank::list(unsigned resonator) noexcept {
    if (listed_[resonator]) return;
    listed_[resonator] = 1;
    touched_.push_back(resonator);  // at most once each: within the reserved room
}

// A resonator's coefficients change only when its damper, the pedal or its
// slew moves: after a pedal change every resonator is looked at, otherwise
// only the touched ones (their damper moved, or they are still slewing).
void HarpBank::updateResonators() noexcept {
    needsUpdate_ = false;
    const bool all = everyResonator_;
    everyResonator_ = false;
    const size_t visits = all ? resonators_.size() : touched_.size();
    if (all) {
        for (unsigned i : touched_) listed_[i] = 0;
        touched_.clear();
    }
    size_t kept = 0;  // the list's slewing ones, moved to its front
    const float r = 1.0f / sampleTime_;
    for (size_t k = 0; k < visits; ++k) {
        const size_t i = all ? k : touched_[k];
        listed_[i] = 0;
        Resonator& res = resonators_[i];
        if (dirty_[i]) {
            float v = i >= firstFree_ ? 1.0f : 0.0f, sum = 0.0f;
            for (unsigned j : res.notes) {
                v = std::max(v, notes_[j].factor);
                sum += notes_[j].factor;
            }
            res.damper = v;
            res.openSum = sum;
            dirty_[i] = 0;
        }
        const float cv = std::max(res.damper, pedal_);
        // The input's share: the open strings' part; while the resonator
        // rings damped it stands for the closed strings, all of them
        // answering (as damped as they are) when every damper is down.
        float share = 1.0f;
        if (i < firstFree_ && !res.notes.empty()) {
            const float open =
                std::max(std::min(res.openSum / static_cast<float>(res.notes.size()), 1.0f), pedal_);
            share = open + (1.0f - cv) * (1.0f - open);
        }
        // A small step is left out, unless the damper has come to an end
        // (down or fully lifted): there the coefficients take the exact
        // value whichever way the dampers came, so the same music from
        // there rings the same.
        const bool near = !(std::fabs(cv - res.applied) > 0.001f) && !(std::fabs(share - res.appliedShare) > 0.001f);
        const bool settled = (cv == 0.0f || cv == 1.0f) && (cv != res.applied || share != res.appliedShare);
        if (near && !settled) continue;
        res.applied = cv;
        res.appliedShare = share;
        float t = res.dampedDecay + cv * res.decaySpan;
        if (t - res.decay > res.slew) {
            // Dampers falling: the decay rises by the slew, block by block;
            // the resonator is looked at again next block.
            t = res.decay + res.slew;
            res.applied = -1.0f;
            needsUpdate_ = true;
            listed_[i] = 1;
            if (all)
                touched_.push_back(static_cast<unsigned>(i));
            else
                touched_[kept++] = static_cast<unsigned>(i);
        }
        res.decay = t;
        const float l = -t / r;
        impl_->setCoefficients(static_cast<int>(i), res.sinW * (1.0f + l) * res.inputGain * share,
                               -2.0f * res.cosW * (1.0f + l),
                               1.0f + 2.0f * l);
    }
    if (!all) touched_.resize(kept);
}

void HarpBank::process(SampleChunk& out, const SampleChunk& excitation, float pedalDamper) noexcept {
    if (pedalDamper != pedal_) {
        pedal_ = pedalDamper;
        needsUpdate_ = true;
        everyResonator_ = true;
    }
    if (needsUpdate_) updateResonators();
    impl_->process(out, excitation);
}

void HarpBank::reset() noexcept {
    impl_->clearState();
    // Every resonator's coefficients as a fresh set-up gives them (the
    // coefficients follow the dampers only beyond a small step, so what the
    // last music left would stay).
    for (unsigned i : touched_) listed_[i] = 0;
    touched_.clear();
    for (size_t i = 0; i < resonators_.size(); ++i) {
        Resonator& res = resonators_[i];
        res.decay = res.dampedDecay;
        res.applied = -1.0f;
        res.appliedShare = -1.0f;
        dirty_[i] = 1;
    }
    everyResonator_ = true;
    needsUpdate_ = true;
}

}  // namespace qndl
