// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/detachable_window_manager.h"

#include "bas/notices.h"
#include "gui/detached_window.h"

namespace qndl {
namespace {

// Keeps an entry for each panel name and moves the entry's panel between its parent and a window.
// An entry lasts until the manager is destroyed, so bounds and state outlive the panels and
// windows that come and go. Throughout, entry->window is set or cleared before the panel changes
// parent, because the panel's detach strip looks it up during that change, while entry->detached
// is updated at the end of a move.
inline constexpr const char* kAssertSource = "plugin/detachable_window_manager";

bool isSet(const juce::Rectangle<int>& r) { return r.getX() != DetachableWindowManager::kUnset; }

}  // namespace

// A window uses the constrainer and reads the manager and its entry while it goes, so it is
// deleted before the constrainer and the entries.
DetachableWindowManager::~DetachableWindowManager() {
    for (auto& entry : entries_) {
        if (juce::Component* panel = entry->content.get()) {
            panel->removeComponentListener(this);
            delete panel;
        }
        delete entry->window;
        entry->window = nullptr;
        delete entry->constrainer;
    }
    entries_.clear();
}

DetachedWindow* DetachableWindowManager::openWindow(Entry& entry, bool withAttachButton) {
    // Stored in the entry before showing, because showing adds the panel to the window and so
    // triggers the lookup of entry->window.
    entry.window = new DetachedWindow(&entry, this);
    entry.window->restoreAndShow(withAttachButton);
    return entry.window;
}

// The panel becomes the manager's to delete: a later panel of the same name, an attached group
// mate or the destructor does so.
void DetachableWindowManager::addComponent(juce::Component* content, juce::Component* parent, int zOrder,
                                           const juce::String& group, juce::ComponentBoundsConstrainer* constrainer) {
    if (content == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 147, 0);
    Entry* entry = findOrCreateEntry(content->getName());
    const bool attachable = static_cast<bool>(content->getProperties().getWithDefault("attachable", true));
    bool centreOverParent = false;
    // Only an entry not yet marked detached is centred over the parent. On a later opening the
    // flag is already set and the window goes to its stored bounds.
    if (!attachable && !entry->detached) {
        entry->detached = true;
        centreOverParent = parent != nullptr;
    }
    if (juce::Component* old = entry->content.get()) {
        if (old == content) QNDL_SPEC_ASSERT(kAssertSource, 160, 0);
        old->removeComponentListener(this);
        // A window that is still open survives this: its check message arrives after the entry has
        // received the new panel.
        delete old;
    }
    entry->content = SafeComponentPtr(content);
    content->addComponentListener(this);
    entry->parent = SafeComponentPtr(parent);
    entry->zOrder = zOrder;
    entry->attachedBounds = content->getBounds();
    entry->group = group;
    // The first constrainer stays for the life of the entry, since an open window may be using it.
    // A later one is deleted at once, so callers have to pass a fresh object each time and not use
    // it afterwards.
    if (entry->constrainer == nullptr) {
        entry->constrainer = constrainer;
    } else {
        delete constrainer;
    }

    if (!entry->detached) {
        closeOtherAttachedInGroup(group, content);
        if (juce::Component* p = entry->parent.get()) p->addAndMakeVisible(content, zOrder);
    } else if (entry->window != nullptr) {
        entry->window->setContentNonOwned(content, true);
        content->setVisible(true);
    } else {
        DetachedWindow* window = openWindow(*entry, attachable);
        if (centreOverParent) window->centreAroundComponent(parent, window->getWidth(), window->getHeight());
    }
}

void DetachableWindowManager::setAttached(juce::Component* content, bool attach) {
    if (content == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 207, 0);
    Entry* entry = findEntryForComponent(content);
    if (entry == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 208, 0);
    if (entry->content.get() != content) QNDL_SPEC_ASSERT(kAssertSource, 211, 0);
    // The two flags are opposites, so being unequal means nothing to do: attach true with detached
    // false, or attach false with detached true.
    if (attach != entry->detached) return;  // already where it is wanted

    if (!attach) {
        if (entry->window != nullptr) return;
        // Saved before the window opens, because opening moves the panel into the window and
        // changes its position.
        entry->attachedBounds = content->getBounds();
        DetachedWindow* window = openWindow(*entry, true);
        detachFromParent(*entry, content);
        window->setContentNonOwned(content, false);
        entry->detached = true;
        window->toFront(true);
        return;
    }
    // Group mates go first, as they share the place the panel is about to take.
    closeOtherAttachedInGroup(entry->group, content);
    if (entry->content.get() != content) QNDL_SPEC_ASSERT(kAssertSource, 216, 0);
    content->setVisible(false);
    if (DetachedWindow* window = entry->window) {
        // Remembered so that the next detaching opens the window where it stood.
        entry->windowBounds = window->getBounds();
        // The panel is taken out before the window is deleted, and entry->window is cleared before
        // the panel returns to its parent.
        window->setContentNonOwned(nullptr, false);
        entry->window = nullptr;
        delete window;
    }
    content->setBounds(isSet(entry->attachedBounds) ? entry->attachedBounds
                                                     : juce::Rectangle<int>(content->getWidth(), content->getHeight()));
    if (juce::Component* p = entry->parent.get()) {
        p->addAndMakeVisible(content);
        content->toFront(false);
    }
    entry->detached = false;
}

void DetachableWindowManager::detachFromParent(Entry& entry, juce::Component* content) {
    if (juce::Component* p = entry.parent.get()) {
        // Adding a panel to a window already takes it from its old parent, so the parent is
        // compared first and a panel that has moved on is left alone.
        if (content->getParentComponent() == p) p->removeChildComponent(content);
    }
}

void DetachableWindowManager::dragDetach(juce::Component* component, const juce::MouseEvent& event) {
    if (component == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 248, 0);
    Entry* entry = findEntryForComponent(component);
    if (entry == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 249, 0);
    const juce::Point<float> screen = event.getScreenPosition().toFloat();
    // Puts the grabbed point of the panel back under the mouse, below the title bar. With the
    // mouse at (500, 300) on the screen, an offset of (40, 5) and a title bar of 20, the window
    // goes to (460, 275). The offset is read through the entry at each call, so it must be stored
    // before the first one.
    const auto windowTopLeft = [entry, screen] {
        return juce::Point<int>(static_cast<int>(screen.x - entry->dragOffset.x),
                                static_cast<int>(screen.y - entry->dragOffset.y - DetachedWindow::kTitleBarHeight));
    };
    if (entry->window != nullptr) {
        entry->window->setTopLeftPosition(windowTopLeft());
        return;
    }
    juce::Component* panel = entry->content.get();
    if (panel == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 259, 0);
    auto* window = new DetachedWindow(entry, this);
    entry->window = window;
    entry->dragOffset = event.position;
    entry->attachedBounds = component->getBounds();
    const juce::BorderSize<int> border = window->getBorderThickness();
    const juce::Point<int> topLeft = windowTopLeft();
    // Gives restoreAndShow its bounds: the panel's size with border and title bar added around it.
    entry->windowBounds = {topLeft.x, topLeft.y, panel->getWidth() + border.getLeftAndRight(),
                           panel->getHeight() + border.getTopAndBottom() + DetachedWindow::kTitleBarHeight};
    window->restoreAndShow(true);
    // Repeated because restoreAndShow may have shifted the window to bring its title bar onto the
    // screen.
    window->setTopLeftPosition(windowTopLeft());
    detachFromParent(*entry, panel);
    window->setContentNonOwned(panel, false);
    entry->detached = true;
    window->toFront(true);
}

void DetachableWindowManager::replaceComponent(Entry* entry, juce::Component* newContent, bool keepSize) {
    if (entry == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 275, 0);
    juce::Component* old = entry->content.get();
    juce::Component* parent = entry->parent.get();
    // Renames the entry, so it is no longer found under the old panel's name. newContent must not
    // be null.
    entry->name = newContent->getName();
    entry->content = SafeComponentPtr(newContent);
    newContent->addComponentListener(this);
    if (old != nullptr) old->removeComponentListener(this);
    if (DetachedWindow* window = entry->window) {
        newContent->setTopLeftPosition(0, 0);
        if (keepSize && old != nullptr) newContent->setSize(old->getWidth(), old->getHeight());
        newContent->setVisible(true);
        window->setContentNonOwned(newContent, true);
        // The entry already holds the new panel, so the window's check message finds it alive and
        // the window stays.
        delete old;
        window->toFront(true);
        return;
    }
    // An attached panel keeps its own size and takes over only the stored position; keepSize
    // counts for windows alone.
    newContent->setTopLeftPosition(entry->attachedBounds.getPosition());
    if (parent != nullptr) {
        parent->addAndMakeVisible(newContent);
        newContent->toFront(false);
    }
    delete old;
}

DetachableWindowManager::Entry* DetachableWindowManager::findEntryByName(const juce::String& name) const {
    for (const auto& entry : entries_) {
        if (entry->name == name) return entry.get();
    }
    return nullptr;
}

DetachableWindowManager::Entry* DetachableWindowManager::findEntryForComponent(const juce::Component* c) const {
    // Without this test a null argument would match the first entry that has no window.
    if (c == nullptr) return nullptr;
    for (const auto& entry : entries_) {
        if (entry->content.get() == c || entry->window == c) return entry.get();
    }
    return nullptr;
}

DetachableWindowManager::Entry* DetachableWindowManager::findOrCreateEntry(const juce::String& name) {
    if (Entry* entry = findEntryByName(name)) return entry;
    // Each entry is allocated on its own, so pointers held by windows and callers stay valid when
    // the vector grows.
    entries_.push_back(std::make_unique<Entry>());
    entries_.back()->name = name;
    return entries_.back().get();
}

void DetachableWindowManager::closeOtherAttachedInGroup(const juce::String& group, const juce::Component* except) {
    // An empty name means no group; otherwise all attached panels without a group would count as
    // mates and be deleted.
    if (group.isEmpty()) return;
    for (const auto& entry : entries_) {
        juce::Component* panel = entry->content.get();
        if (entry->group != group || entry->detached || panel == nullptr || panel == except) continue;
        panel->removeComponentListener(this);
        delete panel;
    }
}

void DetachableWindowManager::bringWindowToFront(Entry* entry) {
    if (entry != nullptr && entry->window != nullptr) entry->window->toFront(true);
}

void DetachableWindowManager::setAllWindowsVisible(bool visible) {
    for (const auto& entry : entries_) {
        if (entry->window != nullptr && entry->window->isVisible() != visible) entry->window->setVisible(visible);
    }
}

// Retitles all open windows with a live panel instead of looking for the one that changed.
// entry->name stays, so the panel is still found under the name it was added with.
void DetachableWindowManager::componentNameChanged(juce::Component&) {
    for (const auto& entry : entries_) {
        juce::Component* panel = entry->content.get();
        if (entry->window != nullptr && panel != nullptr) entry->window->setName(panel->getName());
    }
}

}  // namespace qndl
