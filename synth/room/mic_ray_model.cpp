// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/mic_ray_model.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "synth/room/mic_data_checks.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qndl {

namespace {

// Traces how one radiating board is heard at each output: the output, or its mirror image in the
// lid or the floor, is joined by straight lines to a grid of board points. `fromParam` gathers the
// inputs and holds them in range, so later stages can divide without checks of their own.
// `compute` then builds the grid once and, per output, sets the key and reference delays, the
// outline test and last the paths, which read both earlier results. The unsorted paths live in
// scratch members that the outputs reuse in turn.
inline constexpr const char* kAssertSource = "cray";
inline constexpr const char* kParamAssertSource = "marap";

using Vec3 = std::array<float, 3>;

float distance(const Vec3& a, const Vec3& b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec3 toVec3(const std::vector<float>& v) {
    QNDL_SPEC_ASSERT(kAssertSource, 51, v.size() == 3);
    return {v[0], v[1], v[2]};
}

// A key list the per-key interpolation can use: two or more finite,
// ascending keys.
bool usableKeyList(const std::vector<float>& keys) {
    if (keys.size() < 2) return false;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!std::isfinite(keys[i])) return false;
        // Equal neighbours pass, as only a step down is refused: {21, 60, 60} is usable, {21, 60,
        // 59} is not.
        if (i > 0 && keys[i] < keys[i - 1]) return false;
    }
    return true;
}

// The built-in board's values, for an instrument without any board.
const InstrumentSubModel& builtInBoard() {
    static const InstrumentSubModel board = [] {
        InstrumentSubModel b;
        b.setDefaults();
        return b;
    }();
    return board;
}

}  // namespace

bool definesListeningPositions(const InstrumentData& data, int outputMode) {
    if (outputMode == 2) return data.monoPosition.size() == 3;
    if (outputMode == 1) return data.stereoPositions[0].size() == 3 && data.stereoPositions[1].size() == 3;
    return false;
}

RayBoardGeometry rayBoardGeometry(const InstrumentSubModel& board, float pianoSize) {
    RayBoardGeometry g;
    const float size = heldInRange(pianoSize, 0.0f, kMaxGeometry, 1.0f);
    g.length = heldInRange(board.scalar2, 0.01f, kMaxGeometry, 1.5f);
    // The product is clamped again because two factors in range can leave it. A size of 0 gives
    // 0.01, which keeps later divisions by the width finite; 1.4 at size 1.5 gives 2.1 m.
    g.width = std::clamp(heldInRange(board.scalar1, 0.0f, kMaxGeometry, 1.4f) * size, 0.01f, kMaxGeometry);
    g.boardHeight = heldInRange(board.scalar3, -kMaxGeometry, kMaxGeometry, 0.7f);
    g.keyLineY = heldInRange(board.scalar4, -kMaxGeometry, kMaxGeometry, 0.0f);
    g.vertical = board.integer1 == 1;
    return g;
}

const InstrumentSubModel& firstBoardOrBuiltIn(const InstrumentData& data) {
    return data.subModels.empty() ? builtInBoard() : data.subModels[0];
}

std::vector<float> outputPosition(const Param& set, unsigned output) {
    const UserValues& user = set.userValues();
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    const bool listener = user.outputMode != 3 && user.outputMode != 4;
    if (!listener || definesListeningPositions(*data, user.outputMode)) return set.outputSourcePosition(output);
    const InstrumentSubModel& board = data->subModels.empty() ? builtInBoard() : data->subModels[0];
    const float length = heldInRange(board.scalar2, 0.01f, kMaxGeometry, 1.5f);
    const float height = heldInRange(board.scalar3, -kMaxGeometry, kMaxGeometry, 0.7f);
    const float keyLine = heldInRange(board.scalar4, -kMaxGeometry, kMaxGeometry, 0.0f);
    float x = 0.5f * length;
    if (user.outputMode != 2) x += output == 0 ? -0.1f : 0.1f;
    return {x, keyLine - 1.0f, height + 0.5f};
}

