// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument-data store over files made by the data-file writer: which
// file wins, names made unique, providers shared, presets that cannot
// become library presets left out, failed files leaving no trace; and the
// built-in data file of this build read from the built resource store.
#include "formats/store/instrument_data_store.h"

#include "tests/formats/data_file_fixture.h"
#include "formats/bundle_paths.h"
#include "formats/preset/preset_ops.h"
#include "formats/store/resource_store.h"
#include "formats/store/stream_providers.h"
#include "presets/instrument_identity.h"
#include "tests/support/sample_sources.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qndl {
namespace {

using test::Bytes;

// GoogleTest builds a new fixture for each test, so the store and the preset library start empty
// and counts are absolute. The store gets just the test key, which is what lets it accept the
// files that signedFileOf makes. Both members live through several loads, so a test can load two
// files and look at what the second one changed.
class InstrumentDataStoreTest : public ::testing::Test {
protected:
    InstrumentDataStoreTest() : store_(std::vector<DataFileKey>{test::testKey()}) {}

    // Each call starts from a blank status, so an earlier failure in the same test cannot stop a
    // later load. A test that needs a status already holding an error must call the store
    // directly.
    LoadStatus load(const std::string& name, const Bytes& file, DataFileTexts* texts = nullptr) {
        // Takes the header texts when the caller passes no place for them, since the store wants a
        // reference.
        DataFileTexts ignored;
        LoadStatus status;
        // The store takes ownership of the provider. Its name stays readable through the sample
        // locations, which is how a test tells which file a sample came from.
        store_.loadDataFile(std::make_unique<test::MemoryStreamProvider>(name, file), presets_, false,
                            texts ? *texts : ignored, status);
        return status;
    }
    // Names come in library order, so comparing the result checks the order of adding as well as
    // the names.
    std::vector<std::string> presetNames() const {
        std::vector<std::string> names;
        for (const auto& p : presets_) names.push_back(p->info.name);
        return names;
    }

    InstrumentDataStore store_;
    LibraryPresets presets_;
};

TEST_F(InstrumentDataStoreTest, LoadsRecordsSamplesBlobsAndPresets) {
    DataFileTexts texts;
    const LoadStatus status = load("a.snv", test::signedFileOf(test::sampleSpec()), &texts);
    ASSERT_EQ(status.code, 0) << status.text;
    EXPECT_EQ(texts.description, "Test instruments");
    EXPECT_EQ(texts.rank, 42);
    EXPECT_EQ(store_.instrumentDataCount(), 2u);
    EXPECT_EQ(store_.sampleCount(), 5u);
    // Two presets named Soft in one (empty) bank.
    EXPECT_EQ(presetNames(), (std::vector<std::string>{"Soft", "Hard", "Soft (2)"}));
    const StoredInstrumentData* grand = store_.findInstrumentData({"testgrand", "bright", ""});
    ASSERT_NE(grand, nullptr);
    EXPECT_EQ(grand->sampleSetName, "grand-set");
    // The variant is part of the key: with it left empty the lookup finds nothing and does not
    // fall back on the bright one.
    EXPECT_EQ(store_.findInstrumentData({"testgrand", "", ""}), nullptr);

    std::vector<SampleReference> refs;
    // Keys 33 and 21 reach the same sample, as the location check below shows, while 34 is one key
    // too far. A refused call must also append nothing, so two references are left after four
    // calls.
    EXPECT_TRUE(store_.addSampleReference(refs, "grand-set", 0, 33));
    EXPECT_TRUE(store_.addSampleReference(refs, "grand-set", 2, 0));
    EXPECT_FALSE(store_.addSampleReference(refs, "grand-set", 0, 34));
    // The sample set name has to match in full; a name one letter short finds nothing.
    EXPECT_FALSE(store_.addSampleReference(refs, "grand-se", 0, 33));
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].location, store_.findSample("grand-set", 0, 21)->location);
    // Adding a reference records where the data is without loading it.
    EXPECT_EQ(refs[0].buffer, nullptr);

    // The location reads the FLAC data through the stored provider.
    auto stream = refs[1].location.provider->openStream();
    ASSERT_NE(stream, nullptr);
    // The offset counts from the start of the whole data file and must land on the first byte of
    // the sample's FLAC data, so the four bytes read there are the FLAC marker.
    ASSERT_TRUE(stream->seek(refs[1].location.offset, 0));
    char magic[4];
    ASSERT_EQ(stream->read(magic, 4), 4u);
    // The array has no terminating zero, so the length is given.
    EXPECT_EQ(std::string(magic, 4), "fLaC");

    std::vector<char> blob;
    EXPECT_TRUE(store_.copyBlob("notes.txt", blob));
    EXPECT_EQ(blob, (std::vector<char>{'h', 'i'}));
    EXPECT_FALSE(store_.copyBlob("missing", blob));
}

