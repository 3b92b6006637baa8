// SPDX-License-Identifier: GPL-3.0-or-later
// Moves the editor's larger panels between their place in the editor and
// windows of their own (DetachableWindowManager). One entry per panel name
// remembers whether the panel was detached and where its window stood, so
// a panel opened again under its name comes back in the same place and
// state. Panels of one group share a place: attaching or opening one
// deletes the other attached panels of the group (detached ones stay). A
// panel whose property "attachable" is false always opens in a window.
// Pixels; window bounds on the screen, attached bounds in the parent.
// Threads: message
// Failure: wrong calls (a null panel, one without entry, one added twice)
// end the process; a parent that died is skipped.
//     DetachableWindowManager windows;
//     windows.addComponent(presetPanel, editor, -1, "main_slot", nullptr);
//     windows.setAttached(presetPanel, false);  // into a window of its own
#pragma once

#include "gui/safe_component_ptr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qndl {

class DetachedWindow;

class DetachableWindowManager : public juce::ComponentListener {
public:
    static constexpr int kUnset = -10000;  // x of a rectangle not set yet

    struct Entry {
        DetachedWindow* window = nullptr;  // owned
        juce::Rectangle<int> attachedBounds{kUnset, 0, 0, 0};
        int zOrder = -1;
        juce::Rectangle<int> windowBounds{kUnset, 0, 0, 0};
        juce::String name;
        bool detached = false;
        juce::ComponentBoundsConstrainer* constrainer = nullptr;  // owned
        juce::String group;
        juce::Point<float> dragOffset;
        SafeComponentPtr content;
        SafeComponentPtr parent;
    };

    DetachableWindowManager() = default;
    ~DetachableWindowManager() override;
    DetachableWindowManager(const DetachableWindowManager&) = delete;
    DetachableWindowManager& operator=(const DetachableWindowManager&) = delete;

    // Takes the constrainer (may be null).
    void addComponent(juce::Component* content, juce::Component* parent, int zOrder, const juce::String& group,
                      juce::ComponentBoundsConstrainer* constrainer);
    void setAttached(juce::Component* content, bool attach);
    // Every drag event of a panel's detach strip: the first detaches the
    // panel into a window under the mouse, the others move that window.
    void dragDetach(juce::Component* component, const juce::MouseEvent& event);
    void replaceComponent(Entry* entry, juce::Component* newContent, bool keepSize);
    Entry* findEntryByName(const juce::String& name) const;
    Entry* findEntryForComponent(const juce::Component* component) const;
    Entry* findOrCreateEntry(const juce::String& name);
    void closeOtherAttachedInGroup(const juce::String& group, const juce::Component* except);
    void bringWindowToFront(Entry* entry);
    void setKeyListener(juce::KeyListener* listener) { keyListener_ = listener; }
    juce::KeyListener* getKeyListener() const { return keyListener_; }
    void hideAllWindows() { setAllWindowsVisible(false); }
    void showAllWindows() { setAllWindowsVisible(true); }
    void setAllWindowsVisible(bool visible);

    void componentNameChanged(juce::Component& component) override;

private:
    DetachedWindow* openWindow(Entry& entry, bool withAttachButton);
    // Takes the panel out of its live parent, when it is still there.
    static void detachFromParent(Entry& entry, juce::Component* content);

    std::vector<std::unique_ptr<Entry>> entries_;
    juce::KeyListener* keyListener_ = nullptr;
};

}  // namespace qndl
