// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/output_record.h"

#include "tests/formats/record_test.h"

#include <limits>

namespace qndl {
namespace {

// Checks the output record, which nests a versioned microphone list and a versioned head record
// between plain fields. The byte builders can produce layouts the writer would refuse, so reading
// is tested on short, long and invalid input separately from writing. Two rules run through the
// tests: the reader repairs the microphone list to five entries of five outputs, and a value out
// of range raises an error without being kept. Byte counts show where reading or writing stopped,
// so they depend on the exact field order.
RecordBytes micBytes(int32_t enabled, std::initializer_list<float> position, std::initializer_list<float> levels,
                     std::initializer_list<float> delays, uint32_t version = 1) {
    return RecordBytes().u32(version).i32(enabled).floats(position).floats(levels).floats(delays);
}

// Starts as a record with valid fields and no microphones, so a test changes only the field it is
// about. The field order here is also the order in the stream.
struct OutputBytes {
    uint32_t version = 1;
    int32_t mode = 3;
    uint32_t listVersion = 1;
    std::vector<RecordBytes> mics;
    int32_t levelCompensation = 1;
    int32_t delayCompensation = 0;
    uint32_t headVersion = 1;
    std::vector<float> head = {0.1f, 0.2f, 0.3f};
    float diameter = 18;
    float angle = 10;

