// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_store.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "bas/user_folder_manager.h"
#include "midi/mapping_file.h"
#include "params/table/param_table.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <vector>

namespace qndl {
namespace {

// Exercises the saving, scanning and refreshing of named mapping sets kept as .snm files, inside a
// scratch user folder and with a clock moved by hand. Tests either place file bytes directly or go
// through saveSet, then read the list back from a manager. Managers share one store, but each
// holds its own copy of the list, which refresh brings up to date. The built-in sets come first
// and the sets from files follow. The controller number tells two sample sets apart, and their
// digest is renewed so that it can be compared.
MidiMappingSet sampleSet(int controller) {
    MidiMappingSet set;
    set.addControllerMapping(controller, ParamRef(1));
    set.sortAndUpdateDigest();
    return set;
}

// Runs the real writer on a memory stream, so the tests repeat no file layout of their own.
std::vector<unsigned char> fileBytes(const MidiMappingSet& set) {
    DynamicMemUStream stream;
    Archive archive(stream, false);
    writeMidiMappingSet(set, archive);
    return stream.bytes();
}

std::vector<std::string> names(const MidiMappingsManager& m) {
    std::vector<std::string> n;
    for (unsigned i = 0; i < m.size(); ++i) n.push_back(m.getSetName(i));
    return n;
}

// The user root in a scratch folder, the test clock, the parameter table.
class MappingStore : public testing::Test, public sigslot::HasSlots {
protected:
    MappingStore() : userData_("LUMO_USER_DATA_DIR", scratch_.file("user").c_str()) {}

