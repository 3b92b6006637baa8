// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/xui_description.h"

#include "bas/notices.h"
#include "gui/colour_parse.h"
#include "gui/guard_word.h"
#include "gui/gui_utils.h"
#include "gui/look_and_feel.h"
#include "gui/theme_listener.h"
#include "gui/ui_res.h"
#include "gui/xml_names.h"
#include "presets/outside_xml.h"

#include <atomic>

namespace qndl {
namespace {

// Loads the layout document and its themes, and answers look-ups of elements, interface classes
// and colours for the current theme. The constructor reads everything through UIRes, which must
// already exist and have its resource source set. setTheme switches current_ and sendThemeChanged
// then tells the look-and-feel and the listeners. Listeners must all have left before the
// description is destroyed.
inline constexpr const char* kAssertSource = "plugin/xui";
inline constexpr const char* kLayoutResource = "ui/interface.build.xml";
inline constexpr int kMissingColourWarnings = 3;
std::atomic<int> missingColours{0};

}  // namespace

XUIDescription::XUIDescription() {
    const ResourceSource& source = UIRes::getInstance()->resourceSource();
    std::string text;
    if (std::unique_ptr<UStream> stream = source.open(kLayoutResource)) text = stream->readAll();
    if (text.empty()) fatalError("could not load xml resources description. Please reinstall");

    std::string reason;
    document_ = parseOutsideXml(text, XmlLimits{}, &reason);
    if (document_ == nullptr) fatalError("parse error for gui def: %s", reason.c_str());

    const juce::XmlElement* defs = xml::childWithTag(*document_, "defs");
    if (defs == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 68, 0);
    const juce::XmlElement* themes = xml::childWithTag(*defs, "themes");
    if (themes == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 69, 0);
    for (const auto* element : themes->getChildIterator()) {
        if (!xml::tagIs(*element, "theme")) continue;
        auto theme = std::make_unique<XUITheme>();
        theme->name = xml::attribute(*element, "path");
        const juce::String fallback = xml::attribute(*element, "fallback");
        if (fallback.isNotEmpty()) {
            // Only themes read so far are in themes_, so a fallback must stand above the themes
            // that name it. This also rules out cycles, and so the recursion in
            // UIRes::findOrLoadImage ends.
            theme->fallback = findTheme(fallback);
            if (theme->fallback == nullptr) fatalError("fallback theme not found: %s", fallback.toRawUTF8());
        }
        // The colour file is optional: without it the theme's map stays empty and findColour turns
        // to the first theme.
        if (auto colours = UIRes::getInstance()->loadXml("colors.xml", theme->name)) {
            loadThemeColours(*colours, theme->colours);
        }
        // Themes are held by pointer, so current_ and the fallback pointers stay valid while the
        // vector grows.
        themes_.push_back(std::move(theme));
    }
    if (themes_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 87, 0);
    current_ = findTheme(themes_.front()->name);
    // No listener can have joined yet, so this reaches only the look-and-feel.
    sendThemeChanged();
}

XUIDescription::~XUIDescription() {
    document_.reset();
    if (!listeners_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 100, 0);
    checkGuard();
    // Comes after checkGuard, which needs to see the live value.
    guard_ = kDead;
}

void XUIDescription::checkGuard() const { checkGuardWord(kAlive, guard_); }

XUIElement XUIDescription::getRootElement() { return XUIElement(document_.get(), {}, this); }

const XUITheme& XUIDescription::getCurrentTheme() const {
    if (current_ == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 155, 0);
    return *current_;
}

juce::String XUIDescription::getCurrentThemeName() const { return getCurrentTheme().name; }

void XUIDescription::setTheme(const juce::String& name) {
    // Choosing the current theme again sends no notice, so it cannot serve to force a refresh.
    if (current_ != nullptr && current_->name == name) return;
    const XUITheme* theme = findTheme(name);
    if (theme == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 149, 0);
    // Set before the notice goes out, because listeners such as XUIButton read the current theme
    // while handling it.
    current_ = theme;
    sendThemeChanged();
}

void XUIDescription::sendThemeChanged() {
    // Goes first, so that components repainting in themeChanged find the look-and-feel already
    // switched.
    SnvLookAndFeel::getInstance()->applyTheme(this);
    // A listener may leave (or destroy another) while hearing the change.
    const std::set<ThemeListener*> snapshot = listeners_;
    for (ThemeListener* listener : snapshot) {
        // A listener that has left during the loop is still in the snapshot, so its pointer is
        // looked up before it is called. One that joins during the loop is not told in this round.
        if (listeners_.count(listener) != 0) listener->themeChanged();
    }
}

const XUITheme* XUIDescription::findTheme(const juce::String& name) const {
    for (const auto& theme : themes_) {
        if (theme->name == name) return theme.get();
    }
    return nullptr;
}

juce::Colour XUIDescription::findColour(const juce::String& text) const {
    juce::Colour colour;
    if (parseColour(text, colour)) return colour;
    const auto& current = getCurrentTheme().colours;
    if (const auto found = current.find(text); found != current.end()) return found->second;
    const auto& first = themes_.front()->colours;
    if (const auto found = first.find(text); found != first.end()) return found->second;
    if (missingColours.fetch_add(1) < kMissingColourWarnings) showWarningMessage("missing colour " + text);
    return juce::Colour(kMissingColourArgb);
}

int XUIDescription::missingColourCount() { return missingColours.load(); }

// A missing "defs" or "interface" section ends the process, while an unknown class only warns and
// gives null, which the caller must handle. The element stays owned by document_.
const juce::XmlElement* XUIDescription::findInterfaceClass(const juce::String& className) const {
    const juce::XmlElement* defs = xml::childWithTag(*document_, "defs");
    if (defs == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 160, 0);
    const juce::XmlElement* interface = xml::childWithTag(*defs, "interface");
    if (interface == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 161, 0);
    for (const auto* element : interface->getChildIterator()) {
        if (xml::attribute(*element, "id").equalsIgnoreCase(className)) return element;
    }
    showWarningMessage("missing interface class " + className);
    return nullptr;
}

// The set holds a listener once however often it is added, so a single removeListener takes it
// out, and a second one ends the process.
void XUIDescription::addListener(ThemeListener* listener) { listeners_.insert(listener); }

void XUIDescription::removeListener(ThemeListener* listener) {
    if (listeners_.erase(listener) == 0) QNDL_SPEC_ASSERT(kAssertSource, 180, 0);
}

void XUIDescription::loadThemeColours(const juce::XmlElement& colourRoot,
                                      std::map<juce::String, juce::Colour>& colours) {
    for (const auto* element : colourRoot.getChildIterator()) {
        if (!xml::tagIs(*element, "color")) continue;
        juce::Colour colour;
        // One colour value that does not parse ends the process, here while the themes are being
        // loaded, instead of leaving a gap for findColour to meet later.
        if (!parseColour(xml::attribute(*element, "rgb"), colour)) QNDL_SPEC_ASSERT(kAssertSource, 133, 0);
        colours[xml::attribute(*element, "name")] = colour;  // a later entry wins
    }
}

}  // namespace qndl
