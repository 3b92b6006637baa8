// SPDX-License-Identifier: GPL-3.0-or-later
// Bank bookkeeping: capacities, slot layouts, the fade-in, the scalar
// renders and the factory. The vector renders are in oscillator_bank_sse.cpp
// and oscillator_bank_avx2.cpp.
#include "synth/voice/oscillator_bank.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Stores a bank of two-term recurrences, one per partial, as coefficient and state pairs, and
// renders them by adding into the caller's block. An owner sets the capacity, then count, calls
// prepare to size the vectors, and fills the pairs. The scalar banks keep each pair side by side,
// while the vector bank splits pairs into lanes of four, so access by slot number goes through
// each bank's own setters and getters. Removal moves the last partial into the gap, so slot
// numbers hold only until the next removal.
inline constexpr const char* kAssertSource = "syge";
inline constexpr const char* kVectorAssertSource = "synth_generator_impl_sse";

unsigned floatsFor(int slots) { return 2u * static_cast<unsigned>(std::max(0, slots)); }

// Vector slot i: group i / 4, lane i % 4; the first member in the group's
// first quad, the second in its second quad.
inline unsigned firstIndex(int i) { return 8u * static_cast<unsigned>(i / 4) + static_cast<unsigned>(i % 4); }

}  // namespace

// ----- base -----

// Records the capacity and gives both vectors room for its pairs; the
// scalar and vector banks share it.
void SGenImpl_Base::setCapacity(int n) {
    // The capacity is recorded even when the present storage is large enough; storage grows here
    // but never shrinks.
    capacity = n;
    if (coefficients.capacityGroups() * 4u < floatsFor(n)) {
        // Zeroed pages: only what the notes' partials use is ever touched.
        const unsigned floats = groupsFor(floatsFor(n)) * 4u;
        // One allocation serves both vectors: coefficients in the first half, states in the
        // second.
        ZeroedPages fresh(2u * floats * sizeof(float));
        coefficients = SimdVector(fresh.floats(), floats);
        states = SimdVector(fresh.floats() + floats, floats);
        // The pages change hands last, after both vectors point into the new ones, so neither is
        // left on the old storage.
        rows = std::move(fresh);
    }
    // Both vectors end up empty whether or not storage grew, so prepare and the setters must run
    // again before the next render.
    coefficients.resize(0);
    states.resize(0);
}

// Starts a quarter-sine fade of the given length. A length of 0 or less means no fade, and the
// step then avoids a division by zero.
void SGenImpl_Base::startFadeIn(int length) noexcept {
    rampRemaining = std::max(0, length);
    rampSin = 0.0;
    rampCos = 1.0;
    const double step = length > 0 ? (M_PI / 2.0) / length : 0.0;
    stepSin = std::sin(step);
    stepCos = std::cos(step);
}

// Scales whatever the block already holds, so it belongs after the bank's render and before other
// sounds are mixed in. The ramp's position lives in the members, which lets a fade span several
// blocks. A length of 4 gives gains 0, 0.383, 0.707 and 0.924; the samples after that pass
// unchanged.
void SGenImpl_Base::applyFadeIn(SampleChunk& block) noexcept {
    if (rampRemaining <= 0) return;
    float* x = block.channel(0);
    const int frames = block.frames();
    for (int n = 0; n < frames && rampRemaining > 0; ++n) {
        x[n] = static_cast<float>(x[n] * rampSin);
        // Rotates the sine and cosine pair by one step through the angle-sum formulas, which saves
        // a sine call per sample. Both new values need the old pair, so neither member may be
        // overwritten before both are computed.
        const double s = rampSin * stepCos + rampCos * stepSin;
        const double c = rampCos * stepCos - rampSin * stepSin;
        rampSin = s;
        rampCos = c;
        --rampRemaining;
    }
}

// ----- scalar banks -----

void SGenImpl_FPU::prepare() noexcept {
    // count has to be set before this call, since it decides the size of both vectors.
    QNDL_ASSERT(count >= 0 && count <= capacity);
    coefficients.resize(floatsFor(count));
    states.resize(floatsFor(count));
}

void SGenImpl_FPU::setCoefficients(int i, float first, float second) noexcept {
    coefficients[2 * i] = first;
    coefficients[2 * i + 1] = second;
}

void SGenImpl_FPU::setCoefficientPairs(const float* pairs) noexcept {
    simdCopy(coefficients.data(), pairs, coefficients.groups());
}

void SGenImpl_FPU::setState(int i, float x0, float x1) noexcept {
    states[2 * i] = x0;
    states[2 * i + 1] = x1;
}