RayModelParams RayModelParams::fromParam(const Param& set, unsigned subModel) {
    const std::vector<unsigned>& sources = set.outputSources();  // "marap" 1072 when not prepared
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    QNDL_SPEC_ASSERT(kParamAssertSource, 1091, subModel < data->subModels.size());
    const InstrumentSubModel& board = data->subModels[subModel];
    const UserValues& user = set.userValues();

    RayModelParams p;
    const RayBoardGeometry geometry = rayBoardGeometry(board, user.pianoSize);
    p.length = geometry.length;
    p.width = geometry.width;
    p.boardHeight = geometry.boardHeight;
    p.keyLineY = geometry.keyLineY;
    p.soundSpeed = heldInRange(user.soundSpeed, 20.0f, 4000.0f, 340.0f);
    // The stored angle is scaled by the Lid Position: 60 degrees at 0.5 gives 30, about 0.524 rad.
    // A product that is not finite counts as a closed lid.
    const double lidDegrees = static_cast<double>(board.scalar5) * static_cast<double>(user.lidPosition);
    p.lidAngle = static_cast<float>(heldInRange(lidDegrees, 0.0, 180.0, 0.0) * 3.14159265358979323846 / 180.0);
    if (board.vector1.size() == 3 && allFinite(board.vector1)) {
        p.referencePoint = board.vector1;
        for (float& c : p.referencePoint) c = std::clamp(c, -kMaxGeometry, kMaxGeometry);
    } else {
        reportMicDataFault(MicDataFault::kReferencePoint, *data, "a board's reference point is not 3 numbers");
        p.referencePoint = {0.5f * p.length, 0.5f * p.width, p.boardHeight};
    }

    // Per-kind factors at the Lid Position: spread, gain, echo.
    const float lid = user.lidPosition;
    std::vector<float> spread, gain, echo;
    subModelTriplet(board.curve3, lid, {1.0f, 1.0f, 1.0f}, *data, spread);
    subModelTriplet(board.curve5, lid, {1.0f, 1.0f, 1.0f}, *data, gain);
    subModelTriplet(board.curve4, lid, {0.0f, 0.0f, 0.0f}, *data, echo);
    for (int k = 0; k < kRayKindCount; ++k) {
        p.spread[k] = heldInRange(spread[k], 0.0f, 100.0f, 1.0f);
        p.pathGain[k] = heldInRange(gain[k], -kMaxGeometry, kMaxGeometry, 0.0f);
        p.echoFactor[k] = heldInRange(echo[k], -1.0f, 1.0f, 0.0f);
    }

    // The board's own key list wins over the instrument's. The check below runs on whichever was
    // taken, since `computeKeyDelays` asserts two or more keys.
    p.keys = board.vector2.empty() ? data->instrumentExtras.micPathNotes : board.vector2;
    if (!usableKeyList(p.keys)) {
        reportMicDataFault(MicDataFault::kKeyList, *data, "a board's key list is not two or more ascending keys");
        p.keys = {21.0f, 108.0f};
    }
    p.gridMask = board.vector7;
    p.gridColumns = board.integer2 > 0 ? static_cast<unsigned>(board.integer2) : 0u;

    p.sourceIds = sources;
    p.positions.resize(sources.size());
    for (unsigned i = 0; i < sources.size(); ++i) {
        std::vector<float> pos = outputPosition(set, i);
        QNDL_SPEC_ASSERT(kAssertSource, 26, pos.size() == 3);
        for (float& c : pos) c = heldInRange(c, -kMaxGeometry, kMaxGeometry, 0.0f);
        // The board keeps its flat geometry and the output is turned instead: (1, -2, 1.5) becomes
        // (1, 1.5, 2). The range is symmetric, so the sign change cannot leave it.
        if (geometry.vertical) pos = {pos[0], pos[2], -pos[1]};
        p.positions[i] = pos;
    }
    return p;
}

