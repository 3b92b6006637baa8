// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/shared/line_out_paths.h"

namespace qndl::instruments {

void setLineOutPaths(InstrumentData& d) {
    d.stereoPositions = {std::vector<float>{}, std::vector<float>{}};
    d.monoPosition.clear();
    InstrumentSubModel& b = d.subModels.at(0);
    // One later path per output, 0.1 ms after the direct one, 60 dB down:
    // the stored-path reader needs one, and it is not heard.
    b.vector3 = {0.0001f};
    b.vector4 = {0.0001f};
    b.vector5 = {0.0f};
    b.vector6 = {0.001f};
    // The same (zero) delay for every key on both outputs.
    InstrumentExtras& e = d.instrumentExtras;
    e.micPathNotes = {0.0f, 127.0f};
    e.micPathFirst = {0.0f, 0.0f};
    e.micPathSecond = {0.0f, 0.0f};
}

}  // namespace qndl::instruments
