// SPDX-License-Identifier: GPL-3.0-or-later
// The resource store this build packed, as the program meets it: it opens
// from the bundle with the digest built into the program, holds the layout
// and the seven built-in data files, and the preset library starts on it
// with the grand's presets first and every instrument's data and samples
// whole: every sample decodes to the sound the sample maker made.
#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "bas/thread_role.h"
#include "formats/bundle_paths.h"
#include "formats/records/user_values_record.h"
#include "formats/store/resource_store.h"
#include "presets/presets_manager.h"
#include "resource_store_digest.h"
#include "synth/samples/sample_manager.h"
#include "tests/support/test_support.h"
#include "tools/sample_maker/sample_list.h"
#include "tools/sample_maker/sample_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace qndl {
namespace {

// The grand's presets in the order of its data file; the first is the
// starting preset.
const std::vector<std::string> kGrandPresets = {"Concert",  "Bright", "Mellow",     "Close mic",
                                                "Binaural", "Hall",   "Soft pedal", "Sustain resonance"};

// The sample list of a sample set "<name>-samples".
std::vector<SampleListEntry> sampleListOf(const std::string& set) {
    std::vector<SampleListEntry> entries;
    std::string error;
    const std::string name = set.substr(0, set.rfind("-samples"));
    EXPECT_TRUE(readSampleListFile(std::string(LUMO_SAMPLE_LIST_DIR) + "/" + name + "/samples.txt", entries, error))
        << error;
    return entries;
}

// The built-in instruments, their variants and classes, in load order.
struct BuiltInInstrument {
    std::string name, variant;
    int instrumentClass;
};
const std::vector<BuiltInInstrument> kInstruments = {
    {"concertgrand", "", 0}, {"studioupright", "", 1},
    // The electric pianos.
    {"tinepiano", "", 3}, {"reedpiano", "", 3},
    {"clavinet", "", 8},
    // Chromatic percussion (ranks 500 and 501).
    {"vibraphone", "", 4},
    {"celesta", "", 10},
    // The harpsichord's registrations (rank 600): one instrument, its
    // strings per variant.
    {"harpsichord", "8'+8'", 5},
    {"harpsichord", "8'+4'", 5},
    {"harpsichord", "8'", 5},
    {"fortepiano1820", "", 6},
};

// Every sample the set names is listed with its rate, channels and length,
// and decodes, as the engine decodes it at its own rate, to the made
// sound, sample for sample.
void expectEverySampleReads(const std::string& setName, const std::vector<SampleReference>& references) {
    const std::vector<SampleListEntry> list = sampleListOf(setName);
    ASSERT_EQ(references.size(), list.size());
    const auto listedAs = [&](const SampleReference& reference) {
        return std::find_if(list.begin(), list.end(), [&](const SampleListEntry& e) {
            return e.kind == reference.kind && e.index == reference.index;
        });
    };
    for (const SampleReference& reference : references) {
        SCOPED_TRACE(testing::Message() << "kind " << reference.kind << " index " << reference.index);
        const auto listed = listedAs(reference);
        ASSERT_NE(listed, list.end());
        EXPECT_TRUE(reference.location.compressed);
        EXPECT_EQ(reference.location.sampleRate, listed->sampleRate);
        EXPECT_EQ(reference.location.channels, listed->channels);
        EXPECT_EQ(reference.location.frames, listed->frames());
    }
    ScopedThreadRole role(ThreadRole::kModelUpdate);
    SampleSet set;
    set.engineRate = static_cast<float>(list.front().sampleRate);
    set.references = references;
    SampleManager samples;
    ASSERT_TRUE(samples.acquireSampleSet(set));
    for (const SampleReference& reference : set.references) {
        const auto listed = listedAs(reference);
        if (listed == list.end() || listed->sampleRate != list.front().sampleRate) continue;
        const std::vector<int16_t> made = makeSample(*listed);
        ASSERT_NE(reference.buffer, nullptr);
        ASSERT_EQ(static_cast<size_t>(reference.buffer->frames * reference.buffer->channels), made.size());
        size_t differing = 0;
        for (size_t i = 0; i < made.size(); ++i)
            differing += std::abs(reference.buffer->samples.data()[i] * 32768.0f - made[i]) > 0.01f;  // FLAC: 2^-15
        EXPECT_EQ(differing, 0u) << "kind " << reference.kind << " index " << reference.index;
    }
    samples.releaseSampleSet(set);
}

class BuiltStoreTest : public ::testing::Test {
protected:
    test::ScratchDir dir_;
    test::ScopedEnv bundle_{kBundleFolderVariable, LUMO_BUILT_BUNDLE_FOLDER};
    test::ScopedEnv userData_{"LUMO_USER_DATA_DIR", (dir_.path() + "/user").c_str()};
    test::ScopedEnv systemData_{"LUMO_SYSTEM_DATA_DIR", (dir_.path() + "/system").c_str()};
};

TEST_F(BuiltStoreTest, OpensWithItsDigestAndHoldsTheLayoutAndTheDataFiles) {
    PResources* store = PResources::acquire();
    ASSERT_TRUE(store->isValid()) << store->failureText();
    EXPECT_TRUE(store->digestMatches(kExpectedResourceDigest));
    for (const std::string& name : kBuiltInPresetFiles) EXPECT_TRUE(store->contains(name)) << name;
    for (const char* name :
         {"ui/interface.build.xml", "ui/default/colors.xml", "ui/default/pedal_0.png", "licence.txt"})
        EXPECT_TRUE(store->contains(name)) << name;
    PResources::release();
}

TEST_F(BuiltStoreTest, TheLibraryStartsOnItWithTheGrandsPresetsFirst) {
    test::NoticeCapture notices;
    PresetsManager manager;
    ASSERT_GE(manager.presets.size(), kGrandPresets.size());
    for (size_t i = 0; i < kGrandPresets.size(); ++i) {
        const PresetInfo& info = manager.presets[i]->info;
        EXPECT_EQ(info.name, kGrandPresets[i]);
        EXPECT_EQ(info.kind, PresetInfo::kBuiltInLibrary);
        EXPECT_EQ(info.filePath, manager.dataFiles[0].path);
        EXPECT_EQ(UserValues::validate(manager.presets[i]->values), kUserValuesOk) << info.name;
        EXPECT_FALSE(manager.presets[i]->values.defaultsPending) << info.name;
        // Each is tuned as Concert is, with the stretch of the deep bass.
        EXPECT_TRUE(manager.presets[i]->values.detune.isScalarCurve()) << info.name;
        EXPECT_EQ(manager.presets[i]->values.detune, manager.presets[0]->values.detune) << info.name;
    }
    EXPECT_EQ(manager.firstPreset()->info.name, kGrandPresets[0]);
    // Every file of the store read, the six still without instruments too.
    ASSERT_EQ(manager.dataFiles.size(), kBuiltInPresetFiles.size());
    for (const DataFileEntry& file : manager.dataFiles) EXPECT_EQ(file.loading, 0) << file.path.toString();
    EXPECT_EQ(manager.dataFiles[0].texts.description, "Grand pianos of Sonavire LUMO");
    EXPECT_TRUE(notices.texts.empty()) << notices.texts.front();

    // Each preset is its own sound: no two store the same values.
    std::vector<std::vector<unsigned char>> stored;
    for (size_t i = 0; i < kGrandPresets.size(); ++i) {
        UserValues values = manager.presets[i]->values;
        DynamicMemUStream stream;
        Archive ar(stream, false);
        serializeUserValuesRecord(values, ar);
        ASSERT_FALSE(ar.hasError()) << ar.errorText();
        for (size_t j = 0; j < stored.size(); ++j)
            EXPECT_NE(stream.bytes(), stored[j]) << kGrandPresets[i] << " sounds as " << kGrandPresets[j];
        stored.push_back(stream.bytes());
    }
}

// lumo-render --preset takes the first preset of a name: two built-in
// presets of one name, in one data file or two, would hide the second.
TEST_F(BuiltStoreTest, NoTwoBuiltInPresetsShareAName) {
    PresetsManager manager;
    ASSERT_FALSE(manager.presets.empty());
    std::map<std::string, std::string> seen;  // name -> where it was first
    for (const auto& preset : manager.presets) {
        if (preset->info.kind != PresetInfo::kBuiltInLibrary) continue;
        const std::string where = preset->info.filePath.toString();
        const auto [first, inserted] = seen.emplace(preset->info.name, where);
        EXPECT_TRUE(inserted) << "two built-in presets named \"" << preset->info.name << "\": in " << first->second
                              << " and in " << where;
    }
}

TEST_F(BuiltStoreTest, EveryInstrumentsDataAndEverySampleItNamesRead) {
    PresetsManager manager;
    ASSERT_FALSE(manager.presets.empty());
    ASSERT_EQ(manager.instruments.size(), kInstruments.size());
    for (size_t i = 0; i < kInstruments.size(); ++i) {
        const InstrumentEntry& entry = manager.instruments[i];
        SCOPED_TRACE(entry.id.name + " " + entry.id.variant);
        EXPECT_EQ(entry.id.name, kInstruments[i].name);
        EXPECT_EQ(entry.id.variant, kInstruments[i].variant);
        EXPECT_EQ(entry.instrumentClass, kInstruments[i].instrumentClass);
        const StoredInstrumentData* data = nullptr;
        std::vector<SampleReference> references;
        ASSERT_TRUE(manager.getInstrumentData(entry.id, data, references));
        ASSERT_NE(data, nullptr);
        expectEverySampleReads(data->sampleSetName, references);
        // Its picture is a PNG its data file carries.
        const std::string& picture = data->data.info.picture;
        EXPECT_EQ(picture.rfind("instr_pic/", 0), 0u) << picture;
        std::vector<char> png;
        manager.getEmbeddedResource(picture, png);
        ASSERT_GT(png.size(), 8u) << picture;
        EXPECT_EQ(std::string(png.data() + 1, 3), "PNG") << picture;
    }
}
}  // namespace
}  // namespace qndl