TEST_F(InstrumentDataStoreTest, NewestRecordsAndSamplesWinFirstBlobsStay) {
    DataFileSpec first = test::sampleSpec();
    DataFileSpec second = test::sampleSpec();
    // Keeps just the first instrument, so the second file competes with the first for testgrand
    // and says nothing about the other one.
    second.instruments.resize(1);
    second.instruments[0].sampleSetName = "grand-set-2";
    // Three presets of one name make the numbering go on within a single file: after Soft and Soft
    // (2) from the first file they become Soft (3), Soft (4) and Soft (5).
    second.presets.assign(3, {"Soft", "", "", test::valuesFor(second.instruments[0].data)});
    second.blobs = {{"notes.txt", {'n', 'e', 'w'}}};
    // Marks the second file's sample, so the lookup below can tell which of the two it got.
    second.sampleSets[0].perNote[0].sampleRate = 32000;
    ASSERT_EQ(load("a.snv", test::signedFileOf(first)).code, 0);
    ASSERT_EQ(load("b.snv", test::signedFileOf(second)).code, 0);

    EXPECT_EQ(store_.findInstrumentData({"testgrand", "bright", ""})->sampleSetName, "grand-set-2");
    EXPECT_EQ(store_.findSample("grand-set", 0, 21)->location.sampleRate, 32000);
    EXPECT_EQ(store_.findSample("grand-set", 0, 21)->location.provider->name(), "b.snv");
    std::vector<char> blob;
    ASSERT_TRUE(store_.copyBlob("notes.txt", blob));
    EXPECT_EQ(blob, (std::vector<char>{'h', 'i'}));
    // The library already held Soft and Soft (2).
    EXPECT_EQ(presetNames(),
              (std::vector<std::string>{"Soft", "Hard", "Soft (2)", "Soft (3)", "Soft (4)", "Soft (5)"}));
}

// A record whose sample set name is empty is passed over without failing the file: the load still
// returns 0, and one of the two instruments is registered.
TEST_F(InstrumentDataStoreTest, RecordWithoutSampleSetIsNotRegistered) {
    DataFileSpec fileSpec = test::sampleSpec();
    fileSpec.instruments[1].sampleSetName.clear();
    ASSERT_EQ(load("a.snv", test::signedFileOf(fileSpec)).code, 0);
    EXPECT_EQ(store_.instrumentDataCount(), 1u);
    EXPECT_EQ(store_.findInstrumentData({"testupright", "", ""}), nullptr);
}

// The returned pointer is the one to keep. When an equal provider is already stored, the object
// handed in is destroyed, so a pointer to it taken beforehand would dangle.
TEST_F(InstrumentDataStoreTest, EqualProviderIsSharedAndTheNewOneDeleted) {
    const UStreamProvider* first = store_.addStreamProvider(std::make_unique<test::MemoryStreamProvider>("x", Bytes()));
    const UStreamProvider* again = store_.addStreamProvider(std::make_unique<test::MemoryStreamProvider>("x", Bytes()));
    EXPECT_EQ(again, first);
    EXPECT_EQ(store_.providerCount(), 1u);
    // A file loaded through an equal provider: its locations use the first.
    ASSERT_EQ(load("a.snv", test::signedFileOf(test::sampleSpec())).code, 0);
    ASSERT_EQ(load("a.snv", test::signedFileOf(test::sampleSpec())).code, 0);
    // One provider for "x" and one for "a.snv", although the latter was loaded twice.
    EXPECT_EQ(store_.providerCount(), 2u);
    EXPECT_EQ(store_.findSample("grand-set", 0, 21)->location.provider->name(), "a.snv");
}

TEST_F(InstrumentDataStoreTest, FailedFileLeavesNoTrace) {
    Bytes broken = test::signedFileOf(test::sampleSpec());
    // One flipped bit is enough for the whole file to be refused, and nothing of it may have
    // reached the store or the library by then.
    broken[100] ^= 1;
    DataFileTexts texts;
    LoadStatus status = load("a.snv", broken, &texts);
    EXPECT_EQ(status.code, 3);
    EXPECT_EQ(status.text, "Corrupt or truncated file");
    EXPECT_EQ(store_.instrumentDataCount(), 0u);
    EXPECT_EQ(store_.sampleCount(), 0u);
    EXPECT_TRUE(presets_.empty());
    // A status that already holds an error keeps it and loads nothing.
    status = {"earlier", 1, {}};
    // Calls the store directly because the load helper would begin with a fresh status and lose
    // the earlier error.
    store_.loadDataFile(std::make_unique<test::MemoryStreamProvider>("b.snv", test::signedFileOf(test::sampleSpec())),
                        presets_, false, texts, status);
    EXPECT_EQ(status.text, "earlier");
    EXPECT_TRUE(presets_.empty());
    EXPECT_EQ(texts.description, "Test instruments");  // the header texts still come back
}

