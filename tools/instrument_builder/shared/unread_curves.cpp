// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/shared/unread_curves.h"

#include "tools/instrument_builder/shared/instrument_curves.h"

namespace qndl::instruments {

// Overwrites a fixed set of curves in place, whatever they held before.
void setUnreadCurves(InstrumentData& d) {
    d.member21 = constantCurve(0.0f);
    d.member53 = constantCurve(0.0f);
    // Pointers, since a braced list of the curves themselves would hold const copies.
    for (InterpolatedData* c : {&d.noteStringCounts.curve1, &d.noteStringCounts.curve2, &d.noteStringCounts.curve3})
        *c = constantCurve(0.0f);
    for (InterpolatedData& c : d.instrumentCurveSet.curves1to4) c = constantCurve(0.0f);
    // Starts at 1: element 0 keeps the curve it already has.
    for (size_t i = 1; i < d.instrumentCurveSet.curves5to8.size(); ++i)
        d.instrumentCurveSet.curves5to8[i] = constantCurve(0.0f);
}

}  // namespace qndl::instruments
