// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/scoped_denormals_off.h"

#include <gtest/gtest.h>

#include <limits>
#include <xmmintrin.h>

using namespace qndl;

// Checks that halving the smallest normal float gives zero while the scope object lives, and that
// leaving the scope restores the SSE control register.
TEST(Fpu, DenormalsFlushOnlyInsideTheScope) {
    const unsigned before = _mm_getcsr();
    // volatile forces the halving to happen at run time, under the register's current setting.
    volatile float tiny = std::numeric_limits<float>::min();
    {
        ScopedDenormalsOff scope;
        volatile float half = tiny * 0.5f;
        EXPECT_EQ(half, 0.0f);
    }
    EXPECT_EQ(_mm_getcsr(), before);
    volatile float half = tiny * 0.5f;
    EXPECT_GT(half, 0.0f);
}
