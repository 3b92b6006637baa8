// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/param_popup_shots.h"
#include "tools/ui_gallery/shot_file.h"

#include "editor/editor_component.h"
#include "editor/main_window/param_slider.h"
#include "editor/param_popup/param_edit_popup.h"
#include "editor/param_popup/randomise_density_strip.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/xui_description.h"
#include "midi/mapping_set.h"
#include "tools/ui_gallery/editor_shots.h"
#include "params/records/auto_randomize_range.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {
namespace {

// Opens a parameter pop-up over the running editor, takes a picture of the whole editor and puts
// the record back. The page decides two things: what the request asks for, and which state
// (randomisation range, controller mapping) is written to the record before the pop-up is built.
// Animations are stepped by hand, so the pictures need no waiting. The order in shootParamPopup
// matters: save, change, build, draw, remove the pop-up, restore, then announce.
constexpr const char* kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};
constexpr const char* kRegistryName = "param_edit_popup";
const ParamRef kStrikePoint(27);
const ParamRef kDiapason(8);
constexpr int kController = 21;

// Depth first: a child is tested before its own children, and its whole subtree before the next
// sibling. The first match wins; null means no slider shows the parameter.
juce::Component* sliderOf(juce::Component& root, const ParamRef& key) {
    for (juce::Component* child : root.getChildren()) {
        if (auto* slider = dynamic_cast<XUIParamSlider*>(child); slider != nullptr && slider->getParam() == key)
            return slider;
        if (juce::Component* found = sliderOf(*child, key)) return found;
    }
    return nullptr;
}

// The humanize flag only decides whether the row offers randomisation; whether it is switched on
// comes from the record, through setHumanize.
ParamEditPopupEntry entryOf(const ParamRef& key, const char* label, bool humanize) {
    ParamEditPopupEntry entry;
    entry.label = label;
    entry.key = key;
    entry.offerRandomise = humanize;
    entry.offerMidiLearn = true;
    return entry;
}

ParamEditPopupRequest requestOf(ParamPopupPage page, juce::Component* anchor) {
    ParamEditPopupRequest request;
    request.anchor = SafeComponentPtr(anchor);
    if (page == ParamPopupPage::kThreeRows) {
        request.title = "Head position";
        // All three rows edit the same parameter; only their labels differ.
        for (const char* label : {"X", "Y", "Z"}) request.entries.push_back(entryOf(kDiapason, label, false));
    } else if (page == ParamPopupPage::kAssigned) {
        request.entries.push_back(entryOf(kDiapason, "", false));
    } else {
        // Serves both kSlider and kHumanize, whose requests are equal; the pictures differ by the
        // range in the record and the hovered peak.
        request.entries.push_back(entryOf(kStrikePoint, "", kStrikePoint.hasAutoRandomizeRange()));
    }
    return request;
}

// Strike Point at an eighth of the string, drawn between half and twice that.
void setHumanize(Aup& aup, bool on) {
    (void)ParamRef::setFloat(kStrikePoint, &aup, 0.125f);
    AutoRandomizeRange range;
    // The range is read first and then changed, so fields not named here keep their values.
    // Without a range the function ends, with the value already written.
    if (!ParamRef::getAutoRandomizeRange(kStrikePoint, &aup, &range)) return;
    range.enabled = on ? 1 : 0;
    // The bounds are factors of the value: at 0.125 they span 0.0625 to 0.25.
    range.low = 0.5f;
    range.high = 2.0f;
    (void)ParamRef::setAutoRandomizeRange(kStrikePoint, &aup, range);
}

// Controller 21 on the diapason, in a set of its own when there is none;
// off leaves no set again.
void setMapping(Aup& aup, bool on) {
    const AupLock lock(aup, aup_level::kLists);
    // Remembers from the "on" call to the "off" call that the set was made here, so each "on"
    // needs its "off". A set that was already there is edited in place instead.
    static bool addedSet = false;
    if (on && aup.mappingSet().empty()) {
        aup.mappingSet().assign(MidiMappingSet());
        addedSet = true;
    } else if (!on && addedSet) {
        aup.mappingSet().reset(nullptr);
        addedSet = false;
        return;
    }
    auto* set = dynamic_cast<MidiMappingSet*>(aup.mappingSet().get());
    // Also the way out when there is no set and none was asked for, as on the other pages.
    if (set == nullptr) return;
    // Removed in both directions: "off" needs just this, and "on" then adds its mapping without
    // doubling an earlier one.
    set->removeMappingsWithAction(MidiMappingActionData::makeSetParameter(kDiapason, 0, 1));
    if (on) set->addControllerMapping(kController, kDiapason);
    set->sortAndUpdateDigest();
}

