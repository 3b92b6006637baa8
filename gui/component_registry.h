// SPDX-License-Identifier: GPL-3.0-or-later
// Named slots that own the editor's pseudo-modal dialogs
// (ComponentRegistry): setting a slot deletes the live component it held;
// a component that died elsewhere is simply forgotten.
// Threads: message
//     ComponentRegistry registry;
//     registry.setComponent("save_as", holder);       // owns holder now
//     registry.setComponent("save_as", nullptr);      // deletes it
#pragma once

#include "gui/safe_component_ptr.h"

#include <map>
#include <memory>
#include <string>

namespace qndl {

class ComponentRegistry {
public:
    ComponentRegistry() = default;
    ~ComponentRegistry();
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // The component (live, or null) becomes the slot's; the slot's previous
    // live component is deleted unless it is the same one.
    void setComponent(const std::string& name, juce::Component* component);
    // The slot's live component, else null.
    juce::Component* findComponent(const std::string& name) const;
    // Deletes every live component and forgets every name.
    void deleteAll();
    // Names with a slot (empty ones included), in order.
    size_t slotCount() const { return slots_.size(); }

private:
    std::map<std::string, std::unique_ptr<SafeComponentPtr>> slots_;
};

}  // namespace qndl
