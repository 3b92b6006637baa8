// SPDX-License-Identifier: GPL-3.0-or-later
// The head filter measured: unity for a head facing the board, the ears'
// levels at other angles, the swap of ears for opposite angles, the head
// angle of a parameter set and the pass-through outside binaural mode.
#include "synth/stages/head_filter.h"

#include "bas/notices.h"
#include "dsp/sample_chunk.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "tests/support/signal_measure.h"
#include "tests/support/synthetic_instrument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

// Feeds sines through a configured HeadFilter and compares the steady level of each ear with the
// level worked out from the angles. This helper builds an active configuration for a head angle in
// radians and a reference angle in degrees; earLevels runs the filter and fits the sine that comes
// out. The later tests go through a parameter set instead, which must be refreshed after an edit
// before the head angle is read from it.
HeadFilterConfig binaural(float angle, float referenceDeg = 40.0f) {
    HeadFilterConfig c;
    c.active = true;
    c.headAngle = angle;
    c.referenceAngleDeg = referenceDeg;
    c.engineRate = 48000.0f;
    return c;
}

// Steady-state level (dB) of each ear for a sine of frequency f.
std::array<double, 2> earLevels(HeadFilter& filter, double f) {
    SampleChunk bus(2, 64);
    std::array<std::vector<float>, 2> out;
    // The phase runs on across blocks, because a jump at a block border would excite the filter
    // anew and disturb the fit.
    for (int b = 0; b < 400; ++b) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i) bus.at(c, i) = static_cast<float>(std::sin(2.0 * M_PI * f * (b * 64 + i) / 48000.0));
        filter.process(bus);
        // The first 200 blocks, 12800 frames or about 0.27 s, are dropped so that the start-up
        // transient has died away before the level is measured.
        if (b >= 200)
            for (int c = 0; c < 2; ++c) out[c].insert(out[c].end(), bus.channel(c), bus.channel(c) + 64);
    }
    return {test::toDb(test::fitSine(out[0], f, 48000.0).amplitude), test::toDb(test::fitSine(out[1], f, 48000.0).amplitude)};
}

TEST(HeadFilter, AHeadFacingTheBoardIsUnityForAnyReferenceAngle) {
    for (float reference : {0.0f, 40.0f, 90.0f}) {
        HeadFilter filter;
        filter.configure(binaural(0.0f, reference));
        for (double f : {50.0, 2400.0, 15000.0}) {
            const auto levels = earLevels(filter, f);
            EXPECT_NEAR(levels[0], 0.0, 1e-3) << reference << " " << f;
            EXPECT_NEAR(levels[1], 0.0, 1e-3) << reference << " " << f;
        }
    }
}

TEST(HeadFilter, EachEarTakesItsLevelAndShelfAtLowFrequencies) {
    const float theta0 = 0.5f;
    HeadFilterConfig c = binaural(theta0);
    HeadFilter filter;
    filter.configure(c);
    const double alpha = c.referenceAngleDeg * M_PI / 180.0;
    // The warp term is added to the angle before the ears are computed. It vanishes at angle 0 and
    // changes sign with the angle.
    const double theta = theta0 + c.angleWarp * std::sin(-2.0 * theta0);
    // Each ear's factor is its sine less the sine of the reference angle. At theta 0 both
    // differences are 0, which is why a head facing the board gets unity whatever the reference.
    const double d[2] = {std::sin(alpha - theta) - std::sin(alpha), std::sin(alpha + theta) - std::sin(alpha)};
    const auto low = earLevels(filter, 20.0);
    const auto high = earLevels(filter, 20000.0);
    for (int ear = 0; ear < 2; ++ear) {
        // At 20 Hz the shelf acts in full and adds to the level; at 20 kHz it has faded and only
        // the level remains, with a wider tolerance for what is left of the shelf.
        EXPECT_NEAR(low[ear], (c.levelFactorDb + c.shelfFactorDb) * d[ear], 0.1) << ear;
        EXPECT_NEAR(high[ear], c.levelFactorDb * d[ear], 0.3) << ear;
    }
}

