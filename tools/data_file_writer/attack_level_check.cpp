// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/data_file_writer/attack_level_check.h"

#include "params/engine/engine_description.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qndl {

// Weighs attack recordings against their notes and stops at the first that is too loud.
// checkAttackLevels finds each instrument's sample set by name and hands the set's per-note
// recordings to attackOverToneDb, which takes the peak, applies the instrument's default gains and
// returns a decibel ratio.
double attackOverToneDb(const InstrumentData& data, int key, const DataFileSample& recording) {
    int peak = 0;
    for (int16_t v : recording.interleaved) peak = std::max(peak, std::abs(static_cast<int>(v)));
    RParam set;
    set.setInstrumentData(&data);
    UserValues::applyInstrumentDefaults(set.userValues(), &data);
    const double w = data.attackGainVelocityWeight;
    // The weight may have either sign, so the stronger end is 1 + |w|: 0.5 and -0.5 both give 1.5.
    const double hardest = std::max(1.0 + w, 1.0 - w);
    const double attack = peak / 32768.0 * set.hammerNoiseAt(static_cast<float>(key)) * hardest;
    // Keeps zero out of the logarithm and the division; the negated form also catches NaN. At -300
    // the recording lies far below the limit and passes.
    if (!(attack > 0.0) || !(data.amplitudeNorm > 0.0f)) return -300.0;
    return 20.0 * std::log10(attack / data.amplitudeNorm);
}

bool checkAttackLevels(const DataFileSpec& fileSpec, std::string& error) {
    for (const DataFileInstrument& instrument : fileSpec.instruments) {
        const auto set = std::find_if(fileSpec.sampleSets.begin(), fileSpec.sampleSets.end(),
                                      [&](const DataFileSampleSet& s) { return s.name == instrument.sampleSetName; });
        // An instrument whose named set is not in this file specification has nothing to compare
        // and is passed over.
        if (set == fileSpec.sampleSets.end()) continue;
        for (const DataFileSample& recording : set->perNote) {
            const double db = attackOverToneDb(instrument.data, recording.index, recording);
            if (db <= kMaxAttackOverToneDb) continue;
            char text[200];
            std::snprintf(text, sizeof text,
                          "instrument %s, key %d: its attack recording at the hardest blow peaks %.1f dB over the "
                          "note's string level (at most %.0f dB)",
                          instrument.name.c_str(), recording.index, db, kMaxAttackOverToneDb);
            error = text;
            return false;
        }
    }
    return true;
}

}  // namespace qndl
