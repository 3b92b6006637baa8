// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/note_profile_record.h"

#include "tests/formats/record_test.h"

namespace qndl {
namespace {

// Checks the note profile list in both directions: its size on disk, the order of its entries, the
// older version and what a failed read leaves behind. The helper builds an entry in memory and
// finishes its spectrum after the keys and values are set, because whole entries are compared with
// what the reader produces. Bytes for bad input are assembled by hand, since the writer is only
// given valid lists here.
NoteProfile profile(float note, std::vector<float> keys, std::vector<float> values) {
    NoteProfile p;
    p.noteKey = note;
    p.spectrum.keys = std::move(keys);
    p.spectrum.values = std::move(values);
    p.spectrum.resetIds();
    p.spectrum.updateDimension();
    return p;
}

TEST(NoteProfileRecord, RoundTripKeepsOrderAndSize) {
    ProfilData list = {profile(60, {0, 1}, {-3, -6}), profile(36, {0, 1, 2}, {0, 1, 2})};
    auto w = writeRecord([&](Archive& ar) { serializeNoteProfileList(ar, list); });
    ASSERT_EQ(w.error, "");
    // 8 bytes, then per entry 4 and its curve record (no ids stored).
    EXPECT_EQ(w.bytes.size(), 8u + (4 + 4 + 12 + 12 + 4) + (4 + 4 + 16 + 16 + 4));
    ProfilData back;
    auto r = readRecord(w.bytes, [&](Archive& ar) { readNoteProfileList(ar, back); });
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(back.size(), 2u);
    // Note 60 stays ahead of note 36, so neither direction may sort the entries.
    EXPECT_EQ(back[0].noteKey, 60);
    EXPECT_EQ(back[1].noteKey, 36);
    EXPECT_EQ(back, list);
}

TEST(NoteProfileRecord, EmptyListIsEightBytes) {
    ProfilData list;
    auto w = writeRecord([&](Archive& ar) { serializeNoteProfileList(ar, list); });
    EXPECT_EQ(w.bytes, RecordBytes().u32(1).u32(0).bytes);
    ProfilData back = {profile(1, {}, {1})};
    // The serialize function also reads when the archive is a reading one. The list starts with
    // one entry to show that a count of 0 clears it.
    readRecord(w.bytes, [&](Archive& ar) { serializeNoteProfileList(ar, back); });
    EXPECT_TRUE(back.empty());
}

TEST(NoteProfileRecord, VersionZeroReadsTheSameLayout) {
    const auto bytes = RecordBytes().u32(0).u32(1).f32(48).curve(1, {0}, {2}).bytes;
    ProfilData back;
    auto r = readRecord(bytes, [&](Archive& ar) { readNoteProfileList(ar, back); });
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], profile(48, {0}, {2}));
}

TEST(NoteProfileRecord, Failures) {
    struct Case {
        const char* what;
        RecordBytes bytes;
        std::string error;
        bool untouched;  // else emptied
    };
    const Case cases[] = {
        {"version 2", RecordBytes().u32(2).u32(0), kUpgrade, true},
        {"count 2,000,000", RecordBytes().u32(1).u32(2000000), corrupt("archive", 557), true},
        {"second spectrum too new",
         RecordBytes().u32(1).u32(2).f32(60).curve(3, {}, {1}).f32(72).u32(4), kUpgrade, false},
        {"short stream", RecordBytes().u32(1).u32(3).f32(60).curve(3, {}, {1}), "invalid stream", false},
        {"a huge count in a short file", RecordBytes().u32(1).u32(1000000), "invalid stream", false},
        {"broken spectrum", RecordBytes().u32(1).u32(1).f32(60).curve(3, {2, 1}, {1, 1}), corrupt("ipdata", 193),
         false},
    };
    // A bad version or count is refused before the list is touched, so the prior entry survives.
    // Once entries are being read, a failure drops them all, including a good first entry before a
    // bad second one.
    for (const Case& c : cases) {
        const ProfilData prior = {profile(10, {}, {5})};
        ProfilData list = prior;
        auto r = readRecord(c.bytes.bytes, [&](Archive& ar) { readNoteProfileList(ar, list); });
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.hasNote("VERSION_ERROR"), c.error == kUpgrade) << c.what;
        EXPECT_EQ(list, c.untouched ? prior : ProfilData{}) << c.what;
    }
}

}  // namespace
}  // namespace qndl
