// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/simd_fir.h"

#include "bas/notices.h"
#include "dsp/vector_ops.h"

#include <xmmintrin.h>

namespace qndl {

// Filters blocks of samples in place with an FIR whose length is a multiple of four samples per
// call. Loading taps sizes and zeroes the history; each group is then appended to the history
// before its outputs are computed, which is why the outputs may overwrite the input. The four-wide
// and AVX2 routes share one history and write position, so a single block can pass through both.
void SimdFir::setTaps(const std::vector<double>& taps) {
    std::vector<float> f(taps.begin(), taps.end());
    setTaps(f.data(), static_cast<unsigned>(f.size()));
}

void SimdFir::setTaps(const float* taps, unsigned n) {
    taps_.resize(n);
    vops::copy(taps_.data(), taps, n);
    spread_.resize(4 * n);
    for (unsigned k = 0; k < 4 * n; ++k) spread_[k] = taps[k / 4];
    history_.resize(n == 0 ? 0 : n - 1 + 4 * kSpanGroups);
    clearHistory();
}

void SimdFir::clearHistory() noexcept {
    history_.clear();
    pos_ = taps_.size() == 0 ? 0 : taps_.size() - 1;
}

float* SimdFir::appendToHistory(const float* samples, unsigned count) noexcept {
    const unsigned n = taps_.size();
    float* hist = history_.data();
    // With 5 taps the buffer holds 4 + 256 = 260 floats. After 64 groups of four pos_ is 260, so
    // the next append moves floats 256-259 to the front and writes from 4. Callers must rule out n
    // == 0, where n - 1 would wrap.
    if (pos_ + count > history_.size()) {
        // Keep the newest n - 1 samples at the front.
        vops::copy(hist, hist + pos_ - (n - 1), n - 1);
        pos_ = n - 1;
    }
    float* at = hist + pos_;
    // count is a multiple of four: copied four at a time.
    for (unsigned i = 0; i < count; i += 4) _mm_storeu_ps(at + i, _mm_loadu_ps(samples + i));
    pos_ += count;
    return at;
}

void SimdFir::process4(float* samples) noexcept {
    const unsigned n = taps_.size();
    if (n == 0) return;
    const float* newest = appendToHistory(samples, 4);
    const float* h = spread_.data();
    // Two accumulators halve the chain of dependent additions.
    __m128 even = _mm_setzero_ps(), odd = _mm_setzero_ps();
    unsigned k = 0;
    for (; k + 2 <= n; k += 2) {
        even = _mm_add_ps(even, _mm_mul_ps(_mm_load_ps(h + 4 * k), _mm_loadu_ps(newest - k)));
        odd = _mm_add_ps(odd, _mm_mul_ps(_mm_load_ps(h + 4 * k + 4), _mm_loadu_ps(newest - k - 1)));
    }
    // An odd tap count leaves one tap over, whose index is even, so it joins the even chain just
    // as in the AVX2 form.
    if (k < n) even = _mm_add_ps(even, _mm_mul_ps(_mm_load_ps(h + 4 * k), _mm_loadu_ps(newest - k)));
    _mm_storeu_ps(samples, _mm_add_ps(even, odd));
}

void SimdFir::processAvx2(float* samples, unsigned count) noexcept {
    const float* newest = appendToHistory(samples, count);
    if (count == 32)
        fir_kernels::filterThirtyTwo(taps_.data(), taps_.size(), newest, samples);
    else if (count == 16)
        fir_kernels::filterSixteen(taps_.data(), taps_.size(), newest, samples);
    else
        fir_kernels::filterEight(taps_.data(), taps_.size(), newest, samples);
}

void SimdFir::process(float* samples, unsigned n) noexcept {
    QNDL_ASSERT((n & 3u) == 0);
    unsigned i = 0;
    if (taps_.size() > 0 && vops::detail::avx2Available()) {
        for (; i + 32 <= n; i += 32) processAvx2(samples + i, 32);
        // Fewer than 32 samples remain here, so one pass each of 16 and 8 is enough: 60 splits
        // into 32 + 16 + 8 + 4.
        if (i + 16 <= n) {
            processAvx2(samples + i, 16);
            i += 16;
        }
        if (i + 8 <= n) {
            processAvx2(samples + i, 8);
            i += 8;
        }
    }
    for (; i < n; i += 4) process4(samples + i);
}

}  // namespace qndl
