// SPDX-License-Identifier: GPL-3.0-or-later
// The resonance bank's fused multiply-add kernel: the contract of
// do_harp_sse_asm (synth/voice/oscillator_bank.h), each resonator stepped
// as y = fma(b, y1, fma(c, y2, a x)). Its rounding is not the plain
// kernels' (fewer roundings, so it stays at least as close to the exact
// filter); the layout, the passes and the order of the sums are theirs.
// Only the kernel's file carries the AVX2 and FMA targets; the bank calls
// it only where the processor has both.
// Threads: audio (no lock, no allocation)
#pragma once

namespace qndl::bank_kernels {

void harpAvx2Fma(float* state, const float* coefs, int groups, const float* input, float* out, int frames,
                 float* scratch) noexcept;

// True when the processor and the system run AVX2 and FMA; asked once.
bool harpFmaAvailable() noexcept;

}  // namespace qndl::bank_kernels
