// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/mic_ray_model.h"

#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "tests/support/synthetic_instrument.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qndl {
namespace {

using Vec3 = std::array<float, 3>;

// Checks the acoustic path model of a piano board by recomputing delays and gains from plain
// geometry and comparing them with what MicRayModel::compute() leaves in grid and outputs. Most
// tests start from board(), which gives a small board with round dimensions, change one or two
// parameters, run compute() and read the result per listening position. Direct, lid and floor
// paths are predicted by mirroring the position and measuring a straight distance. The later tests
// go one step back and check how the parameters themselves are derived from instrument data and
// user values, including unusable numbers and absent positions.
float dist(const Vec3& a, const Vec3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A 2 x 1.2 m board at 1 m height, one radiating cell, direct, lid and
// floor paths with distinct echo factors and unchanged delays.
RayModelParams board(const std::vector<Vec3>& positions) {
    // A spread and path gain of 1 leave the geometry visible in the results, so expected delays
    // are simply distance / 340. The reference point is the centre of the board, which is also the
    // centre of its single cell.
    RayModelParams p;
    p.length = 2.0f;
    p.width = 1.2f;
    p.boardHeight = 1.0f;
    p.keyLineY = 0.0f;
    p.soundSpeed = 340.0f;
    p.lidAngle = 0.0f;
    p.referencePoint = {1.0f, 0.6f, 1.0f};
    for (int k = 0; k < kRayKindCount; ++k) {
        p.spread[k] = 1.0f;
        p.pathGain[k] = 1.0f;
        p.echoFactor[k] = 0.1f * static_cast<float>(k + 1);
    }
    p.keys = {21.0f, 108.0f};
    p.gridMask = {1.0f};
    p.gridColumns = 1;
    for (const Vec3& v : positions) {
        p.positions.push_back({v[0], v[1], v[2]});
        // The size is read before the push, so the ids count up from 0 in the order of the
        // positions.
        p.sourceIds.push_back(static_cast<unsigned>(p.sourceIds.size()));
    }
    return p;
}

// Every path delay of an output, the earliest included, ascending.
std::vector<float> allDelays(const MicRays& r) {
    // The model keeps the earliest delay apart from pathDelays. Without paths earliestDelay merely
    // repeats refDelay, so it must not be counted as a path; hasPaths tells the two situations
    // apart.
    std::vector<float> d = r.pathDelays;
    if (r.hasPaths) d.push_back(r.earliestDelay);
    std::sort(d.begin(), d.end());
    return d;
}

// The grid of a board with that mask.
std::vector<RayGridPoint> gridOf(unsigned columns, const std::vector<float>& mask) {
    // No listening position is needed, since the grid depends on the board and its mask alone.
    RayModelParams p = board({});
    p.gridColumns = columns;
    p.gridMask = mask;
    MicRayModel m;
    m.compute(p);
    return m.grid;
}

TEST(MicRayModel, GridPointsTakeCellCentresAndCheckerboardSigns) {
    // Mask entries of 0 leave no point behind, so four cells give two points: centres (0.5, 0.3)
    // and (1.5, 0.9). Their signs are both + because each lies an even number of steps from the
    // first cell.
    const std::vector<RayGridPoint> two = gridOf(2, {1.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_EQ(two.size(), 2u);
    const float l = 2.0f, w = 1.2f;
    EXPECT_EQ(two[0].position, (Vec3{l / 4, w / 4, 1.0f}));
    EXPECT_EQ(two[1].position, (Vec3{3 * l / 4, 3 * w / 4, 1.0f}));
    EXPECT_EQ(two[0].sign, 1.0f);
    EXPECT_EQ(two[1].sign, 1.0f);

    // Column by column: with 2 x 2 all radiating, (0,0) +, (0,1) -, (1,0) -, (1,1) +.
    const std::vector<RayGridPoint> full = gridOf(2, {1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_EQ(full.size(), 4u);
    EXPECT_EQ(full[1].position[1], 3 * w / 4);
    EXPECT_EQ(full[1].sign, -1.0f);
    EXPECT_EQ(full[2].sign, -1.0f);
    EXPECT_EQ(full[3].sign, 1.0f);
}

TEST(MicRayModel, MasksThatAreNotWholeRowsRadiateNothing) {
    struct Case {
        unsigned columns;
        std::vector<float> mask;
    };
    // In turn: no columns at all, three entries that don't divide into two columns, an empty mask,
    // and a well-formed mask whose only cell is switched off.
    for (const Case& c : {Case{0, {1.0f}}, Case{2, {1.0f, 1.0f, 1.0f}}, Case{3, {}}, Case{1, {0.0f}}}) {
        RayModelParams p = board({{1.0f, 3.0f, 1.5f}});
        p.gridColumns = c.columns;
        p.gridMask = c.mask;
        MicRayModel m;
        m.compute(p);
        EXPECT_TRUE(m.grid.empty());
        ASSERT_EQ(m.outputs.size(), 1u);
        EXPECT_FALSE(m.outputs[0].hasPaths);  // silence for this board, no stop
        EXPECT_TRUE(m.outputs[0].pathDelays.empty());
        // With no path to time, the earliest delay falls back to the reference delay, and the key
        // delays are still filled for 128 keys, so a reader of the output needs no special case.
        EXPECT_EQ(m.outputs[0].earliestDelay, m.outputs[0].refDelay);
        EXPECT_EQ(m.outputs[0].keyDelays.size(), 128u);
    }
}

TEST(MicRayModel, PathKindsFollowOutlineAndBoardPlane) {
    const Vec3 point = {1.0f, 0.6f, 1.0f};  // the single cell's centre
    struct Case {
        const char* what;
        Vec3 at;
        float lidAngle;
        bool direct, lid, floor;
    };
    const float a = 0.6f;  // lid angle (radians)
    // A direct path needs the output above the board or outside the outline, and a floor path
    // needs it outside or below. A lid path needs the output on the facing side of the lid and,
    // inside the outline, above the board.
    const Case cases[] = {
        {"inside, below the board: floor only", {0.5f, 0.3f, 0.4f}, a, false, false, true},
        {"inside, above, facing the lid", {0.5f, 0.3f, 1.1f}, a, true, true, false},
        {"inside, above, behind the lid", {0.1f, 0.3f, 2.0f}, a, true, false, false},
        {"outside, above, facing the lid", {3.0f, 0.3f, 1.2f}, a, true, true, true},
        {"outside, below the board", {3.0f, 0.3f, 0.5f}, a, true, true, true},
        {"closed lid, above the board", {0.5f, 0.3f, 1.1f}, 0.0f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RayModelParams p = board({c.at});
        p.lidAngle = c.lidAngle;
        MicRayModel m;
        m.compute(p);
        const MicRays& r = m.outputs[0];
        std::vector<float> expected;
        // Heights are taken relative to the board because the lid's mirror plane passes through x
        // = 0 at board height.
        const float zr = c.at[2] - p.boardHeight;
        if (c.direct) expected.push_back(dist(c.at, point) / p.soundSpeed);
        if (c.lid) {
            // Signed distance from the lid plane, positive on the facing side. For (0.5, 0.3, 1.1)
            // it is 0.5 * 0.565 - 0.1 * 0.825 = 0.200, so there is a lid path; for (0.1, 0.3, 2.0)
            // it is about -0.77, so there is none. At angle 0 it is just -zr, which is negative
            // for an output above a closed lid.
            const float o = c.at[0] * std::sin(a) - zr * std::cos(a);
            ASSERT_GE(o, 0.0f);
            // Moving twice that distance back through the plane gives the mirror image. In the
            // second case it lands at about (0.274, 0.3, 1.430), and its straight distance to the
            // cell equals the length of the reflected path.
            const Vec3 image = {c.at[0] - 2 * o * std::sin(a), c.at[1], p.boardHeight + zr + 2 * o * std::cos(a)};
            expected.push_back(dist(image, point) / p.soundSpeed);
        }
        // The floor is the plane z = 0, so the image only changes the sign of the height.
        if (c.floor) expected.push_back(dist({c.at[0], c.at[1], -c.at[2]}, point) / p.soundSpeed);
        std::sort(expected.begin(), expected.end());
        const std::vector<float> got = allDelays(r);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6f);
        // Sorting in allDelays() would hide a wrong order, so the model's own array is checked
        // separately. Gains and echo factors belong to the delay at the same index, hence the
        // equal sizes.
        EXPECT_TRUE(std::is_sorted(r.pathDelays.begin(), r.pathDelays.end()));
        EXPECT_EQ(r.pathGains.size(), r.pathDelays.size());
        EXPECT_EQ(r.pathEchoFactors.size(), r.pathDelays.size());
    }
}

TEST(MicRayModel, LidMirrorImage) {
    // A vertical lid (90 degrees) mirrors x; a closed lid mirrors an output
    // in the board plane onto itself.
    const Vec3 point = {1.0f, 0.6f, 1.0f};
    RayModelParams p = board({{0.5f, 2.0f, 1.5f}});
    p.lidAngle = 1.5707963f;
    MicRayModel m;
    m.compute(p);
    const std::vector<float> got = allDelays(m.outputs[0]);
    // At 90 degrees the distance to the lid is x itself, 0.5, so the image sits at 0.5 - 2 * 0.5 =
    // -0.5 with y and height unchanged.
    const float lidDelay = dist({-0.5f, 2.0f, 1.5f}, point) / p.soundSpeed;
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](float d) { return std::fabs(d - lidDelay) < 1e-5f; }));

    // Here the distance to the lid is exactly 0, which still counts as facing it. The image is the
    // output itself, so the lid path ties with the direct one at about 7.2 ms, ahead of the floor
    // path at about 9.3 ms.
    RayModelParams flat = board({{3.0f, 2.0f, 1.0f}});
    MicRayModel f;
    f.compute(flat);
    const std::vector<float> flatDelays = allDelays(f.outputs[0]);
    ASSERT_EQ(flatDelays.size(), 3u);  // direct, lid at the same place, floor
    EXPECT_FLOAT_EQ(flatDelays[0], flatDelays[1]);
}

TEST(MicRayModel, SpreadZeroCollapsesABatchToItsEarliestDelay) {
    RayModelParams p = board({{1.0f, 3.0f, 2.5f}});
    // Sixteen cells in four columns, seen from outside the outline, give 16 direct and 16 floor
    // paths. One of those 32 is held as earliestDelay, which leaves 31 in pathDelays.
    p.gridColumns = 4;
    p.gridMask.assign(16, 1.0f);
    for (int k = 0; k < kRayKindCount; ++k) p.spread[k] = 0.0f;
    MicRayModel m;
    m.compute(p);
    const MicRays& r = m.outputs[0];
    // Direct, lid and floor batches each collapse to their own minimum.
    std::vector<float> distinct = allDelays(r);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), 2u);  // lid closed: direct and floor
    EXPECT_EQ(r.pathDelays.size(), 2u * 16u - 1u);

    p.spread[kRayDirect] = 1.0f;  // 1 leaves the delays unchanged
    MicRayModel u;
    u.compute(p);
    std::vector<float> d = allDelays(u.outputs[0]);
    d.erase(std::unique(d.begin(), d.end()), d.end());
    // The output at x = 1 sees the cells in mirrored pairs, so the 16 direct delays still take at
    // least 8 different values, while the floor batch stays collapsed.
    EXPECT_GT(d.size(), 3u);
}

TEST(MicRayModel, CloseSourceCountsAsOneCentimetreAndEarliestGainNormalises) {
    // An output 1 mm above the cell: the direct path counts 1 cm.
    RayModelParams p = board({{1.0f, 0.6f, 1.001f}});
    p.echoFactor[kRayDirect] = 0.0f;
    MicRayModel m;
    m.compute(p);
    // The distance has a lower limit of 0.01 m, giving about 29 microseconds instead of 2.9. This
    // also keeps a gain that divides by the squared distance from growing without bound.
    EXPECT_FLOAT_EQ(m.outputs[0].earliestDelay, 0.01f / 340.0f);

    // An output in the board plane outside the outline: the earliest (direct)
    // gain is 0, so the later gains are scaled by 1 / 0.001.
    RayModelParams q = board({{3.0f, 0.6f, 1.0f}});
    q.lidAngle = 0.5f;  // o = x sin a > 0: a lid image above the plane
    MicRayModel n;
    n.compute(q);
    const MicRays& r = n.outputs[0];
    // Path lengths are 2.00 direct, about 2.60 by the lid and 2.83 by the floor. The direct one
    // becomes the earliest, and the other two stay in the list in that order.
    ASSERT_EQ(r.pathDelays.size(), 2u);
    const Vec3 point = {1.0f, 0.6f, 1.0f};
    const Vec3 floorImage = {3.0f, 0.6f, -1.0f};
    const float dc = dist(floorImage, point);
    // A gain is the height above the board plane over the squared distance: -2 / 8 = -0.25 here.
    // Dividing by the earliest gain, held at no less than 0.001, turns it into -250.
    const float floorGain = (-1.0f - 1.0f) / (dc * dc);
    const float last = r.pathGains.back();  // the floor path is the longest
    EXPECT_NEAR(last, 1000.0f * floorGain, 1e-2f);
}

TEST(MicRayModel, KeySourcesLieOnTheKeyLine) {
    const Vec3 at = {0.7f, -0.8f, 1.4f};
    RayModelParams p = board({at});
    p.keys = {21.0f, 60.0f, 108.0f};
    MicRayModel m;
    m.compute(p);
    const MicRays& r = m.outputs[0];
    // Keys 21 to 108 span the board's length in 87 equal steps along y = 0 at board height, so key
    // 60 lies at 39 * 2 / 87 = 0.897 m.
    const auto keyDelay = [&](float k) { return dist({(k - 21.0f) * p.length / 87.0f, 0.0f, 1.0f}, at) / 340.0f; };
    EXPECT_NEAR(r.keyDelays[21], keyDelay(21), 1e-7f);
    EXPECT_NEAR(r.keyDelays[60], keyDelay(60), 1e-7f);
    EXPECT_NEAR(r.keyDelays[108], keyDelay(108), 1e-7f);
    EXPECT_EQ(r.keyDelays[0], r.keyDelays[21]);     // held below the first key
    EXPECT_EQ(r.keyDelays[127], r.keyDelays[108]);  // and above the last
    // Between listed keys it is the delay that is interpolated, not the position: key 40 is 19/39
    // of the way from key 21 to key 60. The exact distance to key 40 would give a slightly
    // different value.
    EXPECT_NEAR(r.keyDelays[40], keyDelay(21) + (keyDelay(60) - keyDelay(21)) * 19.0f / 39.0f, 1e-7f);
    EXPECT_NEAR(r.refDistance, dist(at, {1.0f, 0.6f, 1.0f}), 1e-6f);
    EXPECT_FLOAT_EQ(r.refDelay, r.refDistance / 340.0f);
    const float centre = dist(at, {1.0f, 0.6f, 1.0f});
    // The distance counts as at least 1 m. Here it is sqrt(2.21) = 1.487 m, which gives a factor
    // of about 0.964.
    EXPECT_FLOAT_EQ(r.roomFactor, std::sqrt(0.625f * std::max(centre, 1.0f)));
}

TEST(MicRayModel, OutlineIsTheCutCorner) {
    const RayModelParams p = board({});
    // The origin corner belongs to the board. Points may have two or three coordinates, and a
    // height as large as 9 has no influence. A NaN coordinate counts as outside.
    EXPECT_TRUE(MicRayModel::isInsideOutline(p, {0.0f, 0.0f}));
    EXPECT_TRUE(MicRayModel::isInsideOutline(p, {1.0f, 0.5f, 9.0f}));   // 0.4 + 0.25
    EXPECT_FALSE(MicRayModel::isInsideOutline(p, {1.9f, 1.1f, 0.0f}));  // the cut corner
    EXPECT_FALSE(MicRayModel::isInsideOutline(p, {-0.1f, 0.5f}));
    EXPECT_FALSE(MicRayModel::isInsideOutline(p, {std::nanf(""), 0.5f}));
}

TEST(MicRayModel, ParametersFromTheSetHoldFileGeometryInRange) {
    test::NoticeCapture notices;  // the faults warn once in the process
    test::SyntheticInstrument piano;
    InstrumentSubModel& b = piano.data.subModels[0];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN can't be clamped, because it compares false with any limit, so it is replaced by a
    // default. Infinite-looking but ordered numbers are held at the limit of their own sign.
    b.scalar2 = nan;             // length
    b.scalar1 = 1.0e30f;         // width
    b.scalar3 = -1.0e30f;        // board height
    b.vector1 = {1.0f, 2.0f};    // reference point of two values
    b.vector2 = {60.0f, 50.0f};  // keys not ascending
    piano.data.stereoPositions[0] = {nan, 1.0e20f, -5.0f};
    piano.param.userValues().outputMode = 1;
    piano.refresh();
    const RayModelParams p = RayModelParams::fromParam(piano.param, 0);
    EXPECT_EQ(p.length, 1.5f);
    EXPECT_EQ(p.width, kMaxGeometry);
    EXPECT_EQ(p.boardHeight, -kMaxGeometry);
    EXPECT_EQ(p.keys, (std::vector<float>{21.0f, 108.0f}));
    ASSERT_EQ(p.positions.size(), 2u);
    // Each coordinate is treated by itself: NaN becomes 0, 1.0e20 becomes the limit and the usable
    // -5 stays.
    EXPECT_EQ(p.positions[0], (std::vector<float>{0.0f, kMaxGeometry, -5.0f}));
    MicRayModel m;
    m.compute(p);
    // Limits on the inputs are only useful if squares and quotients built from them stay finite,
    // so the whole model is run at those extremes.
    for (const MicRays& r : m.outputs) {
        EXPECT_TRUE(std::isfinite(r.earliestDelay) && std::isfinite(r.refDelay));
        for (float d : r.keyDelays) EXPECT_TRUE(std::isfinite(d));
        for (float g : r.pathGains) EXPECT_TRUE(std::isfinite(g));
    }
}

// The board geometry the editor outlines is the one the paths leave from.
TEST(MicRayModel, BoardGeometryIsTheOneTheParametersUse) {
    test::SyntheticInstrument piano;
    InstrumentSubModel& b = piano.data.subModels[0];
    b.scalar2 = 2.0f;  // length
    b.scalar1 = 1.0f;  // width
    b.scalar3 = 0.8f;
    for (float size : {1.0f, 1.5f}) {
        piano.param.userValues().pianoSize = size;
        piano.param.userValues().outputMode = 1;
        piano.refresh();
        const RayModelParams p = RayModelParams::fromParam(piano.param, 0);
        const RayBoardGeometry g = rayBoardGeometry(b, size);
        // Exact equality is intended: both sides must come from the same calculation, or the drawn
        // outline could drift from the sounding one. With a stored width of 1, the scaled width
        // equals the piano size.
        EXPECT_EQ(g.length, p.length);
        EXPECT_EQ(g.width, p.width);
        EXPECT_FLOAT_EQ(g.width, size);
        EXPECT_EQ(g.boardHeight, p.boardHeight);
        EXPECT_EQ(g.keyLineY, p.keyLineY);
        EXPECT_FALSE(g.vertical);
    }
    InstrumentData none;
    InstrumentSubModel builtIn;
    builtIn.setDefaults();
    EXPECT_EQ(firstBoardOrBuiltIn(none).scalar2, builtIn.scalar2);
    // Comparing addresses shows that the instrument's own first board is returned by reference,
    // not a copy. With no boards the built-in values take its place.
    EXPECT_EQ(&firstBoardOrBuiltIn(piano.data), &b);
}

TEST(MicRayModel, VerticalBoardTurnsPositionsAndLidScalesWithPosition) {
    test::SyntheticInstrument piano;
    piano.data.subModels[0].integer1 = 1;
    piano.data.subModels[0].scalar5 = 60.0f;
    piano.param.userValues().lidPosition = 0.5f;
    piano.param.userValues().outputMode = 1;
    piano.refresh();
    const RayModelParams p = RayModelParams::fromParam(piano.param, 0);
    const std::vector<float>& s = piano.data.stereoPositions[0];
    // A vertical board is handled by turning the listener instead: (x, y, z) becomes (x, z, -y),
    // so the path geometry can stay that of a flat board.
    EXPECT_EQ(p.positions[0], (std::vector<float>{s[0], s[2], -s[1]}));
    // The lid position scales the full opening angle, 0.5 * 60 = 30 degrees, and the model takes
    // radians.
    EXPECT_FLOAT_EQ(p.lidAngle, 30.0f * 3.14159265f / 180.0f);
    EXPECT_EQ(p.sourceIds, (std::vector<unsigned>{0, 1}));
}

TEST(MicRayModel, ListenerWithoutInstrumentPositionsStandsBeforeTheKeyboard) {
    test::SyntheticInstrument piano;
    // One malformed position rules out the stereo pair as a whole, even though the other one is
    // usable.
    piano.data.stereoPositions[1] = {1.0f, 2.0f};  // not 3 values: no stereo positions
    piano.data.monoPosition.clear();
    const InstrumentSubModel& b = piano.data.subModels[0];
    for (int mode : {1, 2}) {
        piano.param.userValues().outputMode = mode;
        piano.refresh();
        EXPECT_FALSE(definesListeningPositions(piano.data, mode));
        const std::vector<float> p0 = outputPosition(piano.param, 0);
        // The default place is 1 m in front of the key line and 0.5 m above the board, centred
        // along its length. In mode 1 the two outputs move 0.1 m to either side, so they stand 0.2
        // m apart.
        const float x = 0.5f * b.scalar2 + (mode == 1 ? -0.1f : 0.0f);
        EXPECT_EQ(p0, (std::vector<float>{x, b.scalar4 - 1.0f, b.scalar3 + 0.5f}));
        if (mode == 1) EXPECT_FLOAT_EQ(outputPosition(piano.param, 1)[0], 0.5f * b.scalar2 + 0.1f);
    }
    piano.param.userValues().outputMode = 2;
    piano.data.monoPosition = {0.0f, 2.0f, 1.2f};
    piano.refresh();
    EXPECT_TRUE(definesListeningPositions(piano.data, 2));
    EXPECT_FALSE(definesListeningPositions(piano.data, 3));  // the microphone modes have none
    EXPECT_EQ(outputPosition(piano.param, 0), piano.data.monoPosition);
}

}  // namespace
}  // namespace qndl
