// SPDX-License-Identifier: GPL-3.0-or-later
// The resonance bank's kernels heard through the processor: the opening of
// the pedalled piece (the bank ringing under the sustain pedal) rendered
// with the plain kernel, the fused multiply-add kernel and the exact
// double-precision filter, at host blocks of 64, 256 and 1024 frames. Float
// resonators ringing for seconds near the unit circle wander from the exact
// filter by their rounding: the plain render lies about -107 dBFS from the
// exact one here (and the fused render about as far from the plain one);
// the fused render lies within -110 dBFS of the exact one, some 10 dB
// nearer than the plain render.
#include "plugin/processor.h"
#include "plugin/render_cli/midi_file_events.h"
#include "synth/stages/resonance_bank.h"
#include "tests/instruments/rig/player_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qndl {
namespace {

using test::PlayerRig;
using test::PlayerTake;

constexpr double kPieceSeconds = 8.0;

// The largest difference of two takes, dBFS.
double peakDifferenceDb(const PlayerTake& a, const PlayerTake& b) {
    double peak = 0.0;
    for (size_t i = 0; i < std::min(a.left.size(), b.left.size()); ++i)
        peak = std::max({peak, std::fabs(double(a.left[i]) - b.left[i]), std::fabs(double(a.right[i]) - b.right[i])});
    return 20.0 * std::log10(std::max(peak, 1e-20));
}

// The default kernel put back however the test ends.
struct ScopedHarpPath {
    explicit ScopedHarpPath(HarpPath path) : before(defaultHarpPath()) { setDefaultHarpPath(path); }
    ~ScopedHarpPath() { setDefaultHarpPath(before); }
    HarpPath before;
};

TEST(ResonanceKernelRender, TheFusedKernelIsHeardNearerTheExactFilterThanThePlainOne) {
    HarpImpl_SIMD probe;
    probe.setPath(HarpPath::kAvx2Fma);
    if (probe.path() != HarpPath::kAvx2Fma) GTEST_SKIP() << "no FMA on this processor";
    PlayerRig rig;
    std::string error;
    const MidiFileEvents events = PlayerRig::openingOf("speed_pedalled.mid", kPieceSeconds, error);
    ASSERT_TRUE(error.empty()) << error;
    const auto take = [&](HarpPath path, int block) {
        const ScopedHarpPath chosen(path);
        const auto processor = rig.processorWith("Concert", error);
        EXPECT_NE(processor, nullptr) << error;
        return processor ? rig.render(*processor, events, kPieceSeconds, block) : PlayerTake{};
    };
    for (int block : {64, 256, 1024}) {
        SCOPED_TRACE(block);
        const PlayerTake exact = take(HarpPath::kExact, block), plain = take(HarpPath::kAvx2, block),
                         fused = take(HarpPath::kAvx2Fma, block);
        ASSERT_TRUE(exact.rendered && plain.rendered && fused.rendered);
        ASSERT_GT(exact.peak(), 0.1);
        const double plainOff = peakDifferenceDb(plain, exact), fusedOff = peakDifferenceDb(fused, exact);
        EXPECT_LT(fusedOff, -110.0);
        EXPECT_LT(fusedOff, plainOff - 6.0);
    }
}

}  // namespace
}  // namespace qndl
