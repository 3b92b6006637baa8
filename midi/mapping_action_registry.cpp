// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_action_registry.h"

#include "bas/notices.h"
#include "midi/host_param_interface.h"

#include <cstdint>

namespace qndl {

// Keeps one owned action per name and turns a "SetParameter" mapping into a parameter write.
// Lookups lend out a pointer that stays valid until the owner frees the action.
std::unique_ptr<IMidiMappingAction> MidiMappingActionRegistry::add(std::unique_ptr<IMidiMappingAction> action) {
    QNDL_ASSERT(action != nullptr);
    std::unique_ptr<IMidiMappingAction>& slot = actions_[action->getName()];
    // Moved out first, because assigning to the slot directly would destroy the old action here.
    std::unique_ptr<IMidiMappingAction> replaced = std::move(slot);
    slot = std::move(action);
    return replaced;
}

IMidiMappingAction* MidiMappingActionRegistry::find(const std::string& name) const {
    const auto it = actions_.find(name);
    if (it == actions_.end()) return nullptr;
    QNDL_ASSERT(it->second != nullptr);
    return it->second.get();
}

void ParameterChangeAction::execute(const MidiMsg& message, const MidiMappingActionData& action, float value,
                                    unsigned sampleOffset) noexcept {
    // With min 1 and max 0 the control runs backwards: value 0.25 gives position 0.75.
    const float position = action.min + (action.max - action.min) * value;
    const int channel = static_cast<int8_t>(message.channel);
    (void)host_.setParameter(action.param, position, channel, static_cast<int>(sampleOffset));
}

}  // namespace qndl
