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
    InterpolatedData curve1;        // the sub-model's first curve
    float scalar1 = 0.0f;           // board width before Piano Size (m)
    float scalar2 = 0.0f;           // length along the keyboard (m)
    float scalar3 = 0.0f;           // board height (m)
    float scalar4 = 0.0f;           // key-line y (m)
    float scalar5 = 0.0f;           // maximal lid angle (degrees)
    float scalar6 = 0.0f;           // delay-compensation key (MIDI key)
    std::vector<float> vector1;     // reference point (x, y, z)
    std::vector<float> vector2;     // key list (empty: the instrument's)
    int32_t integer1 = 0;           // orientation: 1 = vertical board
    std::vector<float> vector3;     // path delays, first output
    std::vector<float> vector4;     // path delays, other outputs
    std::vector<float> vector5;     // path echo factors
    std::vector<float> vector6;     // path gains
    InterpolatedData curve2;        // over Lid Position, dimension 1
    InterpolatedData curve3;        // ray delay spread (3 values: direct, lid, floor)
    InterpolatedData curve4;        // ray echo factor (3 values)
    InterpolatedData curve5;        // ray gain (3 values over 3 keys)
    InterpolatedData curve6;        // allpass delays (3 values)
    InterpolatedData curve7;        // allpass gains (3 values)
    int32_t integer2 = 0;           // grid column count
    std::vector<float> vector7;     // grid mask, row-major, non-zero radiates
    float scalar7 = 0.0f;           // optimiser acceptance ceiling
    float scalar8 = 0.0f;
    float scalar9 = 0.0f;
    std::vector<float> vector8;     // optimiser candidate offsets (percent)
    int32_t integer3 = 0;           // pairing flag

    // Built-in defaults of every field.
    void setDefaults();
};

}  // namespace qndl
