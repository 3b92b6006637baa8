// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in instruments the builder makes: one recipe each, its name
// (the build's `${<name>_instrument}` in the data-file manifests), the
// sample set its recordings are packed as, the data file that carries it
// and the function that makes its record.
//
// Threads: build tool and tests (one thread).
//
// Failure: an unknown name gives null.
//
//     const InstrumentRecipe* r = findInstrumentRecipe("upright");
//     InstrumentData d = r->make();
#pragma once

#include "params/records/instrument_data.h"

#include <string>
#include <vector>

namespace qndl::instruments {

struct InstrumentRecipe {
    std::string name;       // lower-case, as the build and the rig name it
    std::string sampleSet;  // "<name>-samples"
    std::string dataFile;   // the data file's base name, "builtin_presets_<family>"
    InstrumentData (*make)() = nullptr;
};

// Every recipe, in the order the build writes them.
const std::vector<InstrumentRecipe>& instrumentRecipes();
const InstrumentRecipe* findInstrumentRecipe(const std::string& name);

}  // namespace qndl::instruments
