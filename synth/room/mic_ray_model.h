// SPDX-License-Identifier: GPL-3.0-or-later
// Microphone ray model (`MicRayModel`): the sound paths from one radiating
// board of the instrument to every output source (a microphone, a listening
// position or an ear). The board is a grid of small radiating points with
// checkerboard signs; each point reaches an output directly, by a reflection
// on the opened lid and by a reflection on the floor. Per output the model
// also gives the delay of every key, the distance to the instrument's
// reference point and the room factor that sets its share of reverberation.
//
// Units: metres, m/s, seconds; the lid angle in radians (the instrument
// stores degrees). Axes: x along the keyboard from the lowest key, y from the
// keyboard towards the tail, z the height above the floor (z = 0).
//
// Threads: model-update
//
// Failure: geometry comes from files, so `RayModelParams::fromParam` holds
// it in range: a number that is not finite takes a neutral value, lengths
// and positions are held within +-kMaxGeometry metres, a key list that is
// not ascending or has fewer than two keys becomes {21, 108}, a grid whose
// mask is not a whole number of rows radiates nothing, each with one warning
// per kind in the process. An output that no path reaches (no radiating
// point, or below the board without floor) has `hasPaths` false: it hears
// nothing of this board. Only broken invariants of the code assert ("cray").
//
//   RayModelParams p = RayModelParams::fromParam(set, board);
//   MicRayModel model;
//   model.compute(p);  // model.outputs[i] for output source i
#pragma once

#include <array>
#include <vector>

namespace qndl {

class Param;
struct InstrumentData;
struct InstrumentSubModel;

inline constexpr float kMaxGeometry = 1000.0f;  // metres, any coordinate or length

// Path kinds, the index of the per-kind factors.
enum RayPathKind : int { kRayDirect = 0, kRayLid = 1, kRayFloor = 2, kRayKindCount = 3 };

// The inputs of one computation.
struct RayModelParams {
    float length = 0.0f;       // L along x
    float width = 0.0f;        // W along y (board width x Piano Size)
    float boardHeight = 0.0f;  // zb
    float keyLineY = 0.0f;     // y of the keys' sound sources
    float soundSpeed = 340.0f;
    float lidAngle = 0.0f;              // radians
    std::vector<float> referencePoint;  // 3 values
    float spread[kRayKindCount] = {1.0f, 1.0f, 1.0f};
    float pathGain[kRayKindCount] = {1.0f, 1.0f, 1.0f};
    float echoFactor[kRayKindCount] = {0.0f, 0.0f, 0.0f};
    std::vector<float> keys;      // ascending MIDI keys of the per-key delays
    std::vector<float> gridMask;  // row-major; a cell radiates when not 0
    unsigned gridColumns = 0;
    std::vector<std::vector<float>> positions;  // one 3-value position per output
    std::vector<unsigned> sourceIds;            // the set's output sources

    // The parameters of sub-model `subModel` of a prepared set (an index past
    // the sub-models is a broken invariant, "marap" 1091). Positions come from
    // outputPosition; a vertical board (orientation 1) turns every position
    // (x, y, z) into (x, z, -y).
    static RayModelParams fromParam(const Param& set, unsigned subModel);
};

struct RayGridPoint {
    std::array<float, 3> position{};
    float sign = 1.0f;
};

// The paths of one output.
struct MicRays {
    std::vector<float> pathDelays;       // all paths but the earliest, ascending (s)
    std::vector<float> pathEchoFactors;  // echo factor of each
    std::vector<float> pathGains;        // gain of each, relative to the earliest
    std::vector<float> keyDelays;        // 128 delays (s), MIDI keys 0..127
    float refDelay = 0.0f;               // refDistance / sound speed
    float earliestDelay = 0.0f;          // delay of the earliest path (refDelay without paths)
    float roomFactor = 0.0f;             // sqrt(0.625 x max(distance to the board centre, L / 2))
    float refDistance = 0.0f;            // distance to the reference point (m)
    unsigned sourceId = 0;
    std::vector<float> position;  // as used by the model
    bool insideOutline = false;   // over the instrument's outline
    bool hasPaths = false;        // some path reaches the output
};

class MicRayModel {
public:
    // Builds the grid and traces every output in source order. The grid must
    // be empty (a model computes once).
    void compute(const RayModelParams& params);

    // Inside the outline: 0 <= x <= L, 0 <= y <= W and 0.8 x / L + 0.6 y / W
    // <= 1 (NaN is outside). The position has 2 or 3 components.
    static bool isInsideOutline(const RayModelParams& params, const std::vector<float>& position);

    std::vector<MicRays> outputs;
    std::vector<RayGridPoint> grid;  // column by column, rows inside

private:
    void buildGrid(const RayModelParams& params);
    void computeKeyDelays(const RayModelParams& params, MicRays& out) const;
    void tracePaths(const RayModelParams& params, MicRays& out);
    void addPaths(const RayModelParams& params, const std::array<float, 3>& source, int kind);

    // The paths of the output being traced, in generation order.
    std::vector<float> delays_, gains_, echoes_;
    std::vector<unsigned> order_;
};

// The radiating board as the paths leave it: length along x, width along y
// (the stored width x Piano Size), the board's height and the key line, each
// held in range as `RayModelParams::fromParam` holds them, and whether the
// board stands vertical (orientation 1, positions turned (x, z, -y)).
struct RayBoardGeometry {
    float length = 0.0f;
    float width = 0.0f;
    float boardHeight = 0.0f;
    float keyLineY = 0.0f;
    bool vertical = false;
};
RayBoardGeometry rayBoardGeometry(const InstrumentSubModel& board, float pianoSize);
// The first board of the instrument, else the built-in board.
const InstrumentSubModel& firstBoardOrBuiltIn(const InstrumentData& data);

// The instrument defines the listening positions of the Output Mode: a mono
// position (mode 2) or both stereo positions (mode 1) of exactly 3 values.
// Other modes have none.
bool definesListeningPositions(const InstrumentData& data, int outputMode);

// Position of output `output` as the ray model uses it. Microphones, the
// head, and defined listening positions: `Param::outputSourcePosition`.
// Stereo or mono without defined positions: a listener in front of the
// keyboard, derived from the first board (length L = scalar2, board height
// zb = scalar3, key line y0 = scalar4): (L / 2, y0 - 1, zb + 0.5) for mono,
// and the same point -+ 0.1 m along x for the two stereo outputs (output 0
// to the left). Without any board the built-in board's values are used.
std::vector<float> outputPosition(const Param& set, unsigned output);

}  // namespace qndl