void SGenImpl_FPU::setStatePairs(const float* pairs) noexcept { simdCopy(states.data(), pairs, states.groups()); }

// Fills the gap with the last partial, so removal costs the same at any index but changes the
// order. Slot i then holds a different partial, which a loop walking upward has to look at again.
// Removing the last slot just clears it.
void SGenImpl_FPU::removePartial(int i) noexcept {
    QNDL_ASSERT(i >= 0 && i < count);
    const int last = count - 1;
    for (SimdVector* v : {&coefficients, &states}) {
        (*v)[2 * i] = (*v)[2 * last];
        (*v)[2 * i + 1] = (*v)[2 * last + 1];
        (*v)[2 * last] = 0.0f;
        (*v)[2 * last + 1] = 0.0f;
    }
    --count;
}

void SGenImpl_FPU::coefficientsAt(int i, float& first, float& second) const noexcept {
    first = coefficients[2 * i];
    second = coefficients[2 * i + 1];
}

void SGenImpl_FPU::stateAt(int i, float& x0, float& x1) const noexcept {
    x0 = states[2 * i];
    x1 = states[2 * i + 1];
}

void SGenImpl_FPU_std::render(SampleChunk& out) noexcept {
    float* o = out.channel(0);
    const float* c = coefficients.data();
    float* x = states.data();
    for (int n = 0; n < out.frames(); ++n) {
        float s = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float x0 = x[2 * i], x1 = x[2 * i + 1];
            // The older state is the present output sample and the newer one is the next. With
            // coefficients (-1, 0) and states (0, 1) the partial gives 0, 1, 0, -1 and repeats.
            s += x0;
            x[2 * i] = x1;
            x[2 * i + 1] = c[2 * i + 1] * x1 + c[2 * i] * x0;
        }
        o[n] += s;
    }
}

void SGenImpl_FPU_fast::render(SampleChunk& out) noexcept {
    float* o = out.channel(0);
    const float* c = coefficients.data();
    float* x = states.data();
    const int frames = out.frames();
    // Takes two samples per pass: both states are output as they stand and replaced by the next
    // two, so no value has to be shifted from one state to the other.
    for (int n = 0; n < frames; n += 2) {
        float s0 = 0.0f, s1 = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float a = c[2 * i], b = c[2 * i + 1];
            const float x0 = x[2 * i], x1 = x[2 * i + 1];
            const float x2 = b * x1 + a * x0;
            const float x3 = b * x2 + a * x1;
            s0 += x0;
            s1 += x1;
            x[2 * i] = x2;
            x[2 * i + 1] = x3;
        }
        o[n] += s0;
        // An odd block still advances its partials by the whole pair.
        if (n + 1 < frames) o[n + 1] += s1;
    }
}

// ----- vector bank: layout -----

SGenImpl_SSE::SGenImpl_SSE() { setPath(BankPath::kAvx2); }

void SGenImpl_SSE::setPath(BankPath path) noexcept {
    path_ = (path == BankPath::kAvx2 && bankAvx2Available()) ? BankPath::kAvx2 : BankPath::kSse;
    batchable_ = path_ == BankPath::kAvx2;
}

void SGenImpl_SSE::setCapacity(int n) {
    // Whole multiples of 16 leave room for the padding that prepare adds, to 4 or 8 slots.
    QNDL_SPEC_ASSERT(kVectorAssertSource, 11, n % 16 == 0);
    SGenImpl_Base::setCapacity(n);
    ensureScratch(kBankMaxFrames);
}

void SGenImpl_SSE::populateMemory(PopulateMode mode) noexcept {
    SGenImpl_Base::populateMemory(mode);
    // The bank object is populated too, since its own members are touched along with the vectors
    // and the scratch.
    populatePages(this, sizeof(*this), mode);
    scratchPages_.populate(mode);
}

void SGenImpl_SSE::ensureScratch(int frames) {
    // Eight lanes per frame serve both paths, plus the slack that lets the
    // AVX2 path start its rows on a 32-byte boundary.
    const unsigned needed = 8u * static_cast<unsigned>(frames) + 8u;
    // The scratch only grows, and its old contents are dropped rather than copied. 64 frames need
    // 8 * 64 + 8 = 520 floats.
    if (scratch_.size() < needed) {
        ZeroedPages fresh(needed * sizeof(float));
        scratch_ = SimdVector(fresh.floats(), needed);
        scratchPages_ = std::move(fresh);
    }
}

