// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/theme_listener.h"

#include "bas/notices.h"
#include "gui/xui_description.h"
#include "gui/xui_element.h"

namespace qndl {
namespace {
// Ties membership in a layout description's listener set to an object's lifetime: the constructor
// joins and the destructor leaves. An element merely supplies its description.
inline constexpr const char* kAssertSource = "plugin/xui";
}

ThemeListener::ThemeListener(const XUIElement& element) : ThemeListener(element.getDescription()) {}

ThemeListener::ThemeListener(XUIDescription* description) : description_(description) {
    if (description_ == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 36, 0);
    description_->checkGuard();
    description_->addListener(this);
}

ThemeListener::~ThemeListener() {
    if (description_ == nullptr) return;
    description_->checkGuard();
    // The description must still be live here, and it ends the process if this listener is not in
    // its set.
    description_->removeListener(this);
    description_ = nullptr;
}

juce::String ThemeListener::getCurrentThemeName() const { return description_->getCurrentThemeName(); }

}  // namespace qndl
