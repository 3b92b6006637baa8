// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/host_automation.h"

#include "bas/notices.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "plugin/host_parameter.h"

namespace qndl {

namespace {

// Collects gesture flags per host index and later replays them to a sink. The editor's calls turn
// a key into an index under the list lock, and an index of -1 or one past the end gets no word, so
// the call does nothing. A timer-driven report drains the words, and the reporter turns each flag
// into a call on the matching host parameter. Values are not queued: the reporter reads the record
// when it reports, so several changes between two reports reach the host as one, the latest.
Aup& editorRecordOf(const UILink& link) {
    QNDL_ASSERT(link.hub() != nullptr && link.hub()->aup() != nullptr);
    return *link.hub()->aup();
}

}  // namespace

// The base must be linked to the parent first, because the record is looked up through this
// object's own hub; resize() then locks that record.
HostAutomationManager::HostAutomationManager(UILink& parent) : UILink(&parent), editor_(editorRecordOf(*this)) {
    resize();
}

void HostAutomationManager::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kUserParamList)) resize();
}

void HostAutomationManager::resize() {
    AupLock lock(editor_, aup_level::kLists);
    flags_.resize(static_cast<size_t>(AllUserParams::getNumParams()), 0);
}

int HostAutomationManager::indexOf(const ParamRef& ref) const {
    AupLock lock(editor_, aup_level::kLists);
    const UserParamEntry* entry = AllUserParams::findByRef(editor_.userParams(), ref);
    return entry ? entry->index : -1;
}

int32_t* HostAutomationManager::word(int index) {
    if (index < 0 || static_cast<size_t>(index) >= flags_.size()) return nullptr;
    return &flags_[static_cast<size_t>(index)];
}

int32_t HostAutomationManager::flags(int index) const {
    return index >= 0 && static_cast<size_t>(index) < flags_.size() ? flags_[static_cast<size_t>(index)] : 0;
}

void HostAutomationManager::beginGesture(int index) {
    int32_t* w = word(index);
    if (!w) return;
    // An unreported end is cancelled rather than followed by a new begin. A word of 4, whose begin
    // was already reported, drops to 0 and the host's gesture simply stays open; a word of 7 drops
    // to 3.
    if (*w & kGestureEnd) {
        *w &= ~kGestureEnd;
    } else {
        *w |= kGestureBegin;
    }
    pending_ = true;
}

void HostAutomationManager::valueChanged(int index) {
    if (int32_t* w = word(index)) {
        *w |= kValueChanged;
        pending_ = true;
    }
}

void HostAutomationManager::endGesture(int index) {
    if (int32_t* w = word(index)) {
        *w |= kGestureEnd;
        pending_ = true;
    }
}


void HostAutomationManager::report(IHostGestureSink& sink) {
    for (size_t i = 0; i < flags_.size(); ++i) {
        const int32_t w = flags_[i];
        if (w == 0) continue;
        // Cleared before the sink is called, which works from the copy in w.
        flags_[i] = 0;
        const int index = static_cast<int>(i);
        if (w & kGestureBegin) sink.gestureBegins(index);
        // Sent between begin and end, so that the host receives the value inside the gesture it
        // belongs to.
        if (w & kValueChanged) sink.valueChanged(index);
        if (w & kGestureEnd) sink.gestureEnds(index);
    }
    pending_ = false;
}

HostGestureReporter::HostGestureReporter(std::vector<HostParameter*> parameters, Aup& editorRecord)
    : parameters_(std::move(parameters)), editor_(editorRecord) {}

HostParameter* HostGestureReporter::at(int index) const {
    return index >= 0 && static_cast<size_t>(index) < parameters_.size() ? parameters_[static_cast<size_t>(index)]
                                                                           : nullptr;
}

void HostGestureReporter::gestureBegins(int index) {
    if (HostParameter* p = at(index)) p->beginChangeGesture();
}

void HostGestureReporter::valueChanged(int index) {
    HostParameter* p = at(index);
    if (!p) return;
    float unit = 0.0f;
    // When the record yields no value for the key, the host is told nothing.
    if (ParamRef::getUnitValue(ParamRef(p->parameterId()), &editor_, &unit)) p->setValueNotifyingHost(unit);
}

void HostGestureReporter::gestureEnds(int index) {
    if (HostParameter* p = at(index)) p->endChangeGesture();
}

}  // namespace qndl