void SGenImpl_SSE::prepare() noexcept {
    QNDL_ASSERT(count >= 0 && count <= capacity);
    // hornerForm must be set before this call because it decides the padding: 3 partials take 4
    // slots in the standard form and 8 in the Horner form.
    const int unit = hornerForm ? 8 : 4;
    const int padded = (count + unit - 1) / unit * unit;
    coefficients.resize(floatsFor(padded));
    states.resize(floatsFor(padded));
    // Padding slots get zero coefficients and zero states, so the recurrence keeps them at zero
    // and they add nothing to the sum.
    for (int i = count; i < padded; ++i) {
        setCoefficients(i, 0.0f, 0.0f);
        setState(i, 0.0f, 0.0f);
    }
}

void SGenImpl_SSE::setCoefficients(int i, float first, float second) noexcept {
    // Slot 5 is lane 1 of group 1: its first member goes to index 9, its second to 13.
    const unsigned k = firstIndex(i);
    coefficients[k] = first;
    coefficients[k + 4] = second;
}

void SGenImpl_SSE::setState(int i, float x0, float x1) noexcept {
    const unsigned k = firstIndex(i);
    states[k] = x0;
    states[k + 4] = x1;
}

namespace {
// Four interleaved pairs become the group's two quads.
void deinterleaveGroups(float* dst, const float* pairs, int groups) {
    for (int g = 0; g < groups; ++g) {
        const float* p = pairs + 8 * g;
        float* d = dst + 8 * g;
        for (int lane = 0; lane < 4; ++lane) {
            d[lane] = p[2 * lane];
            d[4 + lane] = p[2 * lane + 1];
        }
    }
}
}  // namespace

// Reads whole groups of four pairs, so for 5 partials the source must hold 8. The extra pairs land
// in padding slots and overwrite the zeros from prepare, so they should be zero as well.
void SGenImpl_SSE::setCoefficientPairs(const float* pairs) noexcept {
    deinterleaveGroups(coefficients.data(), pairs, (count + 3) / 4);
}

void SGenImpl_SSE::setStatePairs(const float* pairs) noexcept {
    const int groups = (count + 3) / 4;
    QNDL_SPEC_ASSERT(kVectorAssertSource, 35, states.groups() >= 2u * static_cast<unsigned>(groups));
    deinterleaveGroups(states.data(), pairs, groups);
}

void SGenImpl_SSE::removePartial(int i) noexcept {
    QNDL_ASSERT(i >= 0 && i < count);
    const int last = count - 1;
    const unsigned to = firstIndex(i), from = firstIndex(last);
    // Clearing the vacated lane matters here because lanes are computed four at a time: values
    // left past count would still sound. With 6 partials, removing slot 1 copies indices 9 and 13
    // to 1 and 5.
    for (SimdVector* v : {&coefficients, &states}) {
        (*v)[to] = (*v)[from];
        (*v)[to + 4] = (*v)[from + 4];
        (*v)[from] = 0.0f;
        (*v)[from + 4] = 0.0f;
    }
    --count;
}

void SGenImpl_SSE::coefficientsAt(int i, float& first, float& second) const noexcept {
    const unsigned k = firstIndex(i);
    first = coefficients[k];
    second = coefficients[k + 4];
}

void SGenImpl_SSE::stateAt(int i, float& x0, float& x1) const noexcept {
    const unsigned k = firstIndex(i);
    x0 = states[k];
    x1 = states[k + 4];
}

// ----- factory -----

void createBank(std::unique_ptr<SGenImpl_Base>& holder, int variant) {
    // Only the capacity survives a change of bank. Partials, states and any running fade go with
    // the old one, which is freed before its successor is built.
    const int remembered = holder ? holder->capacity : -1;
    holder.reset();
    switch (variant) {
        case 0: holder = std::make_unique<SGenImpl_FPU_std>(); break;
        case 1: holder = std::make_unique<SGenImpl_FPU_fast>(); break;
        case 2:
        case 3: holder = std::make_unique<SGenImpl_SSE>(); break;
        default: QNDL_SPEC_ASSERT(kAssertSource, 136, variant >= 0 && variant <= 3);
    }
    // The call is virtual, so a capacity carried over from a scalar bank must also meet the vector
    // bank's multiple of 16. With an empty holder no capacity is set here.
    if (remembered >= 0) holder->setCapacity(remembered);
    // The vector bank evaluates the Horner form; the scalar banks know only
    // the standard form, and say so, so that an owner feeds each its own.
    holder->hornerForm = variant >= 2;
}

}  // namespace qndl
