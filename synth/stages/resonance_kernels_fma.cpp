// SPDX-License-Identifier: GPL-3.0-or-later
// The resonance bank's AVX2 kernel with fused multiply-adds. The step's
// chain from one output to the next is one fused multiply-add (the term of
// y[n-2] and the input is ready a step earlier), where the plain form waits
// on a multiply and two adds; no other multiply and add is fused (no
// contraction, see CMakeLists.txt).
#include "synth/stages/resonance_kernels.h"

#include "bas/cpu_info.h"
#include "synth/voice/oscillator_bank.h"

#include <immintrin.h>

#define QNDL_RESONATOR_TARGET __attribute__((target("avx2,fma")))
#include "synth/voice/resonator_passes.h"

namespace qndl::bank_kernels {
namespace {

struct FusedStep {
    QNDL_RESONATOR_TARGET static __m256 step(__m256 a, __m256 b, __m256 c, __m256 x, __m256 y1, __m256 y2) {
        return _mm256_fmadd_ps(b, y1, _mm256_fmadd_ps(c, y2, _mm256_mul_ps(a, x)));
    }
};

}  // namespace

QNDL_RESONATOR_TARGET void harpAvx2Fma(float* state, const float* coefs, int groups, const float* input, float* out,
                                       int frames, float* scratch) noexcept {
    resonator_passes::resonatorPasses<FusedStep>(state, coefs, groups, input, out, frames, scratch);
}

bool harpFmaAvailable() noexcept {
    static const bool available = bankAvx2Available() && (cpuFeatures() & kCpuFma) != 0;
    return available;
}

}  // namespace qndl::bank_kernels
