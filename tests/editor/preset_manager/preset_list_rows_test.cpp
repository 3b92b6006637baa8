// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the preset manager's list: what they show, what a click and
// Return load, the in-place rename, and the row menu by preset kind with
// its backups, delete and MIDI items.
#include "editor/preset_manager/preset_list_row.h"
#include "editor/preset_manager/preset_row_menu.h"
#include "editor/toolbar/preset_backups.h"
#include "gui/component_registry.h"
#include "midi/mapping_action_data.h"
#include "tests/editor/preset_manager/preset_manager_rig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace qndl {
namespace {

using PresetListRowsTest = test::PresetManagerRig;
using Row = AvailablePresetsListBoxModel::RowComponent;

// Passing no existing component makes the model create a new row, which the caller then owns. Such
// a row is separate from those the list box shows, so it has to be bound again to pick up later
// changes. The result is null if the model returns another kind of component. Row numbers shift
// when the list changes, so tests look them up by name with rowOf just before use.
std::unique_ptr<Row> rowFor(ObfPMComp& window, int row) {
    return std::unique_ptr<Row>(dynamic_cast<Row*>(window.model().refreshComponentForRow(row, false, nullptr)));
}

// Builds a single-click event by hand, positioned relative to the component, so that a handler can
// be called directly without a real mouse. The rename test uses the position to aim at one label
// of a row.
juce::MouseEvent clickAt(juce::Component& c, juce::Point<int> where) {
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), where.toFloat(), {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &c, &c, juce::Time(), where.toFloat(), juce::Time(), 1, false);
}
// For handlers where the place of the click does not matter.
juce::MouseEvent clickOn(juce::Component& c) { return clickAt(c, {}); }

TEST_F(PresetListRowsTest, ClicksLoadOtherPresetsReturnReloadsAndRowsShowTheirEntry) {
    makeLive("", "Concert Grand");
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    AvailablePresetsListBoxModel& model = window->model();
    const int warm = rowOf(*window, "Warm");
    ASSERT_GE(warm, 0);
    std::unique_ptr<Row> row = rowFor(*window, warm);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nameLabel().getText(), "Warm");
    EXPECT_EQ(row->bankLabel().getText(), "Mine");
    EXPECT_TRUE(row->instrumentLabel().isEnabled());
    EXPECT_TRUE(row->midiLabel().getText().isEmpty());

    // A click on another row loads it and the selection follows.
    model.listBoxItemClicked(warm, clickOn(*row));
    EXPECT_EQ(liveName(), "Warm");
    EXPECT_EQ(selectedName(*window), "Warm");

    // On the live row a click changes nothing; Return reloads it.
    {
        AupLock lock(env.aup(), aup_level::kValues);
        // Makes the live values differ from the stored preset, so that a reload can be noticed.
        // Without this edit a reload and no reload would give the same number.
        env.aup().userValues().reverbDuration += 2.0f;
    }
    // The lambda limits the lock to the reading, so it is released before the click is handled.
    const float edited = [&] {
        AupLock lock(env.aup(), aup_level::kValues);
        return env.aup().userValues().reverbDuration;
    }();
    model.listBoxItemClicked(warm, clickOn(*row));
    {
        AupLock lock(env.aup(), aup_level::kValues);
        EXPECT_EQ(env.aup().userValues().reverbDuration, edited);
    }
    // Return loads the preset again even though it is already live, which throws the edit away.
    model.returnKeyPressed(warm);
    AupLock lock(env.aup(), aup_level::kValues);
    EXPECT_NE(env.aup().userValues().reverbDuration, edited);
}