    std::vector<unsigned char> bytes() const {
        RecordBytes b;
        // With one microphone of three coordinates, one level and one delay, its record is 4 + 4 +
        // 16 + 8 + 8 = 40 bytes. The fields then end at 4, 8, 12, 16, 56, 60, 64, 68, 84, 88 and
        // 92, which are the positions the failure cases count on.
        b.u32(version).i32(mode).u32(listVersion).u32(static_cast<uint32_t>(mics.size()));
        for (const RecordBytes& m : mics) b.append(m);
        b.i32(levelCompensation).i32(delayCompensation);
        b.u32(headVersion).u32(static_cast<uint32_t>(head.size()));
        for (float h : head) b.f32(h);
        b.f32(diameter).f32(angle);
        return b.bytes;
    }
};

MicSettings defaultMic(unsigned slot) {
    MicSettings m;
    m.setDefault(slot);
    return m;
}

TEST(OutputRecord, NewestVersionHasItsSizeAndRoundTrips) {
    UserValues v;
    v.outputMode = 4;
    for (int i = 0; i < kMicCount; ++i) {
        // Indexing works without filling the list first because a new UserValues already holds its
        // microphones. Position and last level depend on the index, so swapped entries would not
        // compare equal.
        MicSettings& m = v.mics[static_cast<size_t>(i)];
        m.enabled = i % 2;
        m.position = {0.1f * static_cast<float>(i), -1.0f, 2.0f};
        m.levels = {-1, -2, -3, -4, static_cast<float>(-i)};
        m.delays = {0.01f, 0, 0, 0, 0.002f};
    }
    v.micLevelCompensation = 0;
    v.micDelayCompensation = 1;
    v.head = {1, 2, 3};
    v.headDiameter = 20;
    v.headAngle = -45;
    auto w = writeRecord([&](Archive& ar) { serializeOutputRecord(ar, v); });
    ASSERT_EQ(w.error, "");
    // Each vector is a count of four bytes and its floats. A microphone takes 72 bytes, the list 8
    // + 360 + 8 = 376 and the head record 28, so the whole record is 8 + 376 + 28 = 412.
    const size_t micRecord = 4 + 4 + (4 + 12) + (4 + 20) + (4 + 20);
    const size_t micList = 4 + 4 + 5 * micRecord + 4 + 4;
    const size_t headRecord = 4 + (4 + 12) + 4 + 4;
    EXPECT_EQ(w.bytes.size(), 4 + 4 + micList + headRecord);

    UserValues back;
    auto r = readRecord(w.bytes, [&](Archive& ar) { readOutputRecord(ar, back); });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(back.outputMode, 4);
    EXPECT_EQ(back.mics, v.mics);
    EXPECT_EQ(back.micLevelCompensation, 0);
    EXPECT_EQ(back.micDelayCompensation, 1);
    EXPECT_EQ(back.head, v.head);
    EXPECT_EQ(back.headDiameter, 20);
    EXPECT_EQ(back.headAngle, -45);
}

TEST(OutputRecord, DefaultMicrophones) {
    const float positions[5][3] = {
        {0.44f, -0.9f, 1.4f}, {0.62f, -0.9f, 1.4f}, {1.92f, -0.84f, 0.92f}, {-0.7f, 0.38f, 0.88f}, {1.54f, 0.84f, 1.76f}};
    // The first two microphones feed one output each at 0, and the other three feed the first two
    // outputs at -12. The remaining outputs are at -60, the same value that fills missing levels
    // during repair.
    const std::vector<float> levels[5] = {
        {0, -60, -60, -60, -60}, {-60, 0, -60, -60, -60}, {-12, -12, -60, -60, -60},
        {-12, -12, -60, -60, -60}, {-12, -12, -60, -60, -60}};
    for (unsigned i = 0; i < 5; ++i) {
        const MicSettings m = defaultMic(i);
        EXPECT_EQ(m.enabled, 0);
        EXPECT_EQ(m.position, std::vector<float>(positions[i], positions[i] + 3)) << i;
        EXPECT_EQ(m.levels, levels[i]) << i;
        EXPECT_EQ(m.delays, std::vector<float>(5, 0.0f)) << i;
    }
}

// Whatever list is stored, reading gives five microphones of five outputs.
TEST(OutputRecord, MicrophoneRepair) {
    struct Case {
        const char* what;
        std::vector<RecordBytes> mics;
        std::vector<MicSettings> expected;
    };
    // The expected form of a microphone stored with two outputs: the missing levels become -60 and
    // the missing delays 0.
    MicSettings two;
    two.enabled = 1;
    two.position = {1, 2, 3};
    two.levels = {-1, -2, -60, -60, -60};
    two.delays = {0.5f, 0.25f, 0, 0, 0};
    // The expected form of a microphone stored with seven outputs: the first five values are kept,
    // so levels 6 and 7 are dropped.
    MicSettings seven = two;
    seven.levels = {1, 2, 3, 4, 5};
    seven.delays = {1, 1, 1, 1, 1};
    const RecordBytes twoBytes = micBytes(1, {1, 2, 3}, {-1, -2}, {0.5f, 0.25f});
    const RecordBytes sevenBytes = micBytes(1, {1, 2, 3}, {1, 2, 3, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1});
    // Missing microphones are filled with the default of their own slot, so after two stored ones
    // come defaults 2, 3 and 4. Of seven, the first five stay. The last case also mixes a version
    // 1 and a version 0 microphone in one list.
    const Case cases[] = {
        {"two microphones of two outputs", {twoBytes, twoBytes}, {two, two, defaultMic(2), defaultMic(3), defaultMic(4)}},
        {"no microphones", {}, {defaultMic(0), defaultMic(1), defaultMic(2), defaultMic(3), defaultMic(4)}},
        {"seven microphones", std::vector<RecordBytes>(7, twoBytes), std::vector<MicSettings>(5, two)},
        {"seven outputs", {sevenBytes, micBytes(1, {1, 2, 3}, {-1, -2}, {0.5f, 0.25f}, 0)},
         {seven, two, defaultMic(2), defaultMic(3), defaultMic(4)}},
    };
    for (const Case& c : cases) {
        OutputBytes out;
        out.mics = c.mics;
        UserValues v;
        // Starting from an empty list shows that the defaults come from the reader and not from
        // the constructor.
        v.mics.clear();
        auto r = readRecord(out.bytes(), [&](Archive& ar) { readOutputRecord(ar, v); });
        EXPECT_EQ(r.error, "") << c.what;
        EXPECT_EQ(v.mics, c.expected) << c.what;
    }
}

TEST(OutputRecord, BadValuesStopTheReader) {
    // NaN compares false with any number, so a check written as "at most 0 or at least 10000"
    // would let it pass. The range has to be tested from the inside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        OutputBytes bytes;
        std::string error;
        int64_t consumed;  // the reader stops right after the failing field
    };
    // Puts in one small microphone before the change runs, so that a case can still replace the
    // list and the byte positions stay the same for the others.
    auto with = [](auto change) {
        OutputBytes b;
        b.mics = {micBytes(0, {1, 1, 1}, {0}, {0})};
        change(b);
        return b;
    };
    // A bad field is read in full before it is refused. For a position of two, 16 bytes precede
    // the microphone, its version and switch take 8 and the vector 4 + 8, which gives 36. The
    // limits themselves are refused too: 0 and 10000 for the diameter, -1000 and 1000 for the
    // angle.
    const Case cases[] = {
        {"output mode 0", with([](OutputBytes& b) { b.mode = 0; }), corrupt("dorevuv", 1188), 8},
        {"output mode 5", with([](OutputBytes& b) { b.mode = 5; }), corrupt("dorevuv", 1188), 8},
        {"output mode -1", with([](OutputBytes& b) { b.mode = -1; }), corrupt("dorevuv", 1188), 8},
        {"position of two", with([](OutputBytes& b) { b.mics = {micBytes(0, {1, 1}, {0}, {0})}; }),
         corrupt("dorevuv", 1134), 36},
        {"level compensation 2", with([](OutputBytes& b) { b.levelCompensation = 2; }), corrupt("dorevuv", 1153), 60},
        {"delay compensation -1", with([](OutputBytes& b) { b.delayCompensation = -1; }), corrupt("dorevuv", 1154), 64},
        {"head of two", with([](OutputBytes& b) { b.head = {1, 2}; }), corrupt("dorevuv", 1174), 80},
        {"diameter 0", with([](OutputBytes& b) { b.diameter = 0; }), corrupt("dorevuv", 1175), 88},
        {"diameter 10000", with([](OutputBytes& b) { b.diameter = 10000; }), corrupt("dorevuv", 1175), 88},
        {"diameter NaN", with([nan](OutputBytes& b) { b.diameter = nan; }), corrupt("dorevuv", 1175), 88},
        {"angle 1000", with([](OutputBytes& b) { b.angle = 1000; }), corrupt("dorevuv", 1176), 92},
        {"angle -1000", with([](OutputBytes& b) { b.angle = -1000; }), corrupt("dorevuv", 1176), 92},
        {"output version 2", with([](OutputBytes& b) { b.version = 2; }), kUpgrade, 4},
        {"list version 2", with([](OutputBytes& b) { b.listVersion = 2; }), kUpgrade, 12},
        {"microphone version 2", with([](OutputBytes& b) { b.mics = {micBytes(0, {1, 1, 1}, {0}, {0}, 2)}; }),
         kUpgrade, 20},
        {"head version 2", with([](OutputBytes& b) { b.headVersion = 2; }), kUpgrade, 68},
    };
    for (const Case& c : cases) {
        UserValues v;
        const UserValues before = v;
        auto r = readRecord(c.bytes.bytes(), [&](Archive& ar) { readOutputRecord(ar, v); });
        EXPECT_EQ(r.error, c.error) << c.what;
        // The version note must appear for the too-new cases and stay absent for bad values.
        EXPECT_EQ(r.hasNote("VERSION_ERROR"), c.error == kUpgrade) << c.what;
        EXPECT_EQ(r.consumed, c.consumed) << c.what;
        // A refused value is not taken over, and the list stays five microphones.
        EXPECT_TRUE(v.outputMode >= 1 && v.outputMode <= 4) << c.what;
        EXPECT_TRUE(v.micLevelCompensation == 0 || v.micLevelCompensation == 1) << c.what;
        EXPECT_TRUE(v.micDelayCompensation == 0 || v.micDelayCompensation == 1) << c.what;
        EXPECT_EQ(v.head.size(), 3u) << c.what;
        EXPECT_TRUE(v.headDiameter > 0 && v.headDiameter < 10000) << c.what;
        EXPECT_TRUE(v.headAngle > -1000 && v.headAngle < 1000) << c.what;
        // A bad output mode and a bad output version stop the reader before it reaches the list,
        // so the shape of the list is not checked for them. The version case is recognised by its
        // text, which has to match the table entry.
        if (c.error != corrupt("dorevuv", 1188) && std::string(c.what) != "output version 2") {
            ASSERT_EQ(v.mics.size(), 5u) << c.what;
            for (const MicSettings& m : v.mics) {
                EXPECT_EQ(m.position.size(), 3u) << c.what;
                EXPECT_EQ(m.levels.size(), 5u) << c.what;
                EXPECT_EQ(m.delays.size(), 5u) << c.what;
            }
        }
    }
}

TEST(OutputRecord, VersionZeroReadsTheSameLayout) {
    OutputBytes out;
    // The output, list and head records are set to version 0 here and the microphone below, so the
    // four nested versions are old together.
    out.version = out.listVersion = out.headVersion = 0;
    out.mics = {micBytes(1, {1, 2, 3}, {-1, -2, -3, -4, -5}, {0, 0, 0, 0, 0.5f}, 0)};
    out.mode = 2;
    UserValues v;
    auto r = readRecord(out.bytes(), [&](Archive& ar) { readOutputRecord(ar, v); });
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(v.outputMode, 2);
    ASSERT_EQ(v.mics.size(), 5u);
    EXPECT_EQ(v.mics[0].levels, (std::vector<float>{-1, -2, -3, -4, -5}));
    EXPECT_EQ(v.mics[1], defaultMic(1));
    EXPECT_EQ(v.head, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(v.headDiameter, 18);
    EXPECT_EQ(v.headAngle, 10);
}

TEST(OutputRecord, MicrophoneCountAboveLimit) {
    RecordBytes b = RecordBytes().u32(1).i32(1).u32(1).u32(1000001);
    UserValues v;
    auto r = readRecord(b.bytes, [&](Archive& ar) { readOutputRecord(ar, v); });
    EXPECT_EQ(r.error, corrupt("archive", 557));
    // The count is refused, yet the list still has to come back as the five defaults with the
    // error kept.
    EXPECT_EQ(v.mics, defaultMicList());
}

TEST(OutputRecord, ShortStreamEmptiesThenRepairsTheList) {
    OutputBytes out;
    out.mics = {micBytes(1, {9, 9, 9}, {0}, {0}), micBytes(1, {9, 9, 9}, {0}, {0})};
    std::vector<unsigned char> bytes = out.bytes();
    // The 84 bytes cover 16 before the list, the 40 of the first microphone and 28 of the second,
    // which ends the stream right after the count of its levels.
    bytes.resize(8 + 8 + 48 + 20);  // inside the second microphone
    UserValues v;
    auto r = readRecord(bytes, [&](Archive& ar) { readOutputRecord(ar, v); });
    EXPECT_EQ(r.error, "invalid stream");
    // The first microphone was complete in the stream, but its position of 9, 9, 9 must be gone: a
    // failed list is dropped as a whole before the defaults are filled in.
    EXPECT_EQ(v.mics, defaultMicList());
}

TEST(OutputRecord, WritingChecksTheValuesInMemory) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(UserValues&);
        std::string error;
        size_t bytesWritten;
    };
    // List version and count, five microphones of 72 bytes and the two compensation switches make
    // 376 bytes.
    const size_t micList = 8 + 5 * 72 + 8;
    // The writer puts a value out before it checks it, so the bad field is included in the size.
    // Level compensation stops at 8 + 376 - 4 = 380, with the second switch unwritten, and a bad
    // angle, being last, leaves all 412 bytes.
    const Case cases[] = {
        {"output mode 5", [](UserValues& v) { v.outputMode = 5; }, corrupt("dorevuv", 1188), 8},
        {"position of two", [](UserValues& v) { v.mics[0].position = {1, 2}; }, corrupt("dorevuv", 1134),
         8 + 8 + 8 + 12},
        {"level compensation 3", [](UserValues& v) { v.micLevelCompensation = 3; }, corrupt("dorevuv", 1153),
         8 + micList - 4},
        {"head of two", [](UserValues& v) { v.head = {1, 2}; }, corrupt("dorevuv", 1174), 8 + micList + 4 + 12},
        {"angle 2000", [](UserValues& v) { v.headAngle = 2000; }, corrupt("dorevuv", 1176), 8 + micList + 28},
    };
    for (const Case& c : cases) {
        UserValues v;
        c.change(v);
        auto w = writeRecord([&](Archive& ar) { serializeOutputRecord(ar, v); });
        EXPECT_EQ(w.error, c.error) << c.what;
        EXPECT_EQ(w.bytes.size(), c.bytesWritten) << c.what;
    }
}

}  // namespace
}  // namespace qndl