    std::string folder() const { return scratch_.file("user/Quendal/Sonavire/MidiMappings"); }
    std::string fileIn(const std::string& name) const { return folder() + "/" + name; }
    // Goes around saveSet, so a test can also place files that saveSet would refuse, such as one
    // with a built-in name or one in a subfolder.
    void putSet(const std::string& fileName, const MidiMappingSet& set) {
        FilePath(folder(), false).createFolders();
        test::writeFileBytes(fileIn(fileName), fileBytes(set));
    }

public:
    // Public because the tests derive from this class, and C++ does not let them form
    // &MappingStore::onChanged for a protected member.
    void onChanged() { ++changes_; }

protected:
    // Must stay ahead of userData_: members are built in declaration order, and userData_ takes
    // its path from here.
    test::ScratchDir scratch_;
    test::ScopedEnv userData_;
    ParamTableHolder table_;
    test::ManualClock clock_;
    int changes_ = 0;
};

const std::vector<std::string> kBuiltInNames{"Minimalistic", "Full-featured"};

TEST_F(MappingStore, AMissingOrEmptyFolderGivesTheTwoBuiltInSets) {
    // The first pass has no folder at all, the second an empty one; each makes a manager of its
    // own.
    for (bool create : {false, true}) {
        if (create) FilePath(folder(), false).createFolders();
        MidiMappingsManager m;
        EXPECT_EQ(names(m), kBuiltInNames);
        EXPECT_TRUE(m.getFirstSet()->builtIn);
        EXPECT_EQ(m.getFirstSet()->getName(), "Minimalistic");
        EXPECT_TRUE(m.getFirstSet()->path.isEmpty());
        // Starts at a value that neither lookup gives, which proves that findSet writes the index
        // on a hit and sets -1 on a miss.
        int index = 7;
        EXPECT_EQ(m.findSet("Full-featured", &index), m.findSet("Full-featured"));
        EXPECT_EQ(index, 1);
        EXPECT_EQ(m.findSet("minimalistic", &index), nullptr);  // case matters
        EXPECT_EQ(index, -1);
        EXPECT_EQ(m.findSet("Minimalistic "), nullptr);
    }
    EXPECT_FALSE(UserFolderManager::exists());  // the last manager gave everything back
}

TEST_F(MappingStore, OnlyRegularSnmFilesDirectlyInTheFolderLoadAndBuiltInNamesAreIgnored) {
    putSet("Stage.snm", sampleSet(64));
    // The extension counts in upper case too and is cut from the set's name.
    putSet("LOUD.SNM", sampleSet(66));
    // Holds controller 67, so the digest check below shows that the built-in content was not
    // replaced by the file.
    putSet("Minimalistic.snm", sampleSet(67));
    putSet("Notes.txt", sampleSet(69));
    FilePath(fileIn("Deeper"), false).createFolders();
    putSet("Deeper/Deep.snm", sampleSet(64));
    FilePath(fileIn("Folder.snm"), false).createFolders();
    ASSERT_EQ(mkfifo(fileIn("Pipe.snm").c_str(), 0600), 0);  // would block a plain open
    // Too short to be read as a set; the scan has to pass over it and still list the others.
    test::writeFileBytes(fileIn("Broken.snm"), {1, 2, 3});

    MidiMappingsManager m;
    EXPECT_EQ(names(m), (std::vector<std::string>{"Minimalistic", "Full-featured", "LOUD", "Stage"}));
    MidiMappingSet minimal;
    minimal.makeBuiltIn(MidiMappingSet::kMinimalisticSet);
    EXPECT_EQ(m.getFirstSet()->getDigest(), minimal.getDigest());
    const StoredMidiMappingSet* stage = m.findSet("Stage");
    ASSERT_NE(stage, nullptr);
    EXPECT_FALSE(stage->builtIn);
    EXPECT_EQ(stage->path.toString(), fileIn("Stage.snm"));
    EXPECT_TRUE(stage->isDigestValid());
    // The sample set was given no name and equals compares names, so a matching digest is accepted
    // as well.
    EXPECT_TRUE(stage->equals(sampleSet(64)) || stage->getDigest() == sampleSet(64).getDigest());
}

TEST_F(MappingStore, ThePeriodicRefreshRescansAtMostEveryTenSeconds) {
    MidiMappingsManager m;
    m.changed.connect(static_cast<MappingStore*>(this), &MappingStore::onChanged);
    // Written after the manager was made, so only a new scan can find it.
    putSet("Late.snm", sampleSet(64));
    struct Step {
        double advance;
        bool force;
        bool renewed;
    } steps[] = {
        {0.0, false, false}, {9.0, false, false}, {1.0, false, false}, {0.1, false, true}, {0.0, false, false}};
    // The clock stands at 0, 9, 10, 10.1 and 10.1 seconds. Exactly 10 is still too early, 10.1
    // brings the one renewal, and the repeated call at the same time finds nothing to do.
    for (const Step& s : steps) {
        clock_.advanceSeconds(s.advance);
        EXPECT_EQ(m.refresh(s.force), s.renewed) << clock_.elapsedSeconds();
        EXPECT_EQ(m.findSet("Late") != nullptr, clock_.elapsedSeconds() > 10.0) << clock_.elapsedSeconds();
    }
    // One signal for the five calls: a refresh that renews nothing stays silent.
    EXPECT_EQ(changes_, 1);

    // A file that no longer reads keeps its set; a removed one loses it.
    clock_.advanceSeconds(1.0);
    test::writeFileBytes(fileIn("Late.snm"), {0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Forced, because only one second has passed since the last scan.
    m.refresh(true);
    EXPECT_NE(m.findSet("Late"), nullptr);
    ASSERT_TRUE(FilePath(fileIn("Late.snm"), true).remove());
    EXPECT_TRUE(m.refresh(true));
    EXPECT_EQ(names(m), kBuiltInNames);
}

TEST_F(MappingStore, InstancesShareOneStoreAndSeeEachOthersSaves) {
    MidiMappingsManager a;
    MidiMappingsManager b;
    ASSERT_TRUE(MidiMappingsManager::saveSet("Live", sampleSet(66)));
    // The clock has not moved since the managers were made, so b needs force to see the new file.
    EXPECT_TRUE(b.refresh(true));
    const StoredMidiMappingSet* live = b.findSet("Live");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->getDigest(), sampleSet(66).getDigest());
    EXPECT_TRUE(a.refresh(false));  // the shared generation moved
    EXPECT_NE(a.findSet("Live"), nullptr);
    EXPECT_NE(a.findSet("Live"), live);  // each instance owns its copy

    // Saving again replaces the set under the same name.
    ASSERT_TRUE(MidiMappingsManager::saveSet("Live.snm", sampleSet(69)));
    b.refresh(true);
    EXPECT_EQ(b.findSet("Live")->getDigest(), sampleSet(69).getDigest());
    // The two built-in sets and Live: "Live" and "Live.snm" name the same set, so no second entry
    // appears.
    EXPECT_EQ(b.size(), 3u);
}

TEST_F(MappingStore, SavedNamesStayInsideTheFolder) {
    const std::string longest(MidiMappingsManager::kMaxSetNameBytes, 'n');
    // A last extension other than .snm is replaced, so "Live.old" lands in Live.snm. Path
    // separators, "..", a NUL byte, an empty name and one byte over the limit are refused.
    // Built-in names are refused after the extension is cut, which is why "Full-featured.old"
    // fails.
    struct Case {
        // A std::string because one name holds a NUL byte, at which a plain C string would end.
        std::string name;
        bool saved;
        const char* file;  // the file written, when saved
    } cases[] = {
        {longest, true, nullptr},
        {longest + "n", false, nullptr},
        {"", false, nullptr},
        {"Live", true, "Live.snm"},
        {"Live.old", true, "Live.snm"},
        {"Mixed.SNM", true, "Mixed.SNM"},
        {"../Escape", false, nullptr},
        {"..", false, nullptr},
        {"a..b", false, nullptr},
        {"sub/set", false, nullptr},
        {"back\\slash", false, nullptr},
        {"/etc/passwd", false, nullptr},
        {std::string("nul\0x", 5), false, nullptr},
        {"Minimalistic", false, nullptr},
        {"Full-featured.old", false, nullptr},
    };
    EXPECT_FALSE(FilePath(folder(), false).exists());  // made by the first save
    for (const Case& c : cases) {
        EXPECT_EQ(MidiMappingsManager::saveSet(c.name, sampleSet(64)), c.saved) << c.name;
        if (c.file) EXPECT_TRUE(FilePath(fileIn(c.file), true).exists()) << c.name;
    }
    // Its path is built at run time and so is not in the table's file column.
    EXPECT_TRUE(FilePath(fileIn(longest + ".snm"), true).exists());
    // Nothing but the saved files was written anywhere in the user root.
    int entries = 0;
    DirectoryWatcher watcher;
    watcher.beginPass();
    watcher.addRoot(FilePath(scratch_.file("user"), false), 8, 0);
    DirectoryChange change;
    while (watcher.next(change))
        if (!change.path.isFolder()) ++entries;
    // Four names are accepted but give three files: the longest name, Live.snm written twice, and
    // Mixed.SNM.
    EXPECT_EQ(entries, 3);
}

TEST_F(MappingStore, AFailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(MidiMappingsManager::saveSet("Keep", sampleSet(64)));
    const std::vector<unsigned char> before = test::readFileBytes(fileIn("Keep.snm"));
    // Other content than the first save, so a file that was replaced after all would show in the
    // byte comparison.
    MidiMappingSet broken = sampleSet(66);
    broken.setChannel(16);  // cannot be written
    EXPECT_FALSE(MidiMappingsManager::saveSet("Keep", broken));
    EXPECT_EQ(test::readFileBytes(fileIn("Keep.snm")), before);
}

TEST_F(MappingStore, AChangeOfTheUserFoldersRebuildsTheList) {
    putSet("Old.snm", sampleSet(64));
    MidiMappingsManager m;
    ASSERT_NE(m.findSet("Old"), nullptr);
    const std::string other = scratch_.file("other");
    FilePath(other + "/MidiMappings", false).createFolders();
    test::writeFileBytes(other + "/MidiMappings/New.snm", fileBytes(sampleSet(66)));

    UserFolderManager::instance().setRootFolder(FilePath(other, false), 0);
    // Neither force nor elapsed time is needed: the change of folder alone makes the manager
    // rescan.
    EXPECT_TRUE(m.refresh(false));
    // Old is gone, so the list is rebuilt from the new folder and not merged with the former one.
    EXPECT_EQ(names(m), (std::vector<std::string>{"Minimalistic", "Full-featured", "New"}));
    // An empty path brings back the default location, and with it the set Old.
    UserFolderManager::instance().setRootFolder(FilePath(), 0);
    EXPECT_TRUE(m.refresh(false));
    EXPECT_EQ(names(m), (std::vector<std::string>{"Minimalistic", "Full-featured", "Old"}));
}

// Instances come and go on several threads at once: a first acquire never
// meets a last release half-way (the sanitizer build watches the memory).
TEST_F(MappingStore, InstancesMadeAndDroppedOnSeveralThreadsShareOneStoreSafely) {
    putSet("Shared.snm", sampleSet(64));
    std::atomic<int> missing{0};
    std::vector<std::thread> threads;
    // Four threads make 25 managers each. A manager lasts one turn of the loop, so the number of
    // users can drop to zero and rise again many times.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                MidiMappingsManager m;
                // Three is the two built-in sets plus Shared. Misses are counted in an atomic and
                // checked after the join.
                if (m.findSet("Shared") == nullptr || m.size() != 3) ++missing;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(missing, 0);
    EXPECT_FALSE(UserFolderManager::exists());
}

TEST_F(MappingStore, AnIndexPastTheCopyEndsWithItsMessage) {
    MidiMappingsManager m;
    // With two sets the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_DEATH(m.getSetName(2), "midimappings_manager:70: failed assertion");
}

}  // namespace
}  // namespace qndl
