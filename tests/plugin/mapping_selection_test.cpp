// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/mapping_selection.h"

#include "midi/mapping_set.h"
#include "midi/mapping_store.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_table.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qndl {
namespace {

// Exercises MidiMappingsSelection, which puts a MIDI mapping set into the editor's record when it
// is created and when a loaded preset names one. The sets come from an in-memory list, except in
// the last test, which uses the real store. The tests and the hub share one record: loadPreset()
// writes the set name there, notifies the hub and has the pending install run, and installed()
// reads back which set the record holds. Root counts install notices on the same hub, which tells
// an untouched set from a reinstalled one.
class FakeSets : public IMappingSets {
public:
    FakeSets() {
        // The minimalistic set has to come first: firstSet() returns the front, and the tests
        // expect "Minimalistic" when a preset names a missing set.
        for (int which : {MidiMappingSet::kMinimalisticSet, MidiMappingSet::kFullFeaturedSet}) {
            sets.emplace_back().makeBuiltIn(which);
        }
        // The reference stays valid because nothing is added to the vector after it; findSet() and
        // firstSet() hand out pointers into the same vector.
        MidiMappingSet& stage = sets.emplace_back();
        // Renaming comes after makeBuiltIn(), which gives the set its built-in name; otherwise
        // findSet("Stage") would find nothing.
        stage.makeBuiltIn(MidiMappingSet::kFullFeaturedSet);
        stage.setName("Stage");
    }
    const MidiMappingSet* findSet(const std::string& name) const override {
        for (const MidiMappingSet& s : sets)
            if (s.getName() == name) return &s;
        return nullptr;
    }
    const MidiMappingSet* firstSet() const override { return &sets.front(); }

    std::vector<MidiMappingSet> sets;
};

// The UI manager's place: first on the hub, counting the notices of a
// newly installed set.
class Root : public UIParamChangeListener {
public:
    explicit Root(UIParamHub& hub) : UIParamChangeListener(nullptr) { attachToHub(hub); }
    void paramsChanged(const ParamGroupMask& groups) override {
        if (groups.leaf(0)) ++installs;  // a new set notifies every group; a preset load only 80
    }
    int installs = 0;
};

class MappingSelectionTest : public ::testing::Test {
protected:
    MappingSelectionTest() {
        juce::MessageManager::getInstance();  // this thread is the message thread
        hub.setup(&editor, nullptr, nullptr, nullptr);
    }
    // A test's selection is a local of its body, so it is gone before root leaves the hub here.
    ~MappingSelectionTest() override { root.detachFromHub(); }

    std::unique_ptr<MidiMappingsSelection> make(const std::string& defaultName) {
        return std::make_unique<MidiMappingsSelection>(&root, sets, defaultName);
    }
    // Loads a preset that names the set (empty: none) and lets the update run.
    void loadPreset(MidiMappingsSelection& selection, const std::string& setName) {
        {
            AupLock lock(editor, aup_level::kValues);
            // Each load lengthens the preset's name, so the preset info differs from the last load
            // even when the set name is the same.
            editor.presetInfo().name += "+";
            editor.presetInfo().setMidiMappingName(setName);
        }
        // This notice covers the preset info only, not group 0, so root.installs rises for an
        // installed set and not for the load itself.
        root.notifyParamGroupChanged(false, group::kPresetInfo);
        // The tests run no message loop, so the pending install is carried out by this direct
        // call.
        selection.installPendingNow();
    }
    // Writes straight into the record without a notice, so neither the selection nor root.installs
    // hears of it. The name must be in `sets`, since the found pointer is dereferenced.
    void chooseByHand(const std::string& name) {
        AupLock lock(editor, aup_level::kLists);
        editor.mappingSet().assign(*sets.findSet(name));
    }
    std::string installed() {
        AupLock lock(editor, aup_level::kLists);
        // The cast gives null both for an empty record and for an object of another type; either
        // reads as "(none)".
        const auto* set = dynamic_cast<const MidiMappingSet*>(editor.mappingSet().get());
        return set ? set->getName() : "(none)";
    }

