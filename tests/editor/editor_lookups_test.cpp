// SPDX-License-Identifier: GPL-3.0-or-later
// Every required look-up the editor makes while it opens, shows the keyboard and
// opens its windows is a row of the layout lint's table, so the lint checks
// everything the editor can ask the shipped layout for.
#include "gui/xui_description.h"
#include "tests/editor/editor_world.h"
#include "tests/support/layout_lookups.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qndl {
namespace {

// Installs a look-up recorder, drives the editor through its windows and keyboard, and collects
// the required look-ups that test::isLookupListed does not know. A look-up is identified by the
// path of the element it starts from, the name, the kind and the recursive flag. The recorder must
// be in place before the editor opens, because opening is itself part of what is checked.
bool isLayoutTag(const juce::String& tag) {
    return tag == "section" || tag == "window" || tag == "rail" || tag == "button" || tag == "slider";
}

class Recorder : public XUILookupRecorder {
public:
    Recorder() : previous_(setXUILookupRecorder(this)) {}
    ~Recorder() override { setXUILookupRecorder(previous_); }

    void lookedUp(const XUIElement& from, const juce::String& name, XUIElement::Kind kind, bool recursive,
                  bool optional) override {
        // Optional look-ups count too, so the total shows that the hook is being called at all.
        ++count;
        if (optional) return;  // may be missing: no fatal path to check
        const std::string parent = pathOf(from);
        const std::string row = parent + " | " + name.toStdString() + " | " + std::to_string(kind) +
                                (recursive ? " | recursive" : "");
        if (!test::isLookupListed(parent, name.toStdString(), kind, recursive)) missing.insert(row);
    }

    std::set<std::string> missing;
    int count = 0;

private:
    static std::string pathOf(const XUIElement& element) {
        // Walks from the element up to the root, which is left out, putting each id in front: a
        // button "b" inside a section "a" gives "a/b". Elements with other tags or without a name
        // add no step. XmlElement keeps no parent pointer, so each parent is searched for from the
        // root.
        const juce::XmlElement* root = element.getDescription()->getRootElement().getElement();
        juce::StringArray names;
        for (const juce::XmlElement* at = element.getElement(); at != nullptr && at != root;
             at = const_cast<juce::XmlElement*>(root)->findParentElementOf(at)) {
            const juce::String id = at->getStringAttribute("id", at->getStringAttribute("name"));
            if (id.isNotEmpty() && isLayoutTag(at->getTagName())) names.insert(0, id);
        }
        return names.joinIntoString("/").toStdString();
    }

    XUILookupRecorder* previous_;
};

TEST(EditorLookups, EveryLookUpOfTheOpeningEditorIsInTheLintTable) {
    test::EditorWorld world;
    Recorder recorder;
    ASSERT_NE(world.openEditor(), nullptr);
    SonavireUIManager& ui = *world.manager;
    ui.showSoundRecordingWindow(window_mode::kShow);
    ui.showFreezeFilterWindow(window_mode::kShow);
    ui.showPresetManagerWindow(window_mode::kShow);
    ui.showOptionsDialog(window_mode::kShow, {});
    ui.showOptionsDialog(window_mode::kShow, "MIDI");
    ui.showOptionsDialog(window_mode::kShow, "Perf");
    ui.showOptionsDialog(window_mode::kShow, "General");
    ui.showOptionsDialog(window_mode::kShow, "About");
    ui.showOptionsDialog(window_mode::kShow, "Add-ons");
    ui.showNoteEditWindow({}, window_mode::kShow, nullptr, 0);
    test::runPendingMessages();
    world.editor->showKeyboard(window_mode::kHide);
    world.editor->showKeyboard(window_mode::kShow);
    // With no look-ups recorded the missing set would be empty and the test would pass without
    // checking anything.
    EXPECT_GT(recorder.count, 20);
    std::string text;
    for (const std::string& row : recorder.missing) text += row + "\n";
    EXPECT_TRUE(recorder.missing.empty()) << "look-ups missing in tests/support/layout_lookups.cpp:\n" << text;
}

}  // namespace
}  // namespace qndl
