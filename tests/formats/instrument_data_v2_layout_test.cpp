// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/instrument/instrument_data_record.h"

#include "tests/formats/archive_fixture.h"
#include "tests/formats/instrument_record_bytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

using test::RecordBytes;

// Keeps the decoded instrument beside the outcome of the read, so a test can check values, error
// text and archive notes from one call.
struct Read {
    InstrumentData data;
    test::ReadResult result;
};

// Builds a record of the given version, puts a marker behind it and reads both. The marker comes
// out right only if the reader consumed exactly the bytes of that version, so a field read too
// many or too few shows up even when the checked values look right.
Read readV2(uint32_t version, const test::Overrides& o = {}) {
    RecordBytes bytes = test::v2LayoutBytes(version, o);
    bytes.i32(0x2222);
    Read r;
    int32_t trailer = 0;
    r.result = test::readRecord(bytes.bytes, [&](Archive& ar) {
        readInstrumentData(r.data, ar);
        trailer = ar.readInt32();
    });
    // After an error the reader may have stopped before the marker, so it is compared only for a
    // clean read.
    if (r.result.error.empty()) {
        EXPECT_EQ(trailer, 0x2222);
    }
    return r;
}

// Walks the versions through one set of expectations, with a condition wherever a field is stored
// from some version on and defaulted before it. Most stored values are the field's number in the
// layout writer, so a swapped or shifted field gives a telling number.
TEST(InstrumentDataV2Layout, EveryVersionReadsWithItsFixedDescriptionAndDefaults) {
    // Versions 0 and 1 store no sub-model, so the reader has to supply one with these defaults.
    InstrumentSubModel defaultBoard;
    defaultBoard.setDefaults();
    const InstrumentData sample = test::makeSampleInstrument();
    for (uint32_t version : {0u, 1u, 2u, 3u, 4u, 5u, 7u}) {
        SCOPED_TRACE(version);
        Read r = readV2(version);
        ASSERT_EQ(r.result.error, "");
        EXPECT_TRUE(r.result.hasNote("pre_ruv"));
        // The value is the second key passed to oldStringCountsBytes. The extras reader uses the
        // same note afterwards: the pitch glide curve below has keys 21, 44 and 45, that is 45 and
        // the key before it.
        EXPECT_EQ(r.result.notes.at("tri"), 45);
        const InstrumentData& d = r.data;
        // This layout holds no info block, so the texts are fixed ones set by the reader.
        EXPECT_EQ(d.info.description, "This is an instrument from Sonavire v2.x");
        EXPECT_EQ(d.info.name, "??");
        EXPECT_EQ(d.info.version, "1.0");
        EXPECT_EQ(d.modelMode, 0);
        EXPECT_EQ(d.decayVelocityFactor, 8.0f);
        EXPECT_EQ(d.randomDetuneAmount, 59.0f);
        EXPECT_EQ(d.strikePointCurve, test::constantCurve(0.125f));
        EXPECT_EQ(d.hammerHardnessCurve, test::vectorCurve({-0.0078125f, 0, 0.5f, 1, 1.015625f}));
        EXPECT_EQ(d.phantomFrequencyLimit, 4000.0f);
        EXPECT_EQ(d.cutoffFactor, 120.0f);
        EXPECT_EQ(d.maxModeFrequency, version >= 5 ? 36.0f : 5000.0f);
        EXPECT_EQ(d.volumeCurve, test::makeCurve({21, 108}, {-1, -2}));
        EXPECT_EQ(d.velocityCurve, test::constantCurve(0));
        EXPECT_EQ(d.characterBandwidthCurve, test::constantCurve(51));
        // Versions 0 to 2 store neither curve, so both come from defaults; from 3 on they are read
        // from the "m53" and "m96" fields.
        if (version <= 2) {
            EXPECT_EQ(d.member53, test::makeCurve({-6, 0, 4}, {std::log(20000.0f), std::log(500.0f), std::log(32.0f)}));
            EXPECT_EQ(d.quadraticEffectCurve, test::makeCurve({21, 108}, {2, 1}));
        } else {
            EXPECT_EQ(d.member53, test::makeCurve({-1, 1}, {5, 6}));
            EXPECT_EQ(d.quadraticEffectCurve, test::makeCurve({21, 108}, {3, 2}));
        }
        EXPECT_EQ(d.inharmonicityCentsTable, version >= 4 ? std::vector<float>{67} : std::vector<float>{});
        EXPECT_EQ(d.restrikeFadeDepth, version == 7 ? 69.0f : 6.0f);
        EXPECT_EQ(d.lidCurve, test::constantCurve(version == 7 ? 70.0f : 0.0f));
        EXPECT_EQ(d.slowModeDecayRatio, 73.0f);
        EXPECT_EQ(d.sevenValueBlock[6], 7.0f);
        // Key 30 is where the writer says two strings begin; the table is built from such limits,
        // not stored key by key.
        EXPECT_EQ(d.noteStringCounts.stringCounts[30], 2);
        EXPECT_EQ(d.instrumentExtras.pitchGlideAmountCurve.keys, (std::vector<float>{21, 44, 45}));
        ASSERT_EQ(d.subModels.size(), 1u);
        EXPECT_EQ(d.subModels[0].curve1, (version >= 2 ? sample.subModels[0] : defaultBoard).curve1);
        EXPECT_EQ(d.headFilterSettings.cornerFrequency, 2400.0f);
        EXPECT_EQ(d.headFilterSettings.angleWarp, 0.45f);
        EXPECT_TRUE(d.monoPosition.empty());
        EXPECT_EQ(d.outputProcessorSettings.fields[7], 12.0f);
        EXPECT_EQ(d.sectionNotes, (std::vector<int32_t>{21, 60}));
        EXPECT_TRUE(d.partialRatios.empty());
        EXPECT_EQ(d.keyReleaseNoiseLevel, 91.0f);
        EXPECT_EQ(d.resonanceDecayFactors, (std::vector<float>{1, 1}));
        EXPECT_EQ(d.member97, -90.0f);
        EXPECT_EQ(d.member98, 2);
        EXPECT_EQ(d.micDistanceShelf, (std::vector<float>{8000, 1}));
        EXPECT_EQ(d.inharmonicityTable, std::vector<float>{1e-4f});
        EXPECT_EQ(d.referenceFrequencies.size(), 46u);
    }
}

