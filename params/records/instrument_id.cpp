// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/instrument_id.h"

namespace qndl {

// Returns identity and description texts to a starting state in place; the values reset() writes
// repeat the member initialisers, so both must change together.
void InstrumentId::clearNameAndVariant() {
    name.clear();
    variant.clear();
}

void InstrumentInfo::reset() {
    category = 0;
    name = "??";
    variant.clear();
    shortName.clear();
    displayName.clear();
    displayVariant.clear();
    version = "1.0";
    extraText1.clear();
    description.clear();
    picture.clear();
}

}  // namespace qndl
