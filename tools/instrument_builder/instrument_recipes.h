// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in instruments the builder makes: one recipe each, its name
// (the build's `${<name>_instrument}` in the data-file manifests), the
// sample set its recordings are packed as, the data file that carries it
// and the function that makes its record; an instrument whose variants
// change its strings (a harpsichord's registrations) has one more record
// per variant, each named "<name>_<variant>" in the build
// (`${<name>_<variant>_instrument}`) and sharing the recipe's samples.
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

struct InstrumentVariantRecipe {
    std::string name;  // lower-case; the record is "<recipe>_<name>"
    InstrumentData (*make)() = nullptr;
};

struct InstrumentRecipe {
    std::string name;       // lower-case, as the build and the rig name it
    std::string sampleSet;  // "<name>-samples"
    std::string dataFile;   // the data file's base name, "builtin_presets_<family>"
    InstrumentData (*make)() = nullptr;
    std::vector<InstrumentVariantRecipe> variants;  // none for most
};

// Every recipe, in the order the build writes them.
const std::vector<InstrumentRecipe>& instrumentRecipes();
const InstrumentRecipe* findInstrumentRecipe(const std::string& name);
// The names of every record the build writes: each recipe's, then its
// variants' ("<recipe>_<variant>").
std::vector<std::string> instrumentRecordNames();
// The function that makes a record of that name; null when none.
using InstrumentMaker = InstrumentData (*)();
InstrumentMaker findInstrumentMaker(const std::string& recordName);
// The recipe a record of that name belongs to (its own, or the one whose
// variant it is); null when none.
const InstrumentRecipe* findRecipeOfRecord(const std::string& recordName);

}  // namespace qndl::instruments