// Versions 0 and 1 store a single frequency, which is repeated for both ends of the default range,
// with half of it as width: 1.5 gives 1.5 twice and 0.75 twice. Version 2 stores several
// frequencies and still halves them, so 4, 6, 8 give 2, 3, 4. From 3 on the widths are stored as
// well.
TEST(InstrumentDataV2Layout, NoteRangeByVersion) {
    Read r = readV2(0);
    EXPECT_EQ(r.data.noteRange, (std::vector<int32_t>{21, 108}));
    EXPECT_EQ(r.data.resonanceFrequencies, (std::vector<float>{1.5f, 1.5f}));
    EXPECT_EQ(r.data.resonanceWidths, (std::vector<float>{0.75f, 0.75f}));
    r = readV2(2);
    EXPECT_EQ(r.data.resonanceFrequencies, (std::vector<float>{4, 6, 8}));
    EXPECT_EQ(r.data.resonanceWidths, (std::vector<float>{2, 3, 4}));
    r = readV2(3);
    EXPECT_EQ(r.data.noteRange, (std::vector<int32_t>{24, 100}));
    EXPECT_EQ(r.data.resonanceWidths, (std::vector<float>{2, 3}));
}

// A vector of exactly two values gets its first value again as a third: 1, 2 becomes 1, 2, 1.
// Vectors of one or three values must pass unchanged, which the overrides of fields "a" and "b"
// check.
TEST(InstrumentDataV2Layout, TwoValueQuadraticVectorsAreRepaired) {
    Read r = readV2(3);
    EXPECT_EQ(r.data.quadraticEffectCurves[0], test::vectorCurve({1, 2, 1}));
    EXPECT_EQ(r.data.quadraticEffectCurves[1], test::vectorCurve({5, 6, 5}));
    r = readV2(3, {{"a", test::fvec({5})}, {"b", test::fvec({1, 2, 3})}});
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(r.data.quadraticEffectCurves[0], test::vectorCurve({5}));
    EXPECT_EQ(r.data.quadraticEffectCurves[1], test::vectorCurve({1, 2, 3}));
}

}  // namespace
}  // namespace qndl
