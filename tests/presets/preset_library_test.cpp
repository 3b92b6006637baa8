// SPDX-License-Identifier: GPL-3.0-or-later
// The shared preset library seen through PresetsManager views: built-in
// files, user preset folders, add-ons, the rescan rule and the revision.
#include "bas/user_folder_manager.h"
#include "formats/preset/fxp_file.h"
#include "presets/presets_manager.h"
#include "tests/presets/library_fixture.h"
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace qndl {
namespace {

using test::LibraryWorld;

// Checks what PresetsManager views show of the library they share, using real files in a scratch
// folder world and a clock the tests move by hand. namesOf and instrumentsOf flatten a view's
// lists to strings, so one comparison covers both content and order. Files written before a view
// is constructed are in its lists at once, while later ones need a refresh, which is either forced
// or has to wait its turn. The library lives as long as some view refers to it, and the read and
// warning counters outlast it, so tests compare them with a value taken beforehand.
std::vector<std::string> namesOf(const PresetsManager& m, int32_t kind) {
    std::vector<std::string> names;
    // Keeps the order of m.presets. A preset without a bank gives its bare name, one in a bank
    // gives "Mine/Warm".
    for (const auto& p : m.presets)
        if (p->info.kind == kind) names.push_back(p->info.bank.empty() ? p->info.name : p->info.bank + "/" + p->info.name);
    return names;
}

// Joins name and variant as "grand/a"; an instrument without a variant gives the name alone.
std::vector<std::string> instrumentsOf(const PresetsManager& m) {
    std::vector<std::string> ids;
    for (const InstrumentEntry& e : m.instruments) ids.push_back(e.id.name + (e.id.variant.empty() ? "" : "/" + e.id.variant));
    return ids;
}

// Counts the signal's emissions.
struct ListsListener : sigslot::HasSlots {
    int calls = 0;
    void onLists() { ++calls; }
};

class PresetLibraryTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each one starts with its own world and
    // clock.
    LibraryWorld world;
    // The rescan rule depends on elapsed time, which tests advance here instead of sleeping.
    test::ManualClock clock;
    // Has the identity of the built-in grand/a, so user presets written with it refer to a listed
    // instrument.
    const InstrumentData grand = test::libraryInstrument("grand", "a", 0);
};

TEST_F(PresetLibraryTest, BuiltInFilesInFileOrderInstrumentsByClassAndOneReadPerLibrary) {
    // The counter is static and other tests in the process add to it, so only the difference means
    // anything.
    const int readsBefore = PresetsManagerSharedData::builtInFileReads();
    {
        // Both views live in this inner block, so the library is gone before the check that it no
        // longer exists.
        PresetsManager first;
        EXPECT_EQ(namesOf(first, PresetInfo::kBuiltInLibrary),
                  (std::vector<std::string>{"Concert Grand", "Soft Hall", "Soft Hal", "Upright One", "Upright Two",
                                            "Tines", "Vienna", "Baroque", "Mallets", "Bells"}));
        EXPECT_EQ(first.firstPreset()->info.name, "Concert Grand");
        // The order differs from that of the presets: the upright comes last here, although its
        // presets stand fourth and fifth above.
        EXPECT_EQ(instrumentsOf(first), (std::vector<std::string>{"grand/a", "grand/b", "fortepiano", "harpsichord",
                                                                  "epiano", "vibes", "celesta", "upright"}));
        EXPECT_EQ(first.dataFiles.size(), 7u);
        EXPECT_EQ(first.dataFiles[0].path.toString(), "/prsrc/builtin_presets_grands.dat");
        EXPECT_EQ(first.resourceNames, (std::vector<std::string>{"about/uprights.txt", "instr_pic/grand.png"}));
        // One read for each of the seven files.
        EXPECT_EQ(PresetsManagerSharedData::builtInFileReads(), readsBefore + 7);

        // Constructed while the first view is alive, so it joins the same shared data, raises the
        // reference count to 2 and reads no file.
        PresetsManager second;
        EXPECT_EQ(PresetsManagerSharedData::builtInFileReads(), readsBefore + 7);
        EXPECT_EQ(second.shared, first.shared);
        EXPECT_EQ(second.shared->referenceCount(), 2);
        EXPECT_EQ(namesOf(second, PresetInfo::kBuiltInLibrary), namesOf(first, PresetInfo::kBuiltInLibrary));
    }
    // Leaving the block destroyed both views, and the last one to go took the shared data with it.
    EXPECT_FALSE(PresetsManagerSharedData::exists());
    PresetsManager again;  // a new library reads the files again
    // Seven reads for the first library and seven for this one make 14; the second view added
    // none.
    EXPECT_EQ(PresetsManagerSharedData::builtInFileReads(), readsBefore + 14);
}

TEST_F(PresetLibraryTest, UserPresetsFollowTheBankFoldersByTheRescanRule) {
    // Constructed before any user file exists, so everything written below can only appear through
    // a refresh.
    PresetsManager m;
    ListsListener listener;
    m.listsChanged.connect(&listener, &ListsListener::onLists);
    // The returned path is kept to check filePath and, later, to rewrite and delete the same file.
    const std::string mine = world.writeFxp("Mine/Warm.fxp", "Warm", grand);
    world.writeFxp("Loose.fxp", "Loose", grand);            // directly in Presets
    world.writeFxp("Mine/Deeper/Deep.fxp", "Deep", grand);  // below a bank folder
    // The upper-case extension counts as well: this preset is listed after the refresh.
    world.writeFxp("Mine/Piano.FXP", "Piano", grand);

    clock.advanceSeconds(2);
    m.refresh(false);  // not due: the view's constructor looked 2 s ago
    EXPECT_TRUE(namesOf(m, PresetInfo::kUser).empty());
    EXPECT_EQ(listener.calls, 0);
    // Forcing skips the wait. Two presets arrive, yet the listener is called once for the whole
    // rescan.
    m.refresh(true);
    EXPECT_EQ(namesOf(m, PresetInfo::kUser), (std::vector<std::string>{"Mine/Piano", "Mine/Warm"}));
    EXPECT_EQ(listener.calls, 1);
    // Neither the loose file nor the folder Deeper makes a bank of its own.
    ASSERT_EQ(m.banks.banks.size(), 1u);
    EXPECT_EQ(m.banks.banks[0].name, "Mine");
    // Receives the preset's position, which the rewrite below must leave unchanged.
    int32_t index = -1;
    // This pointer is good only until a refresh that copies the lists, so the test looks the
    // preset up again after the rewrite.
    const Preset* warm = m.findPreset("Mine", "Warm", &index);
    ASSERT_NE(warm, nullptr);
    EXPECT_EQ(warm->info.filePath.toString(), mine);
    EXPECT_EQ(warm->values.instrument.label, "grand/a");  // the instrument entry's label
    // The bank is part of the lookup: an empty bank finds built-in presets such as Soft Hall, but
    // not one from the folder Mine.
    EXPECT_EQ(m.findPreset("", "Warm", nullptr), nullptr);
    EXPECT_NE(m.findPreset("", "Soft Hall", nullptr), nullptr);

    // A rewrite (a new size) replaces the preset in its slot.
    Preset bigger;
    bigger.info.name = "Warm";
    // The long comment makes the file grow, so the rewrite shows in its size even if both writes
    // carry the same time stamp.
    bigger.info.comment = std::string(300, 'c');
    bigger.values = test::valuesOf(grand);
    std::string error;
    // Failure is reported through the string, which stays empty on success.
    saveFxp(bigger, mine, error);
    ASSERT_TRUE(error.empty()) << error;
    const int32_t revisionBefore = m.revision;
    // The last look was the forced one at 2 s. At 5 s exactly 3 s have passed and nothing is read;
    // at 6 s it is 4 s and the rescan runs. The refused call must not restart the wait, or only 1
    // s would have passed by then.
    clock.advanceSeconds(3);
    m.refresh(false);  // exactly 3 s: not yet
    EXPECT_EQ(m.revision, revisionBefore);
    clock.advanceSeconds(1);
    m.refresh(false);
    EXPECT_GT(m.revision, revisionBefore);
    int32_t newIndex = -1;
    ASSERT_NE(m.findPreset("Mine", "Warm", &newIndex), nullptr);
    EXPECT_EQ(newIndex, index);
    EXPECT_EQ(m.getPreset(static_cast<uint32_t>(newIndex))->info.comment, bigger.info.comment);

    // A delete removes it and moves the revision; an idle refresh copies nothing.
    ASSERT_EQ(std::remove(mine.c_str()), 0);
    const int32_t beforeDelete = m.revision;
    const int callsBefore = listener.calls;
    m.refresh(true);
    EXPECT_GT(m.revision, beforeDelete);
    EXPECT_EQ(namesOf(m, PresetInfo::kUser), (std::vector<std::string>{"Mine/Piano"}));
    m.refresh(true);
    // Two forced refreshes add one call: the first saw the delete, the second found no change and
    // stayed silent.
    EXPECT_EQ(listener.calls, callsBefore + 1);
}

TEST_F(PresetLibraryTest, OneBankNameUnderBothRootsIsOneBankAndUnreadableFilesAreSkipped) {
    // The last argument picks the root, so the bank Shared exists once under root 0 and once under
    // root 1.
    world.writeFxp("Shared/One.fxp", "One", grand, 0);
    world.writeFxp("Shared/Two.fxp", "Two", grand, 1);
    test::writeFileBytes(world.presetsFolder(0) + "/Shared/Broken.fxp", {'n', 'o', 't', ' ', 'f', 'x', 'p'});
    // Opening a FIFO for reading blocks until a writer appears, so a scan that opened it without
    // checking the file type would hang here.
    ASSERT_EQ(::mkfifo((world.presetsFolder(0) + "/Shared/Pipe.fxp").c_str(), 0644), 0);
    PresetsManager m;
    // The preset under root 1 comes before the one under root 0, and the two unreadable files
    // leave no entry.
    EXPECT_EQ(namesOf(m, PresetInfo::kUser), (std::vector<std::string>{"Shared/Two", "Shared/One"}));
    const BankEntry* shared = findBankEntry(m.banks.banks, "Shared");
    ASSERT_NE(shared, nullptr);
    // The single bank entry keeps both folders, one for each root.
    EXPECT_EQ(shared->folders.size(), 2u);
    EXPECT_EQ(m.banks.roots.size(), 2u);
    EXPECT_EQ(findBankEntry(m.banks.banks, "Other"), nullptr);
}

TEST_F(PresetLibraryTest, ARootFolderChangeDropsTheOldPresetsAndMovesTheRevision) {
    world.writeFxp("Mine/Warm.fxp", "Warm", grand);
    PresetsManager m;
    ASSERT_EQ(namesOf(m, PresetInfo::kUser).size(), 1u);
    const int32_t before = m.revision;
    const std::string elsewhere = world.dir.path() + "/elsewhere";
    test::makeFolders(elsewhere);  // holds no presets at all
    // The clock does not move in this test, so the unforced refresh below shows that a changed
    // root is taken up without the usual wait.
    UserFolderManager::instance().setRootFolder(FilePath(elsewhere, false), UserFolderManager::kUserRoot);
    m.refresh(false);
    EXPECT_GT(m.revision, before);
    EXPECT_TRUE(namesOf(m, PresetInfo::kUser).empty());
    EXPECT_TRUE(m.banks.banks.empty());
    // The root is reported even though no Presets folder was created under it.
    EXPECT_EQ(m.banks.roots[0].toString(true), elsewhere + "/Presets");
}

TEST_F(PresetLibraryTest, AddOnFilesJoinAsKindOneWithTheirRankAndFailuresAreReported) {
    test::BuiltInFileSpec addon = {"", {}};
    // The rank belongs to the file and reaches the entries of its instruments, checked below as
    // entry->rank.
    addon.fileSpec.rank = 7;
    const InstrumentData clav = test::libraryInstrument("clavinet", "", 8);
    addon.fileSpec.instruments.push_back({"clav", "clav-set", clav});
    addon.fileSpec.presets.push_back(test::presetOf("Funky", clav));
    test::makeFolders(world.addonsFolder(1));
    test::writeFileBytes(world.addonsFolder(1) + "/clav.snv", test::signedDataFile(addon.fileSpec));
    test::writeFileBytes(world.addonsFolder(1) + "/broken.snv", {'x', 'y'});
    ASSERT_EQ(::mkfifo((world.addonsFolder(1) + "/pipe.snv").c_str(), 0644), 0);
    // Declared outside the block so that its texts can still be read after the view is gone.
    test::NoticeCapture notices;
    const int warningsBefore = warningCount();
    {
        PresetsManager m;
        EXPECT_EQ(namesOf(m, PresetInfo::kAddOnLibrary), (std::vector<std::string>{"Funky"}));
        const InstrumentEntry* entry = findInstrumentEntry(m.instruments, test::valuesOf(clav).instrument);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->rank, 7);
        EXPECT_FALSE(entry->builtIn);
        // After the built-in instrument of its class.
        EXPECT_EQ(instrumentsOf(m), (std::vector<std::string>{"grand/a", "grand/b", "fortepiano", "harpsichord",
                                                              "epiano", "clavinet", "vibes", "celesta", "upright"}));
        EXPECT_EQ(warningCount(), warningsBefore + 2);  // the broken file and the FIFO, once each
        // Gives the load state of the first data file whose path contains the name. It holds the
        // view by reference, so calls after a refresh see the new list.
        const auto failure = [&m](const std::string& name) {
            for (const DataFileEntry& file : m.dataFiles)
                if (file.path.toString().find(name) != std::string::npos) return std::pair{file.loading, file.loadError};
            // No such file in the list, distinct from the {0, 0} of a file that loaded.
            return std::pair{-1, -1};
        };
        EXPECT_EQ(failure("broken.snv"), (std::pair{1, 2})) << "not a data file, kept with its reason";
        EXPECT_EQ(failure("pipe.snv"), (std::pair{1, 1})) << "no regular file";
        EXPECT_EQ(failure("clav.snv"), (std::pair{0, 0}));
        clock.advanceSeconds(10);
        // Even a forced refresh long after does not warn again about files already known to have
        // failed.
        m.refresh(true);
        EXPECT_EQ(warningCount(), warningsBefore + 2);
        // A failed install is a change of the lists too.
        test::makeFolders(getUserAddonsFolder().toString(true));
        test::writeFileBytes(getUserAddonsFolder().toString(true) + "/late.snv", {'x'});
        m.refresh(true);
        EXPECT_EQ(failure("late.snv"), (std::pair{1, 2}));
        // A later install shows at the next forced refresh.
        addon.fileSpec.presets[0].name = "Funkier";
        // The second file needs an instrument identity of its own, and its preset must name that
        // new identity.
        addon.fileSpec.instruments[0].data.info.name = "clavinet2";
        addon.fileSpec.presets[0].values.instrument.name = "clavinet2";
        test::makeFolders(getUserAddonsFolder().toString(true));
        test::writeFileBytes(getUserAddonsFolder().toString(true) + "/clav2.snv", test::signedDataFile(addon.fileSpec));
        m.refresh(true);
        EXPECT_EQ(namesOf(m, PresetInfo::kAddOnLibrary), (std::vector<std::string>{"Funky", "Funkier"}));
    }
    bool reported = false;
    // The notice may be any of those captured, so the results are combined over all of them.
    for (const std::string& text : notices.texts) reported |= text.find("broken.snv") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(PresetLibraryTest, InstrumentDataSampleReferencesAndResources) {
    PresetsManager m;
    const StoredInstrumentData* data = nullptr;
    std::vector<SampleReference> references;
    // Succeeds only when the instrument is known and its samples are present; the references come
    // back through the vector.
    EXPECT_TRUE(m.getInstrumentData(test::valuesOf(grand).instrument, data, references));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(references.size(), 4u);
    EXPECT_EQ(references[0].kind, 0);
    EXPECT_EQ(references[0].index, 21);
    EXPECT_EQ(references[3].kind, 3);
    // Emptied first, so that the check below shows the failing call added nothing.
    references.clear();
    EXPECT_FALSE(m.getInstrumentData({"upright", "", ""}, data, references));  // sample 30 is missing
    // A missing sample still yields the instrument's data, whereas an unknown instrument resets
    // the pointer to null.
    EXPECT_NE(data, nullptr);
    EXPECT_TRUE(references.empty());
    EXPECT_FALSE(m.getInstrumentData({"nothing", "", ""}, data, references));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(m.findInstrumentData({"nothing", "", ""}), nullptr);
    std::vector<char> bytes;
    m.getEmbeddedResource("instr_pic/grand.png", bytes);
    EXPECT_EQ(bytes, (std::vector<char>{'P', 'N', 'G'}));
    // The buffer still holds the picture's bytes, so this shows that an unknown name empties it.
    m.getEmbeddedResource("missing", bytes);
    EXPECT_TRUE(bytes.empty());
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build catches a preset kept across a refresh that copied.
TEST_F(PresetLibraryTest, APresetKeptAcrossACopyingRefreshIsCaught) {
    // The block runs in a child process, and the pattern is searched for in its error output.
    // Printing the field forces a real read through the old pointer.
    EXPECT_DEATH(
        {
            PresetsManager m;
            const Preset* kept = m.firstPreset();
            world.writeFxp("Mine/New.fxp", "New", grand);
            m.refresh(true);
            std::fprintf(stderr, "%d\n", kept->info.kind);
        },
        "heap-use-after-free");
}
#endif

// Uses no fixture because each case needs a world built from its own files. gtest runs suites
// whose names end in DeathTest before the others.
TEST(PresetLibraryDeathTest, ABuiltInFileThatDoesNotLoadEndsTheProcess) {
    struct Case {
        std::vector<test::BuiltInFileSpec> files;
        std::string message;
    };
    // A built-in file that holds no presets at all.
    std::vector<test::BuiltInFileSpec> empty = {{"builtin_presets_a.dat", {}}};
    auto missing = test::sevenBuiltInFiles();
    Case cases[] = {{empty, "0 presets!"}, {missing, "Could not initialize Sonavire LUMO3.6 -- please reinstall"}};
    for (Case& c : cases) {
        LibraryWorld world(c.files);
        // Only the second case replaces the setup, naming a file that its world does not contain.
        if (c.message != "0 presets!") {
            PresetLibrarySetup setup;
            setup.builtInFiles = {"builtin_presets_missing.dat"};
            setup.keys = {test::testKey()};
            PresetsManagerSharedData::setSetup(setup);
        }
        // The view is constructed only in the child process, so the parent goes on to the next
        // case without a library.
        EXPECT_DEATH({ PresetsManager m; }, c.message);
    }
}

}  // namespace
}  // namespace qndl
