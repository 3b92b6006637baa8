// SPDX-License-Identifier: GPL-3.0-or-later
// Soft checks of instrument data the model builder reads: shapes a file can
// get wrong give a neutral value and one warning per kind of fault in the
// process, never a stop.
//
// Threads: model-update
#pragma once

#include <cstddef>
#include <vector>

namespace qndl {

struct InstrumentData;

enum class InstrumentFault : int {
    kReleaseTimePolynomial = 0,
    kResonanceVectors,
    kNonlinearityPair,
    kTuningPartial,
    kReferenceFrequency,
    kCount,
};

// Warns "<instrument>: <what>" once per fault kind in the process.
void reportInstrumentFault(InstrumentFault fault, const InstrumentData& data, const char* what);

// Entry i of v, or fallback (with the fault reported) when v is shorter.
float instrumentEntry(const std::vector<float>& v, size_t i, float fallback, InstrumentFault fault,
                      const InstrumentData& data, const char* what);

}  // namespace qndl
