// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/scoped_denormals_off.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>

namespace qndl {
namespace {
// On x86 this sets two bits of the calling thread's SSE control register and later puts the saved
// register back; elsewhere it does nothing.
constexpr std::uint32_t kFlushToZero = 0x8000;
constexpr std::uint32_t kDenormalsAreZero = 0x0040;
}  // namespace

ScopedDenormalsOff::ScopedDenormalsOff() noexcept : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
}

// Restores the whole register, so nested objects must end in reverse order.
ScopedDenormalsOff::~ScopedDenormalsOff() noexcept { _mm_setcsr(saved_); }

}  // namespace qndl
#else
namespace qndl {
ScopedDenormalsOff::ScopedDenormalsOff() noexcept {}
ScopedDenormalsOff::~ScopedDenormalsOff() noexcept {}
}  // namespace qndl
#endif
