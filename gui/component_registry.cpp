// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/component_registry.h"

#include "bas/notices.h"

namespace qndl {
namespace {
// Keeps dialogs in named slots that own them yet notice when a component is deleted elsewhere, so
// that none is deleted twice.
inline constexpr const char* kAssertSource = "plugin/gui_utils";
}

ComponentRegistry::~ComponentRegistry() { deleteAll(); }

void ComponentRegistry::setComponent(const std::string& name, juce::Component* component) {
    // The lookup creates a missing slot, so even setting null on a new name adds to slotCount.
    std::unique_ptr<SafeComponentPtr>& slot = slots_[name];
    if (slot != nullptr) {
        juce::Component* held = slot->get();
        // Setting the same component again must not delete it.
        if (held == component) return;
        if (held != nullptr) {
            delete held;
            // The safe pointer must have noticed the deletion; findComponent relies on this to
            // return null for dead components.
            if (!slot->isDeleted()) QNDL_SPEC_ASSERT(kAssertSource, 150, 0);
        }
        slot.reset();
    }
    if (component != nullptr) slot = std::make_unique<SafeComponentPtr>(component);
}

juce::Component* ComponentRegistry::findComponent(const std::string& name) const {
    const auto found = slots_.find(name);
    if (found == slots_.end() || found->second == nullptr) return nullptr;
    return found->second->get();
}

void ComponentRegistry::deleteAll() {
    for (auto& [name, slot] : slots_) {
        // Deleting one slot's component may already have deleted another's.
        if (slot != nullptr) delete slot->get();
        slot.reset();
    }
    slots_.clear();
}

}  // namespace qndl