    ParamTableHolder table;
    FakeSets sets;
    Aup editor;
    UIParamHub hub;
    // Declared after the hub because its constructor attaches to it.
    Root root{hub};
};

TEST_F(MappingSelectionTest, DefaultSetAtCreation) {
    struct Case {
        const char* defaultName;
        const char* installed;
    };
    for (const Case& c : {Case{"Stage", "Stage"}, Case{"", "(none)"}, Case{"Gone", "(none)"}}) {
        chooseByHand("Minimalistic");
        {
            AupLock lock(editor, aup_level::kLists);
            // Empties the record, so a set found below can only have come from creating the
            // selection, with no preset loaded. A default that does not exist ("Gone") leaves the
            // record empty and does not fall back on the first set.
            editor.mappingSet().reset(nullptr);
        }
        const auto selection = make(c.defaultName);
        EXPECT_EQ(installed(), c.installed) << c.defaultName;
    }
}

// Each case: the default set, then the set names of presets loaded in turn
// and the set installed after each.
TEST_F(MappingSelectionTest, PresetsChooseTheirSet) {
    struct Step {
        const char* presetSet;
        const char* installed;
    };
    struct Case {
        const char* what;
        const char* defaultName;
        // The steps run on one selection, so a fallback changed by one step still counts in the
        // next.
        std::vector<Step> steps;
    };
    // The second and third cases differ only by the missing set: after "Missing" an empty name
    // gives "Minimalistic", without it the same empty name gives the default, "Stage".
    const Case cases[] = {
        {"named sets", "", {{"Full-featured", "Full-featured"}, {"Stage", "Stage"}}},
        {"a missing set gives the first and becomes the fallback",
         "Stage",
         {{"Missing", "Minimalistic"}, {"Full-featured", "Full-featured"}, {"", "Minimalistic"}}},
        {"no name gives the default", "Stage", {{"Full-featured", "Full-featured"}, {"", "Stage"}}},
        {"no name and no default keep the set", "", {{"Full-featured", "Full-featured"}, {"", "Full-featured"}}},
    };
    for (const Case& c : cases) {
        {
            // The cases share one record; without this a new selection would start with the set
            // name the previous case loaded last.
            AupLock lock(editor, aup_level::kValues);
            editor.presetInfo().setMidiMappingName("");
        }
        const auto selection = make(c.defaultName);
        for (const Step& s : c.steps) {
            loadPreset(*selection, s.presetSet);
            EXPECT_EQ(installed(), s.installed) << c.what << ": " << s.presetSet;
        }
    }
}

TEST_F(MappingSelectionTest, SameSetTwiceAndAnEqualSetChangeNothing) {
    const auto selection = make("");
    loadPreset(*selection, "Full-featured");
    const int installs = root.installs;
    // Shows that an install does move the counter, without which the equal counts below would
    // prove nothing.
    EXPECT_GT(installs, 0);
    chooseByHand("Stage");
    loadPreset(*selection, "Full-featured");  // the same set name as before: nothing
    EXPECT_EQ(installed(), "Stage");
    EXPECT_EQ(root.installs, installs);

    // A preset naming the set the record already holds: no notice.
    loadPreset(*selection, "Stage");
    EXPECT_EQ(installed(), "Stage");
    EXPECT_EQ(root.installs, installs);
}

// Over the instance's real mapping store: its built-in sets.
TEST_F(MappingSelectionTest, OverTheMappingStore) {
    test::ScratchDir scratch;
    test::ScopedEnv userData("LUMO_USER_DATA_DIR", scratch.file("user").c_str());
    MidiMappingsManager store;
    MidiMappingsSelection selection(&root, store, "Full-featured");
    EXPECT_EQ(installed(), "Full-featured");
    loadPreset(selection, "Missing");
    EXPECT_EQ(installed(), "Minimalistic");
    // A missing set moves the fallback to the first set, while the default name stays as given to
    // the constructor.
    EXPECT_EQ(selection.fallbackName(), "Minimalistic");
    EXPECT_EQ(selection.defaultSetName(), "Full-featured");
}

}  // namespace
}  // namespace qndl
