// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/instrument_data.h"

namespace qndl {

// Discards any old sub-models, leaving one that is default-constructed and then filled by
// setDefaults().
void InstrumentData::resetSubModels(std::vector<InstrumentSubModel>& list) {
    list.assign(1, InstrumentSubModel());
    list[0].setDefaults();
}

}  // namespace qndl
