// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui_link.h"

#include "bas/notices.h"
#include "editor/editor_component.h"
#include "editor/note_edit_pairs.h"
#include "editor/notifications.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "editor/window_messages.h"
#include "gui/look_and_feel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qndl {
namespace {
// Gives editor objects their way to the manager and the shared services. A child link copies both
// pointers from its parent, so a whole tree works on the one manager and the one services record
// of its root. Window requests become messages that pass through postWindowMessage; notes,
// automation gestures and theme updates go through the manager; notifications go to the backend.
// Most calls test their pointers and fall back quietly, while the registry and balloon lookups
// treat a missing editor or container as fatal.
inline constexpr const char* kAssertSource = "plugin/sonavire_ui_manager";
}  // namespace

// The pointers are copied once, here. A child built before its root has run attachAsRoot would
// keep a null manager and null services, even after the root got its own.
UILink::UILink(UILink* parent)
    : UIParamChangeListener(parent),
      manager_(parent != nullptr ? parent->manager_ : nullptr),
      services_(parent != nullptr ? parent->services_ : nullptr) {}

UILink::UILink(UIParamHub& hub, SonavireUIManager* self, UILinkServices* services)
    : UIParamChangeListener(nullptr), manager_(self), services_(services) {
    attachToHub(hub);
}

// Both pointers are set before the hub learns of the link, so it is complete from its first
// notification on.
void UILink::attachAsRoot(UIParamHub& hub, SonavireUIManager* self, UILinkServices* services) {
    manager_ = self;
    services_ = services;
    attachToHub(hub);
}

void UILink::postWindowMessage(juce::Message* message) {
    if (services_ != nullptr && services_->windowMessages != nullptr) {
        services_->windowMessages->post(message);
        return;
    }
    // Messages are reference counted: this pointer raises a new message's count from 0 to 1 and
    // drops it at the end of the scope, which deletes it.
    const juce::Message::Ptr dropped(message);
}

void UILink::showOptionsDialog(int32_t mode, const juce::String& page) {
    postWindowMessage(new ShowOptionsDialogMsg(mode, page));
}

void UILink::showSoundRecordingWindow(int32_t mode) { postWindowMessage(new ShowSoundRecordingWindowMsg(mode)); }

void UILink::showPresetManagerWindow(int32_t mode) { postWindowMessage(new ShowPresetsManagerWindowMsg(mode)); }

void UILink::showFreezeFilterWindow(int32_t mode) { postWindowMessage(new ShowFreezeFilterWindowMsg(mode)); }

void UILink::showKeyboard(int32_t mode) { postWindowMessage(new ShowKeyboardComponentMsg(mode)); }

void UILink::showParamEditPopup(const ParamEditPopupRequest& request) {
    postWindowMessage(new ShowParamEditPopupMsg(request));
}

void UILink::postMidiLearnMessage(const MidiMappingActionData& action) {
    postWindowMessage(new MidiLearnMessage(action));
}

void UILink::showNoteEditWindow(const NoteEditParam& pair, int32_t mode, juce::Component* window, int32_t step) {
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    NoteEditParam chosen = pair;
    if (chosen.isEmpty()) {
        if (services_ != nullptr && services_->preferences != nullptr)
            chosen = findNoteEditParamByKeyName(services_->preferences->getValue("note_edit").toStdString());
        // An unset or unknown preference leaves the pair empty, so the first one is taken; this
        // relies on the list holding at least one pair.
        if (chosen.isEmpty()) chosen = pairs.front();
    }
    const auto found = std::find(pairs.begin(), pairs.end(), chosen);
    if (found == pairs.end()) return;
    const auto count = static_cast<std::ptrdiff_t>(pairs.size());
    std::ptrdiff_t index = found - pairs.begin();
    // Adding count first keeps the left operand of % from going negative. With 5 pairs, stepping
    // back from index 0 gives (0 + 5 - 1) % 5 = 4, and forward from 4 gives 5 % 5 = 0. The size of
    // step does not matter, just its sign.
    if (step < 0) index = (index + count - 1) % count;
    if (step > 0) index = (index + 1) % count;
    if (window == nullptr && step != 0 && services_ != nullptr && services_->activeNoteEditWindow)
        window = services_->activeNoteEditWindow();
    postWindowMessage(new ShowFineTuneWindowMsg(mode, pairs[static_cast<std::size_t>(index)], window));
}

void UILink::playKeyboardMidi(const EngineEvent& event) {
    if (manager_ == nullptr) return;
    if (!manager_->processor().playUIMidiMessage(event)) return;
    if (hub() != nullptr) hub()->notifyKeyboardMidi(event);
}

void UILink::beginParameterChangeGesture(const ParamRef& ref) {
    if (manager_ != nullptr && manager_->hostAutomation() != nullptr)
        manager_->hostAutomation()->beginParameterChangeGesture(ref);
}

void UILink::notifyHostParameterChanged(const ParamRef& ref) {
    if (manager_ != nullptr && manager_->hostAutomation() != nullptr)
        manager_->hostAutomation()->notifyHostParameterChanged(ref);
}

void UILink::endParameterChangeGesture(const ParamRef& ref) {
    if (manager_ != nullptr && manager_->hostAutomation() != nullptr)
        manager_->hostAutomation()->endParameterChangeGesture(ref);
}

ComponentRegistry& UILink::getComponentRegistry() const {
    SonavireJuceGUI* editor = manager_ != nullptr ? manager_->editor() : nullptr;
    // A missing manager and a missing editor both arrive here as null, so one check covers them
    // before the pointer is used.
    QNDL_SPEC_ASSERT(kAssertSource, 813, editor != nullptr);
    editor->checkGuard();
    return editor->registry();
}

juce::Component* UILink::findBalloonContainer(juce::Component* component) const {
    juce::Component* container = nullptr;
    // The climb does not stop at the first match: a label inside a marked balloon inside a marked
    // panel yields the panel. A component without the property counts as unmarked, and a null
    // component skips the loop.
    for (juce::Component* at = component; at != nullptr; at = at->getParentComponent())
        if (static_cast<bool>(at->getProperties().getWithDefault("IsBalloonContainer", false))) container = at;
    if (container == nullptr && manager_ != nullptr) container = manager_->editor();
    QNDL_SPEC_ASSERT(kAssertSource, 883, container != nullptr);
    return container;
}

void UILink::releaseEditor() {
    if (manager_ != nullptr) manager_->releaseEditor();
}

bool UILink::setTooltipsEnabled(int state) { return manager_ != nullptr && manager_->switchTooltips(state); }

void UILink::updateLookAndFeelTheme() const {
    if (manager_ == nullptr) return;
    manager_->checkGuard();
    // Without a layout there is no theme to apply, and without an instance nothing to apply it to;
    // either case leaves the colours alone.
    if (manager_->layout() != nullptr && SnvLookAndFeel::hasInstance())
        SnvLookAndFeel::getInstance()->applyTheme(manager_->layout());
}

// With no backend the text goes to standard error and counts as delivered, so false can come from
// a backend alone.
bool UILink::postNotification(const Notification& notification) {
    if (services_ != nullptr && services_->notifications != nullptr)
        return services_->notifications->post(notification);
    std::fprintf(stderr, "%s\n", notification.text.c_str());
    return true;
}

void UILink::hideNotifications(int32_t key) {
    if (services_ != nullptr && services_->notifications != nullptr) services_->notifications->hideByKey(key);
}

}  // namespace qndl
