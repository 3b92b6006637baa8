// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/param_hub.h"

#include "bas/notices.h"
#include "editor/preset_library_view.h"
#include "params/sync/all_user_params_record.h"
#include "presets/instrument_identity.h"

#include <algorithm>

namespace qndl {

// Passes parameter changes, MIDI events and on-screen keyboard events to the registered listeners
// and keeps the shared PParam loaded with the current instrument. Each notify call opens a pass,
// walks listeners_ by index and closes it through endPass, so a listener may join, leave or notify
// again from inside its callback. setup has to come before getParam, which also needs the
// instrument data that refreshParam loads ahead of a parameter pass.
inline constexpr const char* kAssertSource = "plugin/uipchli";

UIParamChangeListener::UIParamChangeListener(UIParamChangeListener* parent) {
    if (parent != nullptr && parent->hub_ != nullptr) {
        // The parent's hub is read once, here; a child built before its parent attaches stays
        // without a hub until attachToHub.
        hub_ = parent->hub_;
        hub_->addListener(this);
    }
}

// A listener deleted in the middle of a pass gets its entry blanked this way, so the pass does not
// call a dead object.
UIParamChangeListener::~UIParamChangeListener() { detachFromHub(); }

void UIParamChangeListener::midiEventsReceived(const std::vector<TimedMidiMsg>&) {}

void UIParamChangeListener::keyboardMidiSent(const EngineEvent&) {}

void UIParamChangeListener::attachToHub(UIParamHub& hub) {
    QNDL_SPEC_ASSERT(kAssertSource, 97, hub_ == nullptr);
    hub_ = &hub;
    hub_->addListener(this);
}

void UIParamChangeListener::detachFromHub() {
    if (hub_ == nullptr) return;
    hub_->removeListener(this);
    hub_ = nullptr;
}

void UIParamChangeListener::notifyParamsChanged(bool excludeSender, const ParamGroupMask& groups) {
    if (hub_ != nullptr) hub_->notifyParamsChanged(this, excludeSender, groups);
}

void UIParamChangeListener::notifyParamGroupChanged(bool excludeSender, int code) {
    ParamGroupMask mask;
    mask.setGroup(code);
    notifyParamsChanged(excludeSender, mask);
}

UIParamHub::UIParamHub() = default;

UIParamHub::~UIParamHub() {
    param_.reset();
    // Listeners keep a raw pointer to the hub and use it in their destructors, so they have to go
    // first.
    QNDL_SPEC_ASSERT(kAssertSource, 54, listeners_.empty());
}

void UIParamHub::setup(Aup* aup, UndoManager* undo, PresetLibraryView* presets, MidiMappingsManager* midiMappings) {
    aup_ = aup;
    undo_ = undo;
    presets_ = presets;
    midiMappings_ = midiMappings;
    param_ = std::make_unique<PParam>();
}

void UIParamHub::addListener(UIParamChangeListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void UIParamHub::removeListener(UIParamChangeListener* listener) {
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    QNDL_SPEC_ASSERT(kAssertSource, 30, listener != nullptr && found != listeners_.end());
    // A pass walks the list by position: during one the entry only goes
    // blank, and the list closes up when the last pass ends.
    if (passes_ > 0)
        *found = nullptr;
    else
        listeners_.erase(found);
}

std::size_t UIParamHub::listenerCount() const {
    // Entries blanked during a pass are still in the list and must not count.
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                  [](const UIParamChangeListener* l) { return l != nullptr; }));
}

void UIParamHub::endPass() {
    // Passes nest when a callback notifies. With one inside another the count runs 2, 1, 0, and
    // the list closes up only at 0; shifting entries sooner would make the outer loop skip a
    // listener.
    if (--passes_ == 0) listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

PParam& UIParamHub::getParam(const AupLock&) {
    QNDL_ASSERT(aup_ != nullptr && param_ != nullptr);
    param_->setParts(&aup_->userValues(), &aup_->engineSettings());
    QNDL_SPEC_ASSERT(kAssertSource, 70, param_->getInstrumentData() != nullptr);
    return *param_;
}

void UIParamHub::refreshParam() {
    if (aup_ == nullptr || param_ == nullptr) return;
    AupLock lock(*aup_, aup_level::kValues);
    const InstrumentId& current = aup_->userValues().instrument;
    if (!(current != instrument_)) return;
    instrument_ = current;
    // Without a library the data becomes null, and getParam then asserts.
    param_->setInstrumentData(presets_ != nullptr ? presets_->instrumentData(instrument_) : nullptr);
}

void UIParamHub::notifyParamsChanged(UIParamChangeListener* sender, bool excludeSender, const ParamGroupMask& groups) {
    // Runs before the first callback, so listeners that call getParam find the new instrument's
    // data.
    refreshParam();
    ++passes_;
    // An index and a fresh size() each round, because a callback that adds a listener may
    // reallocate the vector.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        UIParamChangeListener* listener = listeners_[i];
        if (listener == nullptr || (excludeSender && listener == sender)) continue;
        listener->paramsChanged(groups);
    }
    endPass();
}

void UIParamHub::notifyMidiEvents(UIParamChangeListener* sender, const std::vector<TimedMidiMsg>& events,
                                  bool includeSender) {
    ++passes_;
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        UIParamChangeListener* listener = listeners_[i];
        // includeSender has the opposite sense of excludeSender above.
        if (listener == nullptr || (!includeSender && listener == sender)) continue;
        listener->midiEventsReceived(events);
    }
    endPass();
}

void UIParamHub::notifyKeyboardMidi(const EngineEvent& event) {
    ++passes_;
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i] != nullptr) listeners_[i]->keyboardMidiSent(event);
    endPass();
}

}  // namespace qndl