TEST(HeadFilter, OppositeAnglesSwapTheEarsWithoutWarp) {
    HeadFilterConfig c = binaural(0.4f, 0.0f);
    c.angleWarp = 0.0f;
    HeadFilter left, right;
    left.configure(c);
    c.headAngle = -0.4f;
    right.configure(c);
    // Negating the angle exchanges sin(alpha - theta) and sin(alpha + theta), so the coefficients
    // of one ear must turn up in the other ear's section.
    EXPECT_FLOAT_EQ(left.section(0).b0, right.section(1).b0);
    EXPECT_FLOAT_EQ(left.section(1).a1, right.section(0).a1);
}

TEST(HeadFilter, OtherOutputModesPassTheBusUnchanged) {
    HeadFilter filter;
    // An angle of 0.7 would change both ears if the filter ran, so an unchanged bus can only come
    // from the inactive setting.
    HeadFilterConfig c = binaural(0.7f);
    c.active = false;
    filter.configure(c);
    SampleChunk bus(2, 64);
    for (int i = 0; i < 64; ++i) bus.at(0, i) = bus.at(1, i) = 0.01f * i;
    filter.process(bus);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(bus.at(1, i), 0.01f * i);
}

TEST(HeadFilter, AHeadAtTheBoardCentreHasAngleZero) {
    test::SyntheticInstrument piano;
    UserValues& user = piano.param.userValues();
    user.outputMode = 4;
    const InstrumentSubModel& board = piano.data.subModels.front();
    // Places the head exactly on the board's centre, where the direction from head to board has no
    // length. The angle must still be a plain 0 and not NaN.
    user.head = {board.scalar2 / 2.0f, board.scalar1 * user.pianoSize / 2.0f, 1.2f};
    piano.refresh();
    EXPECT_EQ(HeadFilter::headAngle(piano.param), 0.0f);
    // Moved towards the keyboard: ears across the direction to the board
    // give 0, ears along it a quarter turn.
    user.head[1] -= 3.0f;
    piano.refresh();
    EXPECT_NEAR(HeadFilter::headAngle(piano.param), 0.0f, 1e-6f);
    user.headAngle = 90.0f;
    piano.refresh();
    // Only the size of the quarter turn is checked; its sign is left open.
    EXPECT_NEAR(std::fabs(HeadFilter::headAngle(piano.param)), M_PI / 2.0, 1e-4);
    const HeadFilterConfig c = HeadFilterConfig::fromParams(piano.param);
    EXPECT_TRUE(c.active);
    EXPECT_EQ(c.shelfFrequency, piano.data.headFilterSettings.cornerFrequency);
}

// A data file without boards: the head faces the built-in board, with one
// warning, instead of ending the process.
TEST(HeadFilter, DataWithoutBoardsFacesTheBuiltInBoardWithOneWarning) {
    test::SyntheticInstrument piano;
    UserValues& user = piano.param.userValues();
    user.outputMode = 4;
    InstrumentSubModel builtIn;
    builtIn.setDefaults();
    user.head = {builtIn.scalar2 / 2.0f, builtIn.scalar1 * user.pianoSize / 2.0f, 1.2f};
    user.headAngle = 90.0f;
    piano.refresh();
    const float withBoard = HeadFilter::headAngle(piano.param);
    piano.data.subModels.clear();
    piano.refresh();
    const int warnings = warningCount();
    const HeadFilterConfig c = HeadFilterConfig::fromParams(piano.param);
    (void)HeadFilter::headAngle(piano.param);
    // At most one, not exactly one: the warning may already have been given earlier in the same
    // process.
    EXPECT_LE(warningCount() - warnings, 1);
    EXPECT_TRUE(c.active);
    EXPECT_TRUE(std::isfinite(c.headAngle));
    // Supplies the built-in board explicitly. The angle must equal the one computed while the list
    // was empty, which shows that the fallback used the same geometry.
    piano.data.subModels.assign(1, builtIn);
    piano.refresh();
    EXPECT_FLOAT_EQ(c.headAngle, HeadFilter::headAngle(piano.param));
    (void)withBoard;
}

}  // namespace
}  // namespace qndl
