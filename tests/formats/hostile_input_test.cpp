// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile files: every reader is fed truncations and a few
// hundred seeded corruptions of a valid file (data files made by the
// data-file writer, resource stores by the packer). None may crash, abort or run
// away with memory; each either reads the bytes or reports an error, and
// the all-or-nothing readers leave their target untouched on an error.
#include "formats/preset/fxp_file.h"
#include "formats/instrument/instrument_data_record.h"
#include "formats/preset/preset_archive.h"
#include "formats/preset/preset_payload.h"
#include "formats/records/user_values_record.h"
#include "params/table/param_ref.h"
#include "params/table/param_table.h"

#include "tests/formats/archive_fixture.h"
#include "tests/formats/data_file_fixture.h"
#include "tools/store_packer/resource_store_packer.h"
#include "tests/formats/instrument_record_bytes.h"
#include "tests/formats/preset_archive_bytes.h"
#include "tests/support/test_support.h"
#include "tests/formats/user_values_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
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

// A key of the checked form but a small modulus, so that every damaged
// body can be signed again quickly and the reader gets past the check.
const RsaKeyPair& quickKeyPair() {
    static const RsaKeyPair pair = [] {
        RsaKeyPair p;
        std::string error;
        EXPECT_TRUE(generateRsaKeyPair(p, error, 256)) << error;
        return p;
    }();
    return pair;
}

std::string readStore(const Bytes& b) {
    PResources store(std::make_unique<test::BytesMapper>(b));
    if (!store.isValid()) return store.failureText();
    for (const char* name : {"layout.xml", "pictures/grand.png"}) {
        auto stream = store.openStream(name);
        if (stream == nullptr) return "entry missing";
        std::vector<unsigned char> buf(64);
        while (stream->read(buf.data(), buf.size()) > 0) {
        }
        (void)stream->seek(-10, 2);
        (void)stream->read(buf.data(), buf.size());
    }
    return "";
}

std::string readDataFileBytes(const Bytes& b, const DataFileKey& key) {
    const DataFileContents c = test::readWithTestKey(b, false, "hostile.snv", &key);
    for (const SampleEntry& e : c.samples) {
        EXPECT_GE(e.location.offset, 0);
        EXPECT_LE(int64_t{e.location.offset} + e.location.byteCount, static_cast<int64_t>(b.size()));
    }
    return c.statusText;
}

void addStoreSources(std::vector<Source>& s) {
    Bytes picture(300);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(i);
    s.push_back({"resource store",
                 encodeResourceStore({{"layout.xml", Bytes(40, 'x')}, {"pictures/grand.png", picture}}), readStore});
    // One instrument, one preset, small samples: every structure, few bytes.
    DataFileSpec fileSpec = test::sampleSpec();
    fileSpec.instruments.resize(1);
    fileSpec.presets.resize(1);
    for (DataFileSample& sample : fileSpec.sampleSets[0].perNote)
        if (!sample.interleaved.empty()) sample.interleaved = test::testSound(40, 2, 3);
    for (DataFileSample& sample : fileSpec.sampleSets[0].fixed) sample.interleaved = test::testSound(30, 1, 4);
    Bytes body;
    std::string error;
    EXPECT_TRUE(writeDataFileBody(fileSpec, body, error)) << error;
    Bytes signedFile = body;
    EXPECT_TRUE(appendDataFileSignature(signedFile, quickKeyPair(), error)) << error;
    s.push_back({"signed data file", signedFile, [](const Bytes& b) {
                     MemUStream stream(b.data(), b.size());
                     const DataFileKey key = dataFileKeyOf(quickKeyPair());
                     return std::string(verifyDataFileSignature(stream, &key, 1) ? "" : "signature refused");
                 }});
    s.push_back({"data file, signed again after the damage", body, [](const Bytes& b) {
                     Bytes file = b;
                     std::string e;
                     EXPECT_TRUE(appendDataFileSignature(file, quickKeyPair(), e));
                     return readDataFileBytes(file, dataFileKeyOf(quickKeyPair()));
                 }});
    s.push_back({"version-2 data file",
                 test::v2File(6, {"Old Grand"}, {{"Warm", 1, "Old Grand", "s"}, {"Bright", 0, "Old Grand", "s"}}),
                 [](const Bytes& b) { return readDataFileBytes(b, dataFileKeyOf(quickKeyPair())); }});
}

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
    addStoreSources(s);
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

// Typed value texts: whatever the user types reads as a finite value or is
// refused, and every value a key can be shown with (finite or not, far
// outside any range) gives a text without an undefined conversion.
TEST(HostileInputTest, TypedValueTextsReadFiniteAndShowSafely) {
    ParamTableHolder table;
    std::vector<ParamRef> keys;
    for (uint16_t id = 1; id <= ParamTable::kLastTopLevelId; ++id) keys.push_back(ParamRef(id));
    keys.push_back(ParamRef{88, 4097, 95, 4098});  // a microphone level
    keys.push_back(ParamRef{101, 4097, 92});       // a velocity-curve point
    const char* typed[] = {"2555551111", "-2555551111", "1e300/1e-300", "-1e300/1e-300", "1e308/0.1", "1e309",
                           "9.3e18", "-9.3e18", "1/1e-310", "1e-320", "4.0000000001", "2147483648", "nan",
                           "inf", "-inf", "1e300/1e-300 dB", "0x10", "4", " 3 / 2 ", "\xff\xfe"};
    const double shown[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300, 2555551111.0, -2555551111.0,
                            2147483648.0, 9.3e18, -9.3e18, std::numeric_limits<double>::denorm_min(), -0.0, 4.0,
                            1e15, 5e-324};
    for (const ParamRef& key : keys) {
        SCOPED_TRACE(key.getPathName(255));
        for (const char* text : typed) {
            double value = 0.0;
            if (key.textToValue(text, &value)) {
                EXPECT_TRUE(std::isfinite(value)) << text;
                (void)key.valueToText(value, true);
            }
        }
        for (double value : shown) {
            (void)key.valueToText(value, false);
            (void)key.valueToText(value, true);
        }
    }
}

}  // namespace
}  // namespace qndl
