// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_dialog.h"

#include "editor/options/options_about_page.h"
#include "editor/options/options_addons_page.h"
#include "editor/options/options_interface_page.h"
#include "editor/options/options_midi_page.h"
#include "editor/options/options_perf_page.h"
#include "editor/ui_manager.h"
#include "gui/xui_description.h"

namespace qndl {

namespace {

// Runs the options dialog on top of JUCE's preferences panel, which owns the current page and
// calls createComponentForPage for a new one. The constructor adds the tabs with the factory
// muted, then opens the stored page; the destructor stores the last name and removes the page.
// Both phases share buildingNoPage_, which must be clear before a page can be built.
constexpr const char* kLastTabPreference = "last_options_tab";
constexpr const char* kDefaultPage = "About";

// The page field is both the name given to JUCE's tab and the key createComponentForPage compares,
// so the two must match exactly.
struct Tab {
    const char* page;
    const char* icon;
    bool standaloneOnly;
};

constexpr Tab kTabs[] = {
    {"Devices", "options_tab_devices", true}, {"MIDI", "options_tab_midi", false},
    {"Perf", "options_tab_cpu", false},       {"Add-ons", "options_tab_addons", false},
    {"General", "options_tab_interface", false}, {"About", "options_tab_about", false},
};

// Gives an empty element when the link has no manager or layout; callers test isEmpty before
// looking up sections.
XUIElement layoutRoot(const UILink& link) {
    if (link.manager() == nullptr || link.manager()->layout() == nullptr) return {};
    return link.manager()->layout()->getRootElement();
}

}  // namespace

SnvOptionsPanel::SnvOptionsPanel(UILink* parent) : UILink(parent) {
    setOpaque(true);
    addTabs();
    juce::String stored = kDefaultPage;
    if (services() != nullptr && services()->preferences != nullptr)
        stored = services()->preferences->getValue(kLastTabPreference, kDefaultPage);
    // A stored name that matches no page leaves the panel without one, because the factory returns
    // null.
    if (stored.isNotEmpty()) setCurrentPage(stored);
    setInterceptsMouseClicks(false, true);
    getProperties().set("IsBalloonContainer", true);
    if (manager() != nullptr && manager()->layout() != nullptr)
        backgroundColour_ = manager()->layout()->findColour("clear_window_background");
}

SnvOptionsPanel::~SnvOptionsPanel() {
    if (services() != nullptr && services()->preferences != nullptr)
        services()->preferences->setValue(kLastTabPreference, lastPageName_);
    // The page must go here: the UILink base is destroyed before the PreferencesPanel base that
    // owns the page, and the page links to it.
    buildingNoPage_ = true;
    setCurrentPage({});
}

void SnvOptionsPanel::addTabs() {
    const XUIElement root = layoutRoot(*this);
    const XUIElement pictures = root.isEmpty() ? XUIElement() : root.findSection("unsorted_stuff", false, false);
    // JUCE selects the first tab's page while none is current: the factory
    // builds nothing until the tabs stand, and no tab stays chosen.
    buildingNoPage_ = true;
    for (const Tab& tab : kTabs) {
        if (tab.standaloneOnly && !isStandalone()) continue;
        juce::DrawableImage normal;
        if (!pictures.isEmpty()) {
            const XUIImageRef picture = pictures.getNamedImage(tab.icon, true);
            if (picture.picture != nullptr) normal.setImage(*picture.picture);
        }
        // Hover and pressed pictures are copies, so their overlays leave the normal picture
        // unchanged.
        juce::DrawableImage over(normal);
        over.setOverlayColour(juce::Colours::white.withAlpha(0.5f));
        juce::DrawableImage down(normal);
        down.setOverlayColour(juce::Colours::white.withAlpha(0.25f));
        addSettingsPage(tab.page, &normal, &over, &down);
    }
    // Adding tabs left a tab name as current. JUCE ignores a request for the current name, so
    // without this reset opening that page would build nothing.
    setCurrentPage({});
    for (juce::Component* child : getChildren())
        if (auto* button = dynamic_cast<juce::DrawableButton*>(child))
            button->setToggleState(false, juce::dontSendNotification);
    buildingNoPage_ = false;
}

juce::Component* SnvOptionsPanel::currentPage() const {
    // Relies on the panel having no children but tab buttons and the page.
    for (juce::Component* child : getChildren())
        if (dynamic_cast<juce::DrawableButton*>(child) == nullptr) return child;
    return nullptr;
}

void SnvOptionsPanel::paint(juce::Graphics& g) {
    g.fillAll(backgroundColour_);
    juce::PreferencesPanel::paint(g);
}

bool SnvOptionsPanel::keyPressed(const juce::KeyPress& key) {
    // The comparison includes modifiers, so Shift+Escape is not taken.
    if (key == juce::KeyPress(juce::KeyPress::escapeKey)) {
        showOptionsDialog(window_mode::kHide, {});
        return true;
    }
    return false;
}

juce::Component* SnvOptionsPanel::createComponentForPage(const juce::String& pageName) {
    // JUCE's panel asks for a page exactly when its current name changes.
    currentPageName_ = pageName;
    if (buildingNoPage_) return nullptr;
    // Recorded before the name is matched, so a tab without a page is remembered as well.
    lastPageName_ = pageName;
    // JUCE's panel takes ownership of the page returned.
    if (pageName == "MIDI") return new MidiPanel(this);
    if (pageName == "Perf") return new PerfPanel(this);
    if (pageName == "About") return new AboutPanel(this);
    if (pageName == "General") return new InterfaceOptionsPanel(this);
    if (pageName == "Add-ons") return new AddonsPanel(this);
    return nullptr;
}

SnvOptionsPanel* createOptionsPanel(UILink* parent) {
    auto* panel = new SnvOptionsPanel(parent);
    const XUIElement root = layoutRoot(*panel);
    if (!root.isEmpty())
        panel->setBounds(root.findChild("options", false).getBounds());
    else
        panel->setSize(600, 310);
    return panel;
}

void showOptionsPanelPage(juce::Component* panel, const juce::String& page) {
    auto* options = dynamic_cast<SnvOptionsPanel*>(panel);
    if (options == nullptr || page.isEmpty() || page == options->currentPageName()) return;
    options->setCurrentPage(page);
}

}  // namespace qndl
