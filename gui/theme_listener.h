// SPDX-License-Identifier: GPL-3.0-or-later
// What a component that draws theme pictures is (ThemeListener): it joins
// the layout description's listeners when constructed, hears every theme
// change through themeChanged() and leaves when destroyed, which must be
// before the description goes.
// Threads: message
// Failure: a null description or one whose guard word is broken ends the
// process.
#pragma once

#include <juce_core/juce_core.h>

namespace qndl {

class XUIDescription;
class XUIElement;

class ThemeListener {
public:
    explicit ThemeListener(const XUIElement& element);
    explicit ThemeListener(XUIDescription* description);
    virtual ~ThemeListener();
    ThemeListener(const ThemeListener&) = delete;
    ThemeListener& operator=(const ThemeListener&) = delete;

    virtual void themeChanged() = 0;

    juce::String getCurrentThemeName() const;
    XUIDescription* getThemeDescription() const { return description_; }

private:
    XUIDescription* description_;
};

}  // namespace qndl