TEST_F(PresetListRowsTest, RenamingInPlaceRenamesTheFileAndKeepsTheNameOnBlankEscapeOrRebind) {
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    const std::string folder = env.world.library.presetsFolder() + "/Mine/";
    const int warm = rowOf(*window, "Warm");
    std::unique_ptr<Row> row = rowFor(*window, warm);
    ASSERT_NE(row, nullptr);

    // A double-click on a built-in preset's name starts no editor; on a
    // user preset's name, outside it nothing.
    std::unique_ptr<Row> builtIn = rowFor(*window, rowOf(*window, "Concert Grand"));
    // The click lands on the name, the one place that would start an editor on a user preset, so
    // the refusal is due to the preset being built in.
    builtIn->mouseDoubleClick(clickAt(*builtIn, builtIn->nameLabel().getBounds().getCentre()));
    test::runPendingMessages();
    EXPECT_FALSE(builtIn->isRenaming());
    row->mouseDoubleClick(clickAt(*row, row->bankLabel().getBounds().getCentre()));
    test::runPendingMessages();
    EXPECT_FALSE(row->isRenaming());
    row->mouseDoubleClick(clickAt(*row, row->nameLabel().getBounds().getCentre()));
    test::runPendingMessages();
    ASSERT_TRUE(row->isRenaming());
    // Closes the editor again, so that the next step starts from a row that is not renaming.
    row->textEditorEscapeKeyPressed(*row->renameEditor());

    // A rebind before the request arrives drops it.
    row->postRenameRequest();
    row->bind(warm);
    test::runPendingMessages();
    EXPECT_FALSE(row->isRenaming());

    // Blank text and Escape keep the name.
    for (const char* typed : std::vector<const char*>{"   ", nullptr}) {
        row->postRenameRequest();
        test::runPendingMessages();
        ASSERT_TRUE(row->isRenaming());
        EXPECT_EQ(row->renameEditor()->getText(), "Warm");
        if (typed != nullptr) {
            row->renameEditor()->setText(typed, false);
            row->textEditorReturnKeyPressed(*row->renameEditor());
        } else {
            row->textEditorEscapeKeyPressed(*row->renameEditor());
        }
        EXPECT_FALSE(row->isRenaming());
        EXPECT_EQ(row->nameLabel().getText(), "Warm");
        EXPECT_TRUE(FilePath(folder + "Warm.fxp", true).exists());
    }

    // Return renames the preset and its file, the text trimmed.
    row->postRenameRequest();
    test::runPendingMessages();
    ASSERT_TRUE(row->isRenaming());
    // The spaces around the name are dropped, and the dot inside it must not be taken for the
    // start of an extension: the file becomes "Warm 2.5.fxp".
    row->renameEditor()->setText("  Warm 2.5  ", false);
    row->textEditorReturnKeyPressed(*row->renameEditor());
    EXPECT_TRUE(FilePath(folder + "Warm 2.5.fxp", true).exists());
    EXPECT_FALSE(FilePath(folder + "Warm.fxp", true).exists());
    EXPECT_GE(rowOf(*window, "Warm 2.5"), 0);
    // The list has followed the rename, since the old name is no longer found and rowOf gives -1.
    EXPECT_EQ(rowOf(*window, "Warm"), -1);
}

