// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/instrument_recipes.h"

#include "tools/instrument_builder/celesta/celesta_instrument.h"
#include "tools/instrument_builder/clavinet/clavinet_instrument.h"
#include "tools/instrument_builder/fortepiano/fortepiano_instrument.h"
#include "tools/instrument_builder/grand/grand_instrument.h"
#include "tools/instrument_builder/reed/reed_instrument.h"
#include "tools/instrument_builder/tine/tine_instrument.h"
#include "tools/instrument_builder/harpsichord/harpsichord_instrument.h"
#include "tools/instrument_builder/upright/upright_instrument.h"
#include "tools/instrument_builder/vibraphone/vibraphone_instrument.h"

namespace qndl::instruments {

// The table is built on the first call and stays constant until the program ends, so the recipe
// pointers the lookups below hand out point into it and remain valid; callers must not free them.
const std::vector<InstrumentRecipe>& instrumentRecipes() {
    // Each row fills InstrumentRecipe by position: the first three fields are all strings, so
    // swapping two of them would still compile.
    static const std::vector<InstrumentRecipe> recipes = {
        {"grand", grand::kSampleSetName, "builtin_presets_grands", &grand::makeGrandInstrument, {}},
        {"upright", upright::kSampleSetName, "builtin_presets_uprights", &upright::makeUprightInstrument, {}},
        {"fortepiano", fortepiano::kSampleSetName, "builtin_presets_historic", &fortepiano::makeFortepianoInstrument, {}},
        {"clavinet", clavinet::kSampleSetName, "builtin_presets_extras", &clavinet::makeClavinetInstrument, {}},
        // Chromatic percussion.
        {"vibraphone", vibraphone::kSampleSetName, "builtin_presets_percussion", &vibraphone::makeVibraphoneInstrument, {}},
        {"celesta", celesta::kSampleSetName, "builtin_presets_percussion", &celesta::makeCelestaInstrument, {}},
        // The electric pianos.
        {"tine", tine::kSampleSetName, "builtin_presets_electric", &tine::makeTineInstrument, {}},
        {"reed", reed::kSampleSetName, "builtin_presets_electric", &reed::makeReedInstrument, {}},
        {"harpsichord", harpsichord::kSampleSetName, "builtin_presets_harpsichords", &harpsichord::makeHarpsichordEight,
         {{"two_eights", &harpsichord::makeHarpsichordTwoEights}, {"eight_four", &harpsichord::makeHarpsichordEightFour}}},
    };
    return recipes;
}

// Compares base names only, exactly and case-sensitively: "harpsichord" is found,
// "harpsichord_two_eights" gives null.
const InstrumentRecipe* findInstrumentRecipe(const std::string& name) {
    for (const InstrumentRecipe& r : instrumentRecipes())
        if (r.name == name) return &r;
    return nullptr;
}

std::vector<std::string> instrumentRecordNames() {
    std::vector<std::string> names;
    for (const InstrumentRecipe& r : instrumentRecipes()) {
        names.push_back(r.name);
        // The same join is spelled out in both record lookups below; change all three together, or
        // a listed name will no longer be found. The nine recipes and two variants give eleven
        // names, with "harpsichord_two_eights" straight after "harpsichord".
        for (const InstrumentVariantRecipe& v : r.variants) names.push_back(r.name + "_" + v.name);
    }
    return names;
}

// For a variant this returns the parent recipe, whose make builds the base record:
// "harpsichord_eight_four" leads to makeHarpsichordEight. Take the sample set or data file from
// it, and the record's own function from findInstrumentMaker.
const InstrumentRecipe* findRecipeOfRecord(const std::string& recordName) {
    for (const InstrumentRecipe& r : instrumentRecipes()) {
        if (r.name == recordName) return &r;
        for (const InstrumentVariantRecipe& v : r.variants)
            if (r.name + "_" + v.name == recordName) return &r;
    }
    return nullptr;
}

InstrumentMaker findInstrumentMaker(const std::string& recordName) {
    for (const InstrumentRecipe& r : instrumentRecipes()) {
        if (r.name == recordName) return r.make;
        // Reached only when the base name differs; "harpsichord_two_eights" matches here and
        // yields makeHarpsichordTwoEights.
        for (const InstrumentVariantRecipe& v : r.variants)
            if (r.name + "_" + v.name == recordName) return v.make;
    }
    // Callers must test for null before calling the result.
    return nullptr;
}

}  // namespace qndl::instruments
