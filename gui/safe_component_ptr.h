// SPDX-License-Identifier: GPL-3.0-or-later
// A non-owning pointer to a component that another part of the program may
// delete (SafeComponentPtr): get() is null once the component is gone,
// also when a new component has since been made at the same address.
// Threads: message
//     SafeComponentPtr watch(dialog);
//     if (juce::Component* c = watch.get()) c->setVisible(false);
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class SafeComponentPtr {
public:
    SafeComponentPtr() = default;
    // The component must be live (or null) when the pointer is made.
    explicit SafeComponentPtr(juce::Component* component) : component_(component) {}

    juce::Component* get() const { return component_.get(); }
    bool isDeleted() const { return component_ == nullptr; }

private:
    juce::WeakReference<juce::Component> component_;
};

}  // namespace qndl
