// SPDX-License-Identifier: GPL-3.0-or-later
// The layout description of the editor (XUIDescription): the parsed
// "ui/interface.build.xml" with its themes (picture folders and colour
// tables), the current theme and the components that follow it.
// Tag and attribute names are matched without regard to case.
// Threads: message
// Failure: a layout that cannot be read or lacks "defs", "themes" or a
// "theme", a colour that does not parse, an unknown theme name or a
// fallback to a theme that does not stand before ends the process (our
// layout is checked at build time); a missing interface class and a
// missing colour are warned about and survived.
//     UIRes::createInstance(); SnvLookAndFeel::retainInstance();
//     XUIDescription description;            // reads through UIRes's source
//     XUISection panel(description.getRootElement().findSection("main", false, false));
#pragma once

#include "gui/xui_element.h"
#include "gui/xui_theme.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace qndl {

class ThemeListener;

class XUIDescription {
public:
    XUIDescription();
    ~XUIDescription();
    XUIDescription(const XUIDescription&) = delete;
    XUIDescription& operator=(const XUIDescription&) = delete;

    XUIElement getRootElement();
    juce::String getCurrentThemeName() const;
    // Ends the process when there is none.
    const XUITheme& getCurrentTheme() const;

    // Another name makes that theme current and tells the look and feel,
    // then every listener in address order; the current name does nothing.
    void setTheme(const juce::String& name);
    void sendThemeChanged();

    const XUITheme* findTheme(const juce::String& name) const;
    // A literal, else the current theme's colour, else the first theme's,
    // else opaque blue (a warning for the first three misses in the process).
    juce::Colour findColour(const juce::String& nameOrLiteral) const;
    const juce::XmlElement* findInterfaceClass(const juce::String& className) const;

    void addListener(ThemeListener* listener);
    void removeListener(ThemeListener* listener);
    size_t listenerCount() const { return listeners_.size(); }

    static void loadThemeColours(const juce::XmlElement& colourRoot, std::map<juce::String, juce::Colour>& colours);

    size_t themeCount() const { return themes_.size(); }
    const XUITheme& themeAt(size_t index) const { return *themes_[index]; }
    // Misses of findColour so far in this process.
    static int missingColourCount();

    // Ends the process when the description is corrupted.
    void checkGuard() const;

private:
    static constexpr uint32_t kAlive = 0xfa987be6u;
    static constexpr uint32_t kDead = 0x05987be6u;

    std::unique_ptr<juce::XmlElement> document_;
    std::vector<std::unique_ptr<XUITheme>> themes_;
    const XUITheme* current_ = nullptr;
    std::set<ThemeListener*> listeners_;  // ordered by address
    uint32_t guard_ = kAlive;
};

}  // namespace qndl
