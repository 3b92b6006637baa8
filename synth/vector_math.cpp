// SPDX-License-Identifier: GPL-3.0-or-later
// Polynomial exponential, sine and cosine in SSE2: range reduction to
// [-ln2/2, ln2/2] and [-pi/4, pi/4], minimax polynomials of single
// precision.
#include "synth/vector_math.h"

#include <emmintrin.h>

namespace qndl::vmath {
namespace {

inline __m128 exp4(__m128 x) {
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-87.3f)), _mm_set1_ps(88.37f));
    const __m128i n = _mm_cvtps_epi32(_mm_mul_ps(x, _mm_set1_ps(1.44269504088896341f)));
    const __m128 nf = _mm_cvtepi32_ps(n);
    // r = x - n ln2 in two parts, exact for the first.
    __m128 r = _mm_sub_ps(x, _mm_mul_ps(nf, _mm_set1_ps(0.693359375f)));
    r = _mm_sub_ps(r, _mm_mul_ps(nf, _mm_set1_ps(-2.12194440e-4f)));
    __m128 p = _mm_set1_ps(1.9875691500e-4f);
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(1.3981999507e-3f));
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(8.3334519073e-3f));
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(4.1665795894e-2f));
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(1.6666665459e-1f));
    p = _mm_add_ps(_mm_mul_ps(p, r), _mm_set1_ps(5.0000001201e-1f));
    p = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(p, r), r), _mm_add_ps(r, _mm_set1_ps(1.0f)));
    // 2^n through the exponent field; n >= -126 after the clamp, and the
    // smallest results stay normal or become the product's denormal-free 0.
    const __m128i e = _mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(p, _mm_castsi128_ps(e));
}

// Reduces x by multiples of pi/2: r in [-pi/4, pi/4] and the quadrant.
inline __m128 reduce(__m128 x, __m128i& quadrant) {
    quadrant = _mm_cvtps_epi32(_mm_mul_ps(x, _mm_set1_ps(0.636619772367581343f)));
    const __m128 j = _mm_cvtepi32_ps(quadrant);
    __m128 r = _mm_sub_ps(x, _mm_mul_ps(j, _mm_set1_ps(1.5703125f)));
    r = _mm_sub_ps(r, _mm_mul_ps(j, _mm_set1_ps(4.837512969970703125e-4f)));
    r = _mm_sub_ps(r, _mm_mul_ps(j, _mm_set1_ps(7.54978995489188216e-8f)));
    return r;
}

inline __m128 sinPoly(__m128 r) {
    const __m128 z = _mm_mul_ps(r, r);
    __m128 p = _mm_set1_ps(-1.9515295891e-4f);
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(8.3321608736e-3f));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(-1.6666654611e-1f));
    return _mm_add_ps(_mm_mul_ps(_mm_mul_ps(p, z), r), r);
}

inline __m128 cosPoly(__m128 r) {
    const __m128 z = _mm_mul_ps(r, r);
    __m128 p = _mm_set1_ps(2.443315711809948e-5f);
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(-1.388731625493765e-3f));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(4.166664568298827e-2f));
    return _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_mul_ps(p, z), z), _mm_mul_ps(z, _mm_set1_ps(0.5f))),
                      _mm_set1_ps(1.0f));
}

inline __m128 select(__m128i mask, __m128 a, __m128 b) {
    const __m128 m = _mm_castsi128_ps(mask);
    return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
}

// sin(x) = +-sin(r) or +-cos(r) by quadrant; cos(x) is sin(x + pi/2), the
// quadrant shifted by one.
inline __m128 sinCos4(__m128 x, int shift) {
    __m128i q;
    const __m128 r = reduce(x, q);
    q = _mm_add_epi32(q, _mm_set1_epi32(shift));
    const __m128 s = sinPoly(r), c = cosPoly(r);
    const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2);
    const __m128i useCos = _mm_cmpeq_epi32(_mm_and_si128(q, one), one);
    const __m128i negate = _mm_cmpeq_epi32(_mm_and_si128(q, two), two);
    const __m128 v = select(useCos, c, s);
    return _mm_xor_ps(v, _mm_and_ps(_mm_castsi128_ps(negate), _mm_set1_ps(-0.0f)));
}

template <class F>
inline void apply(float* out, const float* in, unsigned n, F f) {
    unsigned i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(out + i, f(_mm_loadu_ps(in + i)));
    if (i < n) {
        float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (unsigned k = i; k < n; ++k) t[k - i] = in[k];
        _mm_storeu_ps(t, f(_mm_loadu_ps(t)));
        for (unsigned k = i; k < n; ++k) out[k] = t[k - i];
    }
}

}  // namespace

void expf(float* out, const float* in, unsigned n) noexcept { apply(out, in, n, exp4); }
void sinf(float* out, const float* in, unsigned n) noexcept {
    apply(out, in, n, [](__m128 x) { return sinCos4(x, 0); });
}
void cosf(float* out, const float* in, unsigned n) noexcept {
    apply(out, in, n, [](__m128 x) { return sinCos4(x, 1); });
}

}  // namespace qndl::vmath
