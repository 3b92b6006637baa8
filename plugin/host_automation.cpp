// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/host_automation.h"

#include "params/sync/all_user_params_record.h"
#include "plugin/host_parameter.h"

namespace qndl {

HostAutomationManager::HostAutomationManager(Aup& editorRecord) : editor_(editorRecord) { resize(); }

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
    if (*w & kEnd) {
        *w &= ~kEnd;
    } else {
        *w |= kBegin;
    }
    pending_ = true;
}

void HostAutomationManager::valueChanged(int index) {
    if (int32_t* w = word(index)) {
        *w |= kValue;
        pending_ = true;
    }
}

void HostAutomationManager::endGesture(int index) {
    if (int32_t* w = word(index)) {
        *w |= kEnd;
        pending_ = true;
    }
}

void HostAutomationManager::beginGesture(const ParamRef& ref) { beginGesture(indexOf(ref)); }
void HostAutomationManager::valueChanged(const ParamRef& ref) { valueChanged(indexOf(ref)); }
void HostAutomationManager::endGesture(const ParamRef& ref) { endGesture(indexOf(ref)); }

void HostAutomationManager::report(IHostGestureSink& sink) {
    for (size_t i = 0; i < flags_.size(); ++i) {
        const int32_t w = flags_[i];
        if (w == 0) continue;
        flags_[i] = 0;
        const int index = static_cast<int>(i);
        if (w & kBegin) sink.gestureBegins(index);
        if (w & kValue) sink.valueChanged(index);
        if (w & kEnd) sink.gestureEnds(index);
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
    if (ParamRef::getUnitValue(ParamRef(p->parameterId()), &editor_, &unit)) p->setValueNotifyingHost(unit);
}

void HostGestureReporter::gestureEnds(int index) {
    if (HostParameter* p = at(index)) p->endChangeGesture();
}

}  // namespace qndl
