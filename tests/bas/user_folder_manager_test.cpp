// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/user_folder_manager.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl {
namespace {

// Both roots inside a scratch folder, and one holder of the manager.
class UserFolders : public testing::Test, public sigslot::HasSlots {
protected:
    // Members are built in declaration order, so scratch_ is ready before its paths go into the
    // two environment variables, and both variables are set before the body acquires the manager.
    // An earlier acquire could pick up roots outside the scratch folder.
    UserFolders()
        : userData_("LUMO_USER_DATA_DIR", scratch_.file("user").c_str()),
          systemData_("LUMO_SYSTEM_DATA_DIR", scratch_.file("system").c_str()) {
        UserFolderManager::acquire();
    }
    // Runs before the members are destroyed, so this hold is given up while the scratch folder and
    // both variables are still in place.
    ~UserFolders() override { UserFolderManager::release(); }

public:
    void onFoldersChanged() {
        ++emitted_;
        // Inside the emission, under the manager's lock: the getters answer.
        seenInSlot_ = UserFolderManager::instance().getMidiMappingsFolder().toString();
    }

protected:
    test::ScratchDir scratch_;
    test::ScopedEnv userData_;
    test::ScopedEnv systemData_;
    int emitted_ = 0;
    std::string seenInSlot_;
};

TEST_F(UserFolders, DefaultRootsAndTheirFoldersTouchNoDisk) {
    UserFolderManager& m = UserFolderManager::instance();
    const std::string user = scratch_.file("user/Quendal/Sonavire/");
    const std::string system = scratch_.file("system/Quendal/Sonavire/");
    EXPECT_EQ(m.getRootFolder(0).toString(), user);
    EXPECT_EQ(m.getRootFolder(1).toString(), system);
    EXPECT_EQ(UserFolderManager::getDefaultRootFolder(0), m.getRootFolder(0));
    EXPECT_EQ(m.getPresetsFolder(0).toString(), user + "Presets/");
    EXPECT_EQ(m.getPresetsFolder(1).toString(), system + "Presets/");
    EXPECT_EQ(m.getAddonsFolder(1).toString(), system + "Addons/");
    EXPECT_EQ(m.getMidiMappingsFolder().toString(), user + "MidiMappings/");
    // The getters above only build paths: asking for a folder must not create it.
    EXPECT_FALSE(FilePath(scratch_.file("user"), false).exists());
}

TEST_F(UserFolders, ARootChangeEmitsOnceAndOnlyWhenTheRootDiffers) {
    UserFolderManager& m = UserFolderManager::instance();
    // Here this has the type of the generated test class; the cast gives connect an object of the
    // class that the slot belongs to.
    m.foldersChanged.connect(static_cast<UserFolders*>(this), &UserFolders::onFoldersChanged);
    const FilePath chosen(scratch_.file("chosen"), false);
    const FilePath defaultRoot = UserFolderManager::getDefaultRootFolder(0);
    // The explicit length 4 keeps the NUL and the b after it; without it the string would end at
    // /a.
    FilePath invalid(std::string("/a\0b", 4), false);
    struct Step {
        const char* what;
        FilePath path;
        FilePath expected;
        int emits;
    } steps[] = {
        {"a chosen root", chosen, chosen, 1},
        {"the same root again", chosen, chosen, 0},
        {"an empty path: the default", FilePath(), defaultRoot, 1},
        {"the default again", defaultRoot, defaultRoot, 0},
        {"the file system root, unchanged", FilePath("/", false), FilePath("/", false), 1},
        {"an invalid path: the default", invalid, defaultRoot, 1},
    };
    for (const Step& s : steps) {
        emitted_ = 0;
        // Each step starts from the root the last one left, so their order decides the expected
        // emissions: an empty path emits after the chosen root, but passing the default right
        // after it does not.
        m.setRootFolder(s.path, 0);
        EXPECT_EQ(emitted_, s.emits) << s.what;
        EXPECT_EQ(m.getRootFolder(0), s.expected) << s.what;
        // Without an emission the slot text is left over from an earlier step, so it is compared
        // only when one was due.
        if (s.emits) EXPECT_EQ(seenInSlot_, s.expected.childFolder("MidiMappings").toString()) << s.what;
    }
    // The mapping folder follows root 0 only; root 1 keeps its own.
    m.setRootFolder(chosen, 1);
    EXPECT_EQ(m.getPresetsFolder(1), chosen.childFolder("Presets"));
    EXPECT_EQ(m.getMidiMappingsFolder(), defaultRoot.childFolder("MidiMappings"));
    m.setRootFolder(FilePath(), 1);
}

TEST_F(UserFolders, TheLastReleaseDestroysTheManager) {
    // Adds a second hold to the fixture's own, so the first release below leaves the manager alive
    // with its count back at 1.
    UserFolderManager::acquire();
    EXPECT_EQ(UserFolderManager::instance().referenceCount(), 2);
    UserFolderManager::instance().setRootFolder(FilePath(scratch_.file("moved"), false), 0);
    UserFolderManager::release();
    ASSERT_TRUE(UserFolderManager::exists());
    EXPECT_EQ(UserFolderManager::instance().referenceCount(), 1);
    // Gives up the fixture's own hold. The acquire further down must replace it, or the
    // destructor's release would find no manager and end on its assertion.
    UserFolderManager::release();
    EXPECT_FALSE(UserFolderManager::exists());
    // A new manager starts from the defaults again.
    UserFolderManager::acquire();
    EXPECT_EQ(UserFolderManager::instance().getRootFolder(0), UserFolderManager::getDefaultRootFolder(0));
}

TEST_F(UserFolders, IndexErrorsEndWithTheirMessage) {
    EXPECT_DEATH(UserFolderManager::instance().getRootFolder(2), "user_folder_manager:56: failed assertion");
    EXPECT_DEATH(UserFolderManager::getDefaultRootFolder(2), "user_folder_manager:49: failed assertion");
}

// A plain TEST, so no fixture acquires a manager first; earlier tests in the same process must
// have released their holds too.
TEST(UserFolderManagerAlone, InstanceWithoutManagerEndsWithItsMessage) {
    ASSERT_FALSE(UserFolderManager::exists());
    EXPECT_DEATH(UserFolderManager::instance(), "user_folder_manager:71: failed assertion");
    EXPECT_DEATH(UserFolderManager::release(), "user_folder_manager:90: failed assertion");
}

}  // namespace
}  // namespace qndl
