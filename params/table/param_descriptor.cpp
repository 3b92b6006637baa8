// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/param_descriptor.h"

namespace qndl {

// Maps a unit code to its display text; plain-number and unknown codes share the default and give
// an empty string.
std::string paramUnitSuffix(int unit) {
    switch (unit) {
        case kParamUnitSeconds: return "s";
        case kParamUnitMilliseconds: return "ms";
        case kParamUnitHertz: return "Hz";
        case kParamUnitCents: return "cents";
        case kParamUnitDecibels: return "dB";
        case kParamUnitMetres: return "m";
        case kParamUnitCentimetres: return "cm";
        case kParamUnitMetresPerSecond: return "m/s";
        // Escaped bytes keep the sign independent of the source file's encoding.
        case kParamUnitDegrees: return "\xc2\xb0";
        default: return std::string();
    }
}

}  // namespace qndl
