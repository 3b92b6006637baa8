// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/instrument_sub_model.h"

namespace qndl {

namespace {
const std::vector<float> kLidKeys = {0.0f, 0.5f, 1.0f};
}

// Our own board: a grand-piano soundboard of 1.4 x 1.5 m under a lid that
// opens to 45 degrees, radiating everywhere on a single-cell grid.
void InstrumentSubModel::setDefaults() {
    curve1.setConstant(1.0f);
    scalar1 = 1.4f;
    scalar2 = 1.5f;
    scalar3 = 0.7f;
    scalar4 = 0.0f;
    scalar5 = 45.0f;
    scalar6 = 60.0f;
    vector1 = {0.7f, 0.0f, 0.7f};
    vector2.clear();
    integer1 = 0;
    vector3.clear();
    vector4.clear();
    vector5.clear();
    vector6.clear();
    curve2.setFloatPoints(kLidKeys, {1.5f, 1.0f, 0.8f});
    curve3.setConstantVector({0.0f, 0.0f, 0.0f});
    curve4.setConstantVector({0.0f, 0.5f, 0.3f});
    // Gain of the direct, lid and floor paths with the lid closed, half and
    // fully open.
    curve5.setFloatPoints(kLidKeys, {1.0f, 0.0f, 0.3f, 1.0f, 0.5f, 0.3f, 1.0f, 1.0f, 0.3f});
    curve6.setConstantVector({0.0f, 0.0f, 0.0f});
    curve7.setConstantVector({0.0f, 0.0f, 0.0f});
    integer2 = 1;
    vector7 = {1.0f};
    scalar7 = 1000.0f;
    scalar8 = 200.0f;
    scalar9 = 2000.0f;
    vector8 = {-5.0f, 5.0f};
    integer3 = 1;
}

}  // namespace qndl