void hoverPeak(ParamEditPopup& popup) {
    for (const ParamEditPopup::Row& row : popup.rows()) {
        auto* strip = dynamic_cast<AutoRandomizeParamEditComponent*>(row.densityEditor.get());
        // Rows without a density strip fail the cast and are skipped.
        if (strip == nullptr) continue;
        const juce::Point<float> at = strip->handle(AutoRandomizeParamEditComponent::kPeak);
        const auto now = juce::Time::getCurrentTime();
        // A hand-made move at the handle's position, with no clicks and no drag, so the real mouse
        // does not matter.
        strip->mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f,
                                          0.0f, 0.0f, 0.0f, strip, strip, now, at, now, 0, false));
    }
}

void settle() {
    for (int i = 0; i < 30; ++i) AnimationTimerManager::runOneTick();
}

}  // namespace

// Gives an empty image, with nothing changed, when no editor is open or there is no layout.
juce::Image shootParamPopup(SonavireUIManager& ui, ParamPopupPage page, const juce::String& theme) {
    SonavireJuceGUI* editor = ui.editor();
    if (editor == nullptr || ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    Aup& aup = ui.aup();
    float strikePoint = 0.0f;
    // Read before setHumanize, which overwrites the value on every page, whether on or off.
    const bool hadValue = ParamRef::getFloat(kStrikePoint, &aup, &strikePoint);
    setHumanize(aup, page == ParamPopupPage::kHumanize);
    setMapping(aup, page == ParamPopupPage::kAssigned);
    // Every page is anchored at the Strike Point slider, even those whose rows edit the diapason.
    juce::Component* anchor = sliderOf(*editor, kStrikePoint);
    auto* popup = new ParamEditPopup(editor, requestOf(page, anchor));
    // Nothing is deleted here: the pop-up is handed to its holder and the holder to the registry,
    // whose slot is cleared after the picture. The popup pointer is for use before that only.
    auto* holder = new FakeModalWindowHolder(editor->findBalloonContainer(anchor), popup, true, false, false);
    editor->registry().setComponent(kRegistryName, holder);
    if (page == ParamPopupPage::kHumanize) hoverPeak(*popup);
    settle();
    juce::Image shot = editor->createComponentSnapshot(editor->getLocalBounds(), true);
    editor->registry().setComponent(kRegistryName, nullptr);
    setHumanize(aup, false);
    setMapping(aup, false);
    // Comes after setHumanize(aup, false), which writes 0.125 once more and would undo an earlier
    // restore.
    if (hadValue) (void)ParamRef::setFloat(kStrikePoint, &aup, strikePoint);
    ParamGroupMask all;
    all.setGroup(group::kAll);
    // The writes above went straight to the record, so all groups are announced for the editor to
    // catch up before the next shot.
    ui.broadcastParamChanges(all);
    settle();
    return shot;
}

bool writeParamPopupShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error) {
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    if (!folder.createDirectory()) {
        error = "cannot make the folder " + outFolder;
        return false;
    }
    applyEditorFixture(ui);
    const auto write = [&](ParamPopupPage page, const char* theme, const juce::String& name) {
        const juce::Image shot = shootParamPopup(ui, page, theme);
        return writeShotFile(shot, folder.getChildFile(name + ".png"), error);
    };
    for (const char* theme : kThemes)
        if (!write(ParamPopupPage::kSlider, theme, juce::String("param_popup_") + theme)) return false;
    // The chain stops at the first failure, so later pictures are not tried.
    return write(ParamPopupPage::kHumanize, "default", "param_popup_humanize") &&
           write(ParamPopupPage::kThreeRows, "default", "param_popup_rows") &&
           write(ParamPopupPage::kAssigned, "default", "param_popup_midi");
}

}  // namespace qndl