void MicRayModel::buildGrid(const RayModelParams& p) {
    QNDL_SPEC_ASSERT(kAssertSource, 191, grid.empty());
    const unsigned columns = p.gridColumns;
    const size_t n = p.gridMask.size();
    // The zero test comes first because the modulo and the division need a divisor; the last test
    // catches an empty mask, whose remainder is 0 too.
    if (columns == 0 || n % columns != 0 || n / columns == 0) return;  // radiates nothing
    const unsigned rows = static_cast<unsigned>(n / columns);
    const float cellX = p.length / static_cast<float>(columns);
    const float cellY = p.width / static_cast<float>(rows);
    for (unsigned i = 0; i < columns; ++i) {
        for (unsigned j = 0; j < rows; ++j) {
            if (p.gridMask[static_cast<size_t>(j) * columns + i] == 0.0f) continue;
            RayGridPoint point;
            point.position = {cellX * (static_cast<float>(i) + 0.5f), cellY * (static_cast<float>(j) + 0.5f),
                              p.boardHeight};
            // The sign follows the cell's indices, not the number of points made, so cells left
            // out by the mask do not disturb the checkerboard.
            point.sign = (i + j) % 2 == 1 ? -1.0f : 1.0f;
            grid.push_back(point);
        }
    }
}

bool MicRayModel::isInsideOutline(const RayModelParams& p, const std::vector<float>& position) {
    QNDL_SPEC_ASSERT(kAssertSource, 206, position.size() == 2 || position.size() == 3);
    const float x = position[0], y = position[1];
    // The slanted limit cuts off the corner between the tail and the highest keys: at y = W it
    // leaves x up to L / 2, at x = L it leaves y up to W / 3. Height plays no part here.
    return x >= 0.0f && x <= p.length && y >= 0.0f && y <= p.width && 0.8f * x / p.length + 0.6f * y / p.width <= 1.0f;
}

void MicRayModel::computeKeyDelays(const RayModelParams& p, MicRays& out) const {
    const Vec3 at = toVec3(out.position);
    QNDL_SPEC_ASSERT(kAssertSource, 56, p.keys.size() >= 2);
    std::vector<float> delays(p.keys.size());
    for (size_t i = 0; i < p.keys.size(); ++i) {
        // Key 21 lies at x = 0 and key 108 at x = L, so key 50 is at a third of L. A listed key
        // outside that span continues the line past the ends.
        const Vec3 key = {(p.keys[i] - 21.0f) * p.length / 87.0f, p.keyLineY, p.boardHeight};
        delays[i] = distance(key, at) / p.soundSpeed;
    }
    out.keyDelays.resize(128);
    for (int m = 0; m < 128; ++m)
        out.keyDelays[static_cast<size_t>(m)] = piecewiseLinear<float>(p.keys, delays, static_cast<float>(m), true);
    out.refDistance = euclideanDistance(out.position, p.referencePoint);
    out.refDelay = out.refDistance / p.soundSpeed;
}

// Appends one path per grid point. `source` is the output or its mirror image, so a reflected path
// is measured as one straight line from the image.
void MicRayModel::addPaths(const RayModelParams& p, const Vec3& source, int kind) {
    const float spread = p.spread[kind], gain = p.pathGain[kind], echo = p.echoFactor[kind];
    const size_t first = delays_.size();
    float minimum = 1000000.0f;
    for (const RayGridPoint& point : grid) {
        // The lower limit of 1 cm keeps the division by the squared distance finite when the
        // output touches a grid point.
        const float dc = std::max(distance(source, point.position), 0.01f);
        const float delay = dc / p.soundSpeed;
        delays_.push_back(delay);
        minimum = std::min(minimum, delay);
        // A source 2 m straight above a positive point gives 2 / 4 = 0.5 before the kind's gain.
        // An image below the board has a negative height, which flips the sign.
        gains_.push_back((source[2] - p.boardHeight) * point.sign / (dc * dc) * gain);
        echoes_.push_back(echo);
    }
    // Stretches this kind's delays about its earliest one: with a minimum of 5 ms and a spread of
    // 2, a path of 6 ms moves to 7 ms. The gains keep the true distance, and starting at `first`
    // leaves the kinds added before untouched.
    for (size_t i = first; i < delays_.size(); ++i) delays_[i] = minimum + (delays_[i] - minimum) * spread;
}