TEST_F(InstrumentDataStoreTest, PresetsThatCannotBeCompletedAreLeftOut) {
    DataFileSpec fileSpec = test::sampleSpec();
    // Defaults pending for an instrument no file brings.
    fileSpec.presets[1].values = UserValues();
    fileSpec.presets[1].values.instrument = {"nowhere", "", "Nowhere"};
    // Values that fail their consistency check.
    fileSpec.presets[2].values.temperament = 9;
    // Defaults pending for an instrument of this file: completed.
    fileSpec.presets.push_back({"Fresh", "", "", UserValues()});
    // Takes the id from the file's own record, so the pending defaults can be filled in once that
    // record is known.
    fileSpec.presets.back().values.instrument = getId(fileSpec.instruments[0].data.info);
    const LoadStatus status = load("a.snv", test::signedFileOf(fileSpec));
    // Presets left out do not make the load fail; the code stays 0 and the reasons are listed in
    // status.skipped.
    EXPECT_EQ(status.code, 0) << status.text;
    // The second Soft is dropped for its values, so no Soft (2) appears, and Fresh takes index 1.
    EXPECT_EQ(presetNames(), (std::vector<std::string>{"Soft", "Fresh"}));
    ASSERT_EQ(status.skipped.size(), 2u);
    // The message shows the third text of the instrument id, Nowhere, and not the key nowhere.
    EXPECT_EQ(status.skipped[0], "preset Hard left out: its instrument Nowhere is not loaded");
    EXPECT_EQ(status.skipped[1], "preset Soft left out: inconsistent values (20004)");
    EXPECT_FALSE(presets_[1]->values.defaultsPending);
    EXPECT_EQ(UserValues::validate(presets_[1]->values), kUserValuesOk);
}

// A name has to be unique within its bank. Soft and Soft (2) are taken in the empty bank, so the
// first free form is Soft (3), while another bank or an unused name needs no suffix.
TEST(UniqueLibraryNameTest, SuffixesPerBank) {
    LibraryPresets presets;
    for (const char* name : {"Soft", "Soft (2)"}) {
        presets.push_back(std::make_unique<Preset>());
        presets.back()->info.name = name;
    }
    EXPECT_EQ(uniqueLibraryName(presets, "", "Soft"), "Soft (3)");
    EXPECT_EQ(uniqueLibraryName(presets, "Bank", "Soft"), "Soft");
    EXPECT_EQ(uniqueLibraryName(presets, "", "Hard"), "Hard");
}

// The data file this build wrote, signed with its key and packed into its
// resource store, read with the keys built into the program.
TEST(BuiltInDataFileTest, LoadsFromTheBuiltResourceStore) {
    // Set before the resources are acquired, so that they are looked for in the folder of this
    // build; the last argument replaces a value already set.
    setenv(kBundleFolderVariable, LUMO_BUILT_BUNDLE_FOLDER, 1);
    PResources* resources = PResources::acquire();
    ASSERT_TRUE(resources->isValid()) << resources->failureText();
    {
        // The inner scope destroys the store, and the provider it owns, before the resources are
        // released below.
        InstrumentDataStore store;
        LibraryPresets presets;
        DataFileTexts texts;
        LoadStatus status;
        store.loadDataFile(std::make_unique<UStreamProviderForPResourcesData>("builtin_presets_grands.dat"), presets, true, texts,
                           status);
        EXPECT_EQ(status.code, 0) << status.text;
        EXPECT_EQ(texts.description, "Grand pianos of Sonavire LUMO");
        std::vector<char> about;
        EXPECT_TRUE(store.copyBlob("about/builtin.txt", about));
        EXPECT_FALSE(about.empty());
    }
    PResources::release();
    unsetenv(kBundleFolderVariable);
}

// Two providers are equal when both their kind and their source match. The same text given to a
// resource provider and a file provider is still unequal in both directions, and comparing with
// null gives false. Opening a file that does not exist yields a null stream, so callers must test
// for it.
TEST(StreamProvidersTest, EqualByKindAndSource) {
    UStreamProviderForPResourcesData a("grand.snv"), b("grand.snv"), c("upright.snv");
    UStreamProviderForFile file("grand.snv"), sameFile("grand.snv");
    EXPECT_EQ(a.name(), "//prsrc/grand.snv");
    EXPECT_TRUE(a.equals(&b));
    EXPECT_FALSE(a.equals(&c));
    EXPECT_FALSE(a.equals(&file));
    EXPECT_FALSE(a.equals(nullptr));
    EXPECT_TRUE(file.equals(&sameFile));
    EXPECT_FALSE(file.equals(&a));
    EXPECT_EQ(UStreamProviderForFile("/nonexistent/x.snv").openStream(), nullptr);
}

}  // namespace
}  // namespace qndl
