// SPDX-License-Identifier: GPL-3.0-or-later
// One radiating board of an instrument: its geometry, the ray paths to the
// microphones and the optimiser data. Members are named by position; the
// comments give the meaning the renderers read.
#pragma once

#include "params/records/interpolated_data.h"

#include <cstdint>
#include <vector>

namespace qndl {

struct InstrumentSubModel {
    InterpolatedData curve1;     // the board's send curve (a note's output send to this board)
    float scalar1 = 0.0f;        // board width W before Piano Size (m, along y)
    float scalar2 = 0.0f;        // board length L along the keyboard (m, along x)
    float scalar3 = 0.0f;        // board height zb above the floor (m)
    float scalar4 = 0.0f;        // y of the key line, where the keys' sound sources lie (m)
    float scalar5 = 0.0f;        // maximal lid angle (degrees), times Lid Position
    float scalar6 = 0.0f;        // delay-compensation key (MIDI key, truncated)
    std::vector<float> vector1;  // reference point (x, y, z): the output's reference distance
    std::vector<float> vector2;  // keys of the per-key delays (empty: the instrument's micPathNotes)
    int32_t integer1 = 0;        // orientation: 1 = vertical board, positions turn (x, y, z) -> (x, z, -y)
    std::vector<float> vector3;  // stored paths: delays of the first output (s)
    std::vector<float> vector4;  // stored paths: delays of the other outputs (s)
    std::vector<float> vector5;  // stored paths: echo factor of each path
    std::vector<float> vector6;  // stored paths: gain of each path (even positions played negated)
    InterpolatedData curve2;     // over Lid Position, dimension 1; not read by the microphone paths
    InterpolatedData curve3;     // ray delay spread per path kind over Lid Position (direct, lid, floor)
    InterpolatedData curve4;     // ray echo factor per path kind over Lid Position (3 values)
    InterpolatedData curve5;     // ray gain per path kind over Lid Position (3 values)
    InterpolatedData curve6;     // allpass delays (s) over Lid Position (3 values)
    InterpolatedData curve7;     // allpass gains over Lid Position (3 values)
    int32_t integer2 = 0;        // radiating grid: column count along x
    std::vector<float> vector7;  // radiating grid mask, row-major (rows along y); non-zero radiates
    float scalar7 = 0.0f;        // reverb optimiser: acceptance ceiling (starting best roughness)
    float scalar8 = 0.0f;        // carried, not read
    float scalar9 = 0.0f;        // carried, not read
    std::vector<float> vector8;  // reverb optimiser: candidate delay offsets (percent)
    int32_t integer3 = 0;        // reverb optimiser: 1 pairs the output of source 0 with the next one

    // Built-in defaults of every field.
    void setDefaults();
};

}  // namespace qndl
