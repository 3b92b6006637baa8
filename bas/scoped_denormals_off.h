// SPDX-License-Identifier: GPL-3.0-or-later
// ScopedDenormalsOff: the floating-point mode of a rendering thread for the
// length of a scope.
#pragma once

#include <cstdint>

namespace qndl {

// Makes the calling thread flush denormal results and inputs to zero while
// the object lives (SSE control register), restoring the previous mode
// afterwards. Rendering code opens one around its work, so that the
// host's own threads keep their floating-point mode.
class ScopedDenormalsOff {
public:
    ScopedDenormalsOff() noexcept;
    ~ScopedDenormalsOff();
    ScopedDenormalsOff(const ScopedDenormalsOff&) = delete;
    ScopedDenormalsOff& operator=(const ScopedDenormalsOff&) = delete;

private:
    std::uint32_t saved_ = 0;
};

}  // namespace qndl