void MicRayModel::tracePaths(const RayModelParams& p, MicRays& out) {
    const Vec3 at = toVec3(out.position);
    const float x = at[0], y = at[1], z = at[2];
    const float zRel = z - p.boardHeight;
    const Vec3 centre = {0.5f * p.length, 0.5f * p.width, p.boardHeight};
    out.roomFactor = std::sqrt(0.625f * std::max(distance(at, centre), 0.5f * p.length));
    delays_.clear();
    gains_.clear();
    echoes_.clear();
    delays_.reserve(3 * grid.size());
    gains_.reserve(3 * grid.size());
    echoes_.reserve(3 * grid.size());

    // Chooses the kinds. Over the outline and below the board, the floor path alone remains; over
    // the outline but not below the board, the floor is left out; outside the outline, direct and
    // floor paths both count.
    const bool underBoard = out.insideOutline && z < p.boardHeight;
    if (!underBoard) {
        addPaths(p, at, kRayDirect);
        const float sinA = std::sin(p.lidAngle), cosA = std::cos(p.lidAngle);
        // o is the signed distance to the lid's plane, hinged along x = 0 at board height. From o
        // = 0 up the output faces the reflecting side and its image lies 2 o across the plane: at
        // 45 degrees, x = 1 and zRel = 0 give o = 0.707 and an image at x = 0, zRel = 1. A closed
        // lid gives o = -zRel, so an output above the board gets no lid path.
        const float o = x * sinA - zRel * cosA;
        if (o >= 0.0f) addPaths(p, {x - 2.0f * o * sinA, y, p.boardHeight + zRel + 2.0f * o * cosA}, kRayLid);
    }
    if (!out.insideOutline || underBoard) addPaths(p, {x, y, -z}, kRayFloor);

    out.pathDelays.clear();
    out.pathGains.clear();
    out.pathEchoFactors.clear();
    out.hasPaths = !delays_.empty();
    if (!out.hasPaths) {
        out.earliestDelay = out.refDelay;
        return;
    }
    order_.resize(delays_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    // On equal delays the stable sort keeps the direct path ahead of lid and floor. The order
    // matters because the first entry sets the sign and scale of the others.
    std::stable_sort(order_.begin(), order_.end(), [this](unsigned a, unsigned b) { return delays_[a] < delays_[b]; });
    const float g0 = gains_[order_[0]];
    out.earliestDelay = delays_[order_[0]];
    // Scales the gains so that the earliest path stands for +1: with g0 = -0.5, f is -2 and a gain
    // of 0.25 becomes -0.5. The limit of 0.001 caps f at 1000 when the earliest path is very weak.
    const float f = (g0 < 0.0f ? -1.0f : 1.0f) / std::max(std::fabs(g0), 0.001f);
    const size_t rest = order_.size() - 1;
    out.pathDelays.reserve(rest);
    out.pathGains.reserve(rest);
    out.pathEchoFactors.reserve(rest);
    for (size_t i = 1; i < order_.size(); ++i) {
        out.pathDelays.push_back(delays_[order_[i]]);
        out.pathGains.push_back(f * gains_[order_[i]]);
        out.pathEchoFactors.push_back(echoes_[order_[i]]);
    }
    QNDL_SPEC_ASSERT(
        kAssertSource, 148,
        out.pathGains.size() == out.pathDelays.size() && out.pathEchoFactors.size() == out.pathDelays.size());
}

void MicRayModel::compute(const RayModelParams& p) {
    buildGrid(p);
    outputs.resize(p.positions.size());
    for (size_t i = 0; i < outputs.size(); ++i) {
        MicRays& out = outputs[i];
        QNDL_SPEC_ASSERT(kAssertSource, 221, i < p.sourceIds.size() && p.sourceIds[i] <= 4);
        out.sourceId = p.sourceIds[i];
        out.position = p.positions[i];
        computeKeyDelays(p, out);
        out.insideOutline = isInsideOutline(p, out.position);
        tracePaths(p, out);
        QNDL_SPEC_ASSERT(kAssertSource, 228, !out.keyDelays.empty());
    }
}

}  // namespace qndl
