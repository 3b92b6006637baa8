// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand's key struck again under the pedal while it rings: the
// new voice takes the older string vibration over (restrike folding), and
// the sound is the one both voices give apart.
#include "params/engine/engine_event.h"
#include "tests/instruments/rig/instrument_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qndl {
namespace {

struct RestrikeTake {
    test::NoteTake take;
    unsigned voicesAfterFold = 0;
    size_t secondStrikeAt = 0;
};

RestrikeTake playRestrike(test::InstrumentRig& rig, bool fold, int key, int v1, int v2, double gap) {
    RestrikeTake r;
    rig.reset();
    rig.setRestrikeFolding(fold);
    rig.post(kEngineEventSustain, 0, 1.0f);
    rig.render(0.05, r.take);
    rig.post(kEngineEventNoteOn, key, static_cast<float>(v1) / 127.0f);
    rig.render(gap - 0.03, r.take);
    rig.post(kEngineEventNoteOff, key, 0.5f);
    rig.render(0.03, r.take);
    r.secondStrikeAt = r.take.left.size();
    rig.post(kEngineEventNoteOn, key, static_cast<float>(v2) / 127.0f);
    rig.render(0.5, r.take);
    r.voicesAfterFold = rig.voicesInUse();
    rig.render(1.5, r.take);
    return r;
}

double largest(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to) {
    double d = 0.0;
    const size_t end = std::min({to, a.size(), b.empty() ? a.size() : b.size()});
    for (size_t i = from; i < end; ++i)
        d = std::max(d, std::fabs(static_cast<double>(a[i]) - (b.empty() ? 0.0 : b[i])));
    return d;
}

// Folded and plain: the same sound up to the fold (60 ms after the second
// strike), then as close as two runs of the single-precision partials whose
// roundings differ (see RestrikeFold.TheFoldedVoiceSoundsAsBothVoices; the
// walk is widest for the bass, whose partials turn least per sample): at
// least 50 dB under the take's peak over 2 s. The older voice is gone once
// its attack has ended, unless partials of it found no match (a softer
// blow again keeps fewer of the bass's upper partials).
TEST(GrandRestrike, AKeyStruckAgainUnderThePedalSoundsAsBothStrikes) {
    test::InstrumentRig rig;
    ASSERT_TRUE(rig.built());
    struct Case {
        int key, v1, v2;
        double gap;
        unsigned voicesFolded;
    };
    const Case cases[] = {{36, 100, 70, 0.4, 2}, {60, 80, 80, 0.25, 1}, {60, 60, 110, 0.6, 1}, {84, 110, 50, 0.3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " v " << c.v1 << "/" << c.v2 << " gap " << c.gap);
        const RestrikeTake plain = playRestrike(rig, false, c.key, c.v1, c.v2, c.gap);
        const RestrikeTake folded = playRestrike(rig, true, c.key, c.v1, c.v2, c.gap);
        ASSERT_EQ(plain.take.left.size(), folded.take.left.size());
        EXPECT_TRUE(folded.take.allNormal);
        const std::vector<float>& a = plain.take.left;
        const std::vector<float>& b = folded.take.left;
        const size_t foldAt = plain.secondStrikeAt + static_cast<size_t>(0.06 * test::InstrumentRig::kRate);
        const double peak = largest(a, {}, 0, a.size());
        ASSERT_GT(peak, 1e-3);
        EXPECT_LE(largest(a, b, 0, foldAt), 3.1622776601683795e-06);
        EXPECT_LE(largest(a, b, foldAt, a.size()), 3.1622776601683795e-3 * peak);
        EXPECT_EQ(plain.voicesAfterFold, 2u);
        EXPECT_EQ(folded.voicesAfterFold, c.voicesFolded);
    }
    rig.setRestrikeFolding(true);
}

}  // namespace
}  // namespace qndl