TEST_F(PresetListRowsTest, TheRowMenuOffersWhatEachKindAllows) {
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    const std::string file = env.world.library.presetsFolder() + "/Mine/Warm.fxp";
    std::string error;
    const Preset* warm = env.world.processor.presets.findPreset("Mine", "Warm", nullptr);
    ASSERT_NE(warm, nullptr);
    // Writing over the existing file turns its former content into the first backup. The menu of
    // Warm needs it to have a backup item to offer.
    ASSERT_TRUE(writePresetWithBackup(*warm, file, error)) << error;  // backup 1 is there now

    using namespace preset_row_menu;
    // Taken from the library rather than written as a number, so the expected ids follow whatever
    // banks the fixture provides.
    const int banks = static_cast<int>(env.world.processor.presets.banks.banks.size());
    struct Case {
        const char* preset;
        bool editable;
        std::vector<int> tail;  // the items after the bank submenu and delete
    };
    const Case cases[] = {{"Concert Grand", false, {kAssignMidi}},
                          {"Warm", true, {kFirstBackup, kOpenFolder, kAssignMidi}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        std::unique_ptr<Row> row = rowFor(*window, rowOf(*window, c.preset));
        ASSERT_NE(row, nullptr);
        // The answer must be queued before the click. JUCE menus return 0 when nothing is chosen,
        // so the menu is recorded but no action runs.
        env.boxes.menuAnswers.push_back(0);
        row->menuButton().triggerClick();
        test::runPendingMessages();
        ASSERT_FALSE(env.boxes.menus.empty());
        const test::RecordedMenu& menu = env.boxes.menus.back();
        EXPECT_EQ(menu.target, &row->menuButton());
        // The ids are expected in menu order, with the bank submenu flattened into its place. With
        // two banks, Concert Grand gives rename, first bank, second bank, delete and assign MIDI.
        std::vector<int> expected = {kRename};
        for (int i = 0; i < banks; ++i) expected.push_back(kFirstBank + i);
        expected.push_back(kDelete);
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(menu.ids(), expected);
        for (const test::RecordedMenuItem& item : menu.items) {
            if (item.id >= kFirstBank) continue;  // inside the submenu: its own state counts
            // Only rename and delete depend on whether the preset can be edited; the other items
            // checked here must be enabled for both kinds.
            EXPECT_EQ(item.enabled, item.id == kRename || item.id == kDelete ? c.editable : true) << item.id;
        }
        // The iterator does not descend into submenus, so it meets the entry that holds the banks
        // as a single item and can check that item's own state.
        for (juce::PopupMenu::MenuItemIterator it(menu.menu, false); it.next();)
            if (it.getItem().subMenu != nullptr) EXPECT_EQ(it.getItem().isEnabled, c.editable) << "Move to";
        // Rename is item 0, the banks take 1 to banks, and delete is banks + 1, so the first
        // backup is at banks + 2; with three banks that is item 5. The search from position 0
        // tests that the text begins this way, leaving whatever follows open.
        if (c.editable) EXPECT_EQ(menu.texts()[static_cast<size_t>(banks) + 2].rfind("Load backup copy#1", 0), 0u);
    }
}

TEST_F(PresetListRowsTest, BackupAgesCountSecondsMinutesHoursAndDays) {
    const std::time_t now = 1'800'000'000;
    struct Case {
        std::time_t age;
        const char* text;
    };
    // The rows sit on the limits between units. 47 hours and 59 minutes still counts as 47 hours,
    // since parts are cut off, and 48 hours is the first age given in days. An age of zero or
    // below gives no text, and neither does 86400000 seconds, which is exactly 1000 days; one
    // second less gives 999.
    const Case cases[] = {{59, "59 seconds old"},  {60, "1 minutes old"},        {47 * 3600 + 59 * 60, "47 hours old"},
                          {48 * 3600, "2 days old"}, {-5, ""},                    {0, ""},
                          {86400000, ""},            {86400000 - 1, "999 days old"}};
    for (const Case& c : cases) EXPECT_EQ(backupAgeText(now, now - c.age), c.text) << c.age;
}

TEST_F(PresetListRowsTest, DeletingKeepsTheFileAsItsNewestBackupAndLoadsThePreviousLivePreset) {
    makeLive("Mine", "Warm");
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    const int warm = rowOf(*window, "Warm");
    // There has to be a row above Warm, because the name read from it next is the preset expected
    // to be live after the delete.
    ASSERT_GT(warm, 0);
    const std::string before = window->model().entries()[static_cast<size_t>(warm - 1)].name;
    const FilePath file(env.world.library.presetsFolder() + "/Mine/Warm.fxp", true);
    // Read before the delete, so the backup can be compared byte for byte with the file that went
    // away.
    const std::vector<unsigned char> bytes = test::readFileBytes(file.toString());

    std::unique_ptr<Row> row = rowFor(*window, warm);
    // Calls the action behind the menu item directly, so no menu has to be opened and answered.
    performPresetRowMenuItem(window->model(), *row, preset_row_menu::kDelete);
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(test::readFileBytes(backupPathFor(file, 1).toString()), bytes);
    EXPECT_EQ(liveName(), before);
    EXPECT_EQ(rowOf(*window, "Warm"), -1);

    // Only regular files load as backups: a FIFO of that name is passed by.
    env.world.library.writeFxp("Mine/Warm.fxp", "Warm", test::libraryInstrument("grand", "a", 0));
    // The preset was deleted above, so the library has to scan again before the list can offer a
    // row for the new file.
    env.world.processor.presets.refresh(true);
    ASSERT_EQ(::unlink(backupPathFor(file, 1).toString().c_str()), 0);
    // Opening a FIFO for reading waits until something opens it for writing. If the loader did not
    // check the file type first, the test would hang here instead of failing.
    ASSERT_EQ(::mkfifo(backupPathFor(file, 1).toString().c_str(), 0600), 0);
    const int again = rowOf(*window, "Warm");
    ASSERT_GE(again, 0);
    window->model().loadBackupCopy(again, 1);
    EXPECT_EQ(liveName(), before);
}

TEST_F(PresetListRowsTest, ABackupLoadsUnderTheLibraryNameAndAssignAsksForTheMidiEvent) {
    makeLive("", "Concert Grand");
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    const std::string file = env.world.library.presetsFolder() + "/Mine/Warm.fxp";
    // A copy, so the changes below stay out of the library's own entry. That entry is needed
    // unchanged for the second write.
    Preset older = *env.world.processor.presets.findPreset("Mine", "Warm", nullptr);
    older.info.name = "Named in the file";
    older.values.reverbDuration = 7.5f;
    std::string error;
    ASSERT_TRUE(writePresetWithBackup(older, file, error)) << error;
    // Written over again: the older version becomes backup 1.
    ASSERT_TRUE(writePresetWithBackup(*env.world.processor.presets.findPreset("Mine", "Warm", nullptr), file, error));
    const int warm = rowOf(*window, "Warm");
    // A backup number without a file behind it leaves the live preset as it is.
    window->model().loadBackupCopy(warm, 3);  // none there
    EXPECT_EQ(liveName(), "Concert Grand");
    window->model().loadBackupCopy(warm, 1);
    {
        AupLock lock(env.aup(), aup_level::kValues);
        // Name and bank come from the library entry, not from the "Named in the file" stored
        // inside the backup, while the reverb of 7.5 shows that the sound did come from the
        // backup.
        EXPECT_EQ(env.aup().presetInfo().name, "Warm");
        EXPECT_EQ(env.aup().presetInfo().bank, "Mine");
        EXPECT_EQ(env.aup().userValues().reverbDuration, 7.5f);
    }

    std::unique_ptr<Row> row = rowFor(*window, warm);
    performPresetRowMenuItem(window->model(), *row, preset_row_menu::kAssignMidi);
    test::runPendingMessages();
    EXPECT_NE(env.manager->getComponentRegistry().findComponent("midi_learn"), nullptr);
}

TEST_F(PresetListRowsTest, TheMidiColumnFollowsTheMappingSetAndUnassignClearsItAtOnce) {
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    const MidiMapping load(MidiMsg(MidiMsg::ProgramChange, 5, 0, 7, 0), MidiMappingActionData::makeLoadPreset("Mine", "Warm"));
    {
        AupLock lock(env.aup(), aup_level::kLists);
        // There may be no mapping set yet. An empty one is put in place first, so that the cast
        // below has an object to work on.
        if (env.aup().mappingSet().get() == nullptr) env.aup().mappingSet().assign(MidiMappingSet());
        auto* set = dynamic_cast<MidiMappingSet*>(env.aup().mappingSet().get());
        ASSERT_NE(set, nullptr);
        set->addMapping(load, false);
        // Adding alone is not the whole change: sorting and the digest are brought up to date
        // while the lock is still held, before anyone is told about the set.
        set->sortAndUpdateDigest();
    }
    ParamGroupMask mappings;
    mappings.setGroup(group::kMappingSet);
    // The window was opened before the mapping existed, so its list learns of it through this
    // announcement.
    env.manager->broadcastParamChanges(mappings);
    const int warm = rowOf(*window, "Warm");
    std::unique_ptr<Row> row = rowFor(*window, warm);
    EXPECT_EQ(row->midiLabel().getText().toStdString(), load.event.toShortString());

    // Queued before the click, this makes the menu return the unassign item, so the action runs as
    // if the user had chosen it.
    env.boxes.menuAnswers.push_back(preset_row_menu::kUnassignMidi);
    row->menuButton().triggerClick();
    test::runPendingMessages();
    const std::vector<int> ids = env.boxes.menus.back().ids();
    EXPECT_EQ(ids.back(), preset_row_menu::kUnassignMidi);
    // The entry is already cleared although the test broadcasts nothing after the unassign.
    EXPECT_FALSE(window->model().entries()[static_cast<size_t>(warm)].hasLoadMapping());
    // This row belongs to the test and not to the list box, so it must be bound again before its
    // label shows the cleared entry.
    row->bind(warm);
    EXPECT_TRUE(row->midiLabel().getText().isEmpty());
}

TEST_F(PresetListRowsTest, APresetOfAnInstrumentNotInstalledIsListedGreyed) {
    // The file is valid, but its instrument is not among the installed ones. The preset must still
    // appear in the list, with only its instrument label disabled, rather than being left out.
    env.world.library.writeFxp("Mine/Elsewhere.fxp", "Elsewhere", test::libraryInstrument("theremin", "x", 0));
    env.world.processor.presets.refresh(true);
    ObfPMComp* window = open();
    ASSERT_NE(window, nullptr);
    const int row = rowOf(*window, "Elsewhere");
    ASSERT_GE(row, 0);
    EXPECT_FALSE(window->model().entries()[static_cast<size_t>(row)].instrumentAvailable);
    EXPECT_FALSE(rowFor(*window, row)->instrumentLabel().isEnabled());
}

}  // namespace
}  // namespace qndl
