// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/instrument_checks.h"

#include "bas/notices.h"
#include "params/records/instrument_data.h"

#include <atomic>

namespace qndl {

namespace {
// Turns instrument data that is too short into a fallback value and a warning, with one
// process-wide flag per fault kind, so later faults of that kind stay silent for other instruments
// too.
std::atomic<bool> gReported[static_cast<int>(InstrumentFault::kCount)];
}

void reportInstrumentFault(InstrumentFault fault, const InstrumentData& data, const char* what) {
    // The exchange tests and sets in one step, so simultaneous reports warn once.
    if (!gReported[static_cast<int>(fault)].exchange(true)) {
        warningNotice("Instrument \"%s\": %s; a neutral value is used.", data.info.name.c_str(), what);
    }
}

float instrumentEntry(const std::vector<float>& v, size_t i, float fallback, InstrumentFault fault,
                      const InstrumentData& data, const char* what) {
    if (i < v.size()) {
        return v[i];
    }
    reportInstrumentFault(fault, data, what);
    return fallback;
}

}  // namespace qndl
