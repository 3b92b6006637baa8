// SPDX-License-Identifier: GPL-3.0-or-later
// What the parameter table knows of one addressable value: its unit, its
// scale and how it is shown.
#pragma once

#include <string>

namespace qndl {

class Param01Interpolator;

// Unit codes of the descriptors. Codes without a suffix (0 to 2, 7, 9) are
// plain numbers.
enum ParamUnit : int {
    kParamUnitNone = 0,
    kParamUnitSeconds = 3,
    kParamUnitMilliseconds = 4,
    kParamUnitHertz = 5,
    kParamUnitCents = 6,
    kParamUnitDecibels = 8,
    kParamUnitMetres = 10,
    kParamUnitCentimetres = 11,
    kParamUnitMetresPerSecond = 12,
    kParamUnitDegrees = 13,
};

// The kind of value a parameter key addresses (`ParamRef::getKind`).
enum ParamKind : int {
    kParamKindFloat = 1,
    kParamKindInt = 2,
    kParamKindSwitch = 3,  // held as an int32, 0 or 1
    kParamKindCurve = 4,
    kParamKindNoteProfiles = 5,
    kParamKindFloatVector = 6,
    kParamKindInvalid = 9,
};

// The unit text of a unit code: "s", "ms", "Hz", "cents", "dB", "m", "cm",
// "m/s" or the degree sign (UTF-8); empty for every other code.
std::string paramUnitSuffix(int unit);

// The descriptor of a scalar value. The interpolators belong to the
// parameter table and live as long as it does. `first` is the 0..1 user
// scale every caller uses (sliders, host automation, texts, curve editors);
// `second` is the same scale for every entry of the table (see
// params/DESIGN-table.md), kept as its own slot for callers that name it.
struct ParamDescriptor {
    int unit = kParamUnitNone;
    const Param01Interpolator* first = nullptr;
    const Param01Interpolator* second = nullptr;
    int decimals = 2;
    float defaultValue = 0.0f;
    // 1 when a variation of the value is a ratio (multiplicative), 0 when
    // it is an offset (additive).
    unsigned char relative = 0;
};

}  // namespace qndl
