// SPDX-License-Identifier: GPL-3.0-or-later
// Every sub-record of the user values, written, read into fresh values and
// written again, gives the same bytes.
#include "formats/records/hammer_record.h"
#include "formats/records/output_record.h"
#include "formats/records/string_record.h"
#include "formats/records/unison_record.h"

#include "tests/formats/archive_fixture.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

using test::readRecord;
using test::writeRecord;

// Sets some fields of each of the four sub-records away from the plain starting values. A field
// that the reader misses then falls back in the fresh target and changes the second set of bytes.
// A new stored field needs a value here too, or its loss may go unseen.
UserValues varied() {
    UserValues v;
    v.unisonWidth = 1.25f;
    v.unisonExtra = 0.5f;
    v.unisonFine.setLine(21, 108, 0.9f, 1.1f);
    v.impedance = 0.8f;
    v.qFactorFine.insertPoint(40, 2.0f);
    v.qFactorFine.insertPoint(20, 1.0f);  // ids 2, 1: stored with the curve
    v.clavinetLowMic = -1.0f;
    v.hammerNoise = 2.0f;
    v.softLevel = 0.3f;
    v.spectrumProfile = {1, -2, 3, -4, 5, -6, 7, -8};
    NoteProfile p;
    p.noteKey = 64;
    p.spectrum.setLine(0, 7, -3, -20);
    // Two equal profiles in the list: duplicates have to come back as two entries, not one.
    v.profilFine = {p, p};
    v.strikePoint = 0.11f;
    v.strikePointRandomRange.enabled = 1;
    v.strikePointRandomRange.low = 0.8f;
    v.strikePointRandomRange.high = 1.25f;
    v.outputMode = 3;
    v.mics[2].enabled = 1;
    v.mics[2].levels[4] = -3.5f;
    v.micDelayCompensation = 1;
    v.headAngle = 30;
    return v;
}

TEST(SubRecords, RewriteIsByteIdentical) {
    struct Case {
        const char* what;
        void (*serialize)(Archive&, UserValues&);
    };
    const Case cases[] = {
        {"unison", serializeUnisonRecord},
        {"string", serializeStringRecord},
        {"hammer", serializeHammerRecord},
        {"output", serializeOutputRecord},
    };
    for (const Case& c : cases) {
        UserValues original = varied();
        // The lambda holds the case's function, so one loop drives four serializers that share a
        // signature.
        auto first = writeRecord([&](Archive& ar) { c.serialize(ar, original); });
        ASSERT_EQ(first.error, "") << c.what;
        // Reading goes into a separate fresh object. Reusing the original would hide fields the
        // reader skips.
        UserValues back;
        auto r = readRecord(first.bytes, [&](Archive& ar) { c.serialize(ar, back); });
        ASSERT_EQ(r.error, "") << c.what;
        // Matching bytes alone would not show a reader that stops before the record's end, so the
        // consumed count is checked as well.
        EXPECT_EQ(r.consumed, static_cast<int64_t>(first.bytes.size())) << c.what;
        auto second = writeRecord([&](Archive& ar) { c.serialize(ar, back); });
        EXPECT_EQ(second.bytes, first.bytes) << c.what;
    }
}

}  // namespace
}  // namespace qndl
