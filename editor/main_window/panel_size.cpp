// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/panel_size.h"

#include "editor/ui_link.h"
#include "editor/ui_manager.h"
#include "gui/xui_description.h"

namespace qndl {

// Walks the layout tree one name at a time and returns the last element's size at origin 0, 0;
// each step is checked before the next search, and an empty path gives the root's own size.
juce::Rectangle<int> layoutSize(const UILink* link, std::initializer_list<const char*> path,
                                juce::Rectangle<int> fallback) {
    if (link == nullptr || link->manager() == nullptr || link->manager()->layout() == nullptr) return fallback;
    XUIElement at = link->manager()->layout()->getRootElement();
    for (const char* name : path) {
        at = at.findChild(name, false);
        if (at.isEmpty()) return fallback;
    }
    return {0, 0, at.getWidth(), at.getHeight()};
}

}  // namespace qndl
