// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/piano_model.h"

#include "params/records/temperaments.h"

// Constructors for the model's tables: per-key inharmonicity lists of 128 zeroed values, and one
// cents table per temperament. The assertion keeps the loop bound kTemperamentCount equal to the
// seven elements of temperamentTables.
static_assert(qndl::kTemperamentCount == 7, "one table per temperament");

namespace qndl {

Inharmonicite::Inharmonicite()
    : inharmonicityCents(kModelKeyCount), inharmonicityCoefficient(kModelKeyCount), inharmonicityTable(kModelKeyCount) {
    for (int key = 0; key < kModelKeyCount; ++key) {
        inharmonicityCents[key].set(0.0f);
        inharmonicityCoefficient[key].set(0.0f);
        inharmonicityTable[key].set(0.0f);
    }
}

FrequencesInharmonicite::FrequencesInharmonicite() {
    for (int t = 0; t < kTemperamentCount; ++t) {
        // One buffer serves all passes, since assign copies its twelve values out.
        float cents[12];
        computeTemperamentCents(t, cents);
        temperamentTables[t].assign(cents, cents + 12);
    }
}

}  // namespace qndl
