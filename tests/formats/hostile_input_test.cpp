// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile files: every reader is fed truncations and a few
// hundred seeded corruptions of a valid file. None may crash, abort or run
// away with memory; each either reads the bytes or reports an error, and
// the all-or-nothing readers leave their target untouched on an error.
#include "formats/preset/fxp_file.h"
#include "formats/instrument/instrument_data_record.h"
#include "formats/preset/preset_archive.h"
#include "formats/preset/preset_payload.h"
#include "formats/records/user_values_record.h"

#include "tests/formats/archive_fixture.h"
#include "tests/formats/instrument_record_bytes.h"
#include "tests/formats/preset_archive_bytes.h"
#include "tests/support/test_support.h"
#include "tests/formats/user_values_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qndl {
namespace {

using Bytes = std::vector<unsigned char>;

// Runs one reader over the bytes; returns its error text ("" on success).
using Reader = std::function<std::string(const Bytes&)>;

// The preset that every file holds and that every failed read must leave
// as it was. It carries a path, as an FXP import needs.
Preset samplePreset() {
    Preset p = test::samplePreset();
    setFilePath(p.info, FilePath("/presets/Soft Grand.fxp", true));
    return p;
}

Bytes archiveOf(Preset p) {
    return test::writeRecord([&](Archive& ar) { serializePresetArchive(p, ar, true); }).bytes;
}

Bytes payloadOf(Preset p) {
    return test::writeRecord([&](Archive& ar) {
               serializePresetPayload(p, ar, true, kPresetArchiveVersion);
           }).bytes;
}

Bytes fxpOf(const Preset& p) {
    test::ScratchDir dir;
    const std::string path = dir.file("p.fxp");
    std::string error;
    saveFxp(p, path, error);
    EXPECT_EQ(error, "");
    return test::readFileBytes(path);
}

template <class Read>
std::string runArchive(const Bytes& bytes, Read read) {
    return test::readRecord(bytes, read).error;
}

// A preset archive or FXP reader whose target must stay as it was when the
// read fails.
std::string expectUntouchedOnError(const std::function<std::string(Preset&)>& read) {
    const Preset before = samplePreset();
    Preset target = before;
    const std::string error = read(target);
    if (!error.empty()) {
        // The whole info, and values from the start, the middle and the
        // end of the user-values record.
        EXPECT_TRUE(target.info == before.info) << "changed by a failed read: " << error;
        EXPECT_EQ(target.values.instrument.name, before.values.instrument.name);
        EXPECT_EQ(target.values.volume, before.values.volume);
        EXPECT_EQ(target.values.diapason, before.values.diapason);
        EXPECT_EQ(target.values.strikePoint, before.values.strikePoint);
        EXPECT_EQ(target.values.mics.size(), before.values.mics.size());
    }
    return error;
}

struct Source {
    const char* name;
    Bytes valid;
    Reader reader;
};

std::vector<Source> sources() {
    const Preset preset = samplePreset();
    UserValues values = preset.values;
    test::StoredValues stored;
    stored.name = "grandmodel";
    std::vector<Source> s;
    s.push_back({"preset archive", archiveOf(preset), [](const Bytes& b) {
                     return expectUntouchedOnError([&](Preset& p) {
                         return runArchive(b, [&](Archive& ar) { readPresetArchive(p, ar, true); });
                     });
                 }});
    // Inside the digest, so that the payload reader sees the damage.
    s.push_back({"preset payload", payloadOf(preset), [](const Bytes& b) {
                     Preset p = samplePreset();
                     return runArchive(b, [&](Archive& ar) { readPresetPayload(p, ar, true, kPresetArchiveVersion); });
                 }});
    s.push_back({"2.x preset archive", test::v2PresetArchive(0x01000007, 1, test::oldLayoutRecord(9), "Grand").bytes,
                 [](const Bytes& b) {
                     return expectUntouchedOnError([&](Preset& p) {
                         return runArchive(b, [&](Archive& ar) { readPresetArchive(p, ar, true); });
                     });
                 }});
    s.push_back({"fxp file", fxpOf(preset), [](const Bytes& b) {
                     return expectUntouchedOnError([&](Preset& p) {
                         MemUStream stream(b.data(), b.size(), "hostile.fxp");
                         std::string error;
                         loadFxp(p, stream, error);
                         return error;
                     });
                 }});
    const auto readValues = [](const Bytes& b) {
        UserValues u;
        return runArchive(b, [&](Archive& ar) { readUserValuesRecord(u, ar); });
    };
    s.push_back({"user-values record", test::writtenUserValuesRecord(values), readValues});
    s.push_back({"user-values record, version 13", test::currentLayoutRecord(13, stored).bytes, readValues});
    s.push_back({"user-values record, old layout", test::oldLayoutRecord(5, stored).bytes, readValues});
    const auto readInstrument = [](const Bytes& b) {
        InstrumentData d;
        return runArchive(b, [&](Archive& ar) { readInstrumentData(d, ar); });
    };
    const InstrumentData instrument = test::makeSampleInstrument();
    s.push_back({"instrument-data record",
                 test::writeRecord([&](Archive& ar) { writeInstrumentData(instrument, ar); }).bytes, readInstrument});
    s.push_back({"instrument-data record, version 8", test::currentLayoutBytes(instrument, 8).bytes, readInstrument});
    s.push_back({"instrument-data record, version-2 layout", test::v2LayoutBytes(4).bytes, readInstrument});
    return s;
}

// Words that make counts, lengths, versions and checked values go wrong.
constexpr uint32_t kHostileWords[] = {0u,          1u,          0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                      1000001u,    0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x00000080u,
                                      0x3F800000u, 0xBF800000u, 16777217u};

constexpr int kFuzzRounds = 300;

Bytes corrupted(const Bytes& valid, std::mt19937& rng) {
    Bytes b = valid;
    std::uniform_int_distribution<size_t> at(0, b.size() - 1);
    switch (rng() % 3) {
        case 0:  // one bit
            b[at(rng)] ^= static_cast<unsigned char>(1u << (rng() % 8));
            break;
        case 1:  // one byte
            b[at(rng)] = static_cast<unsigned char>(rng());
            break;
        default: {  // a hostile word over an aligned field
            const size_t pos = at(rng) & ~size_t{3};
            const uint32_t w = kHostileWords[rng() % std::size(kHostileWords)];
            for (size_t i = 0; i < 4 && pos + i < b.size(); ++i) b[pos + i] = static_cast<unsigned char>(w >> (8 * i));
            break;
        }
    }
    return b;
}

// Every length of a small file; of a large one every length of its first
// and last bytes and every seventh length between (seven is prime to the
// field size, so cuts still fall at every offset within a field).
std::vector<size_t> truncationLengths(size_t size) {
    constexpr size_t kEvery = 2048;
    constexpr size_t kEdge = 256;
    std::vector<size_t> lengths;
    for (size_t n = 0; n < size; ++n) {
        if (size <= kEvery || n < kEdge || n + kEdge >= size || n % 7 == 0) lengths.push_back(n);
    }
    return lengths;
}

TEST(HostileInputTest, ValidFilesRead) {
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.reader(s.valid), "");
    }
}

TEST(HostileInputTest, TruncationsAreErrors) {
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        for (size_t length : truncationLengths(s.valid.size())) {
            const Bytes cut(s.valid.begin(), s.valid.begin() + static_cast<std::ptrdiff_t>(length));
            ASSERT_NE(s.reader(cut), "") << "cut to " << length << " bytes";
        }
    }
}

TEST(HostileInputTest, CorruptionsNeverCrash) {
    std::mt19937 rng(20100705);
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < kFuzzRounds; ++i) {
            (void)s.reader(corrupted(s.valid, rng));
        }
    }
}

}  // namespace
}  // namespace qndl
