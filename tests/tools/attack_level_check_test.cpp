// SPDX-License-Identifier: GPL-3.0-or-later
// The data-file writer's refusal of attack recordings louder than their
// tone: the grand as it is built passes at every recorded key, and the same
// grand with its hammer noise or its attack weight turned up is refused
// with a message naming the key.
#include "tools/data_file_writer/attack_level_check.h"
#include "tools/instrument_builder/grand/grand_instrument.h"
#include "tools/sample_maker/sample_models.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qndl {
namespace {

DataFileSpec grandWithItsAttacks(const InstrumentData& grand) {
    DataFileSpec dataFile;
    dataFile.instruments.push_back({"Concert Grand", instruments::grand::kSampleSetName, grand});
    DataFileSampleSet set;
    set.name = instruments::grand::kSampleSetName;
    for (int key : instruments::grand::attackRecordingKeys()) {
        const SampleListEntry entry{0, key, 48000, 1, 0.25, ""};
        set.perNote.push_back({key, 48000, 1, makeSample(entry), -1});
    }
    dataFile.sampleSets.push_back(std::move(set));
    return dataFile;
}

TEST(AttackLevelCheck, TheBuiltGrandPassesAndALouderAttackIsRefusedByKey) {
    const InstrumentData built = instruments::grand::makeGrandInstrument();
    const DataFileSpec dataFile = grandWithItsAttacks(built);
    std::string error;
    EXPECT_TRUE(checkAttackLevels(dataFile, error)) << error;
    for (const DataFileSample& s : dataFile.sampleSets[0].perNote) {
        const double db = attackOverToneDb(built, s.index, s);
        std::printf("key %d: attack at the hardest blow %.1f dB against the string level\n", s.index, db);
        EXPECT_LT(db, kMaxAttackOverToneDb - 3.0) << s.index;
    }

    struct Case {
        const char* what;
        void (*edit)(InstrumentData&);
    } cases[] = {
        {"hammer noise 20 dB up", [](InstrumentData& d) { for (float& g : d.hammerNoiseTable) g *= 10.0f; }},
        {"the attack weight at 8", [](InstrumentData& d) { d.attackGainVelocityWeight = 8.0f; }},
        {"the strings 20 dB down", [](InstrumentData& d) { d.amplitudeNorm *= 0.1f; }},
    };
    for (const Case& c : cases) {
        InstrumentData loud = built;
        c.edit(loud);
        error.clear();
        EXPECT_FALSE(checkAttackLevels(grandWithItsAttacks(loud), error)) << c.what;
        // The treble keys' recordings are the loudest against their tone.
        EXPECT_NE(error.find("instrument Concert Grand, key "), std::string::npos) << error;
        EXPECT_NE(error.find("dB over the note's string level (at most 6 dB)"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace qndl
