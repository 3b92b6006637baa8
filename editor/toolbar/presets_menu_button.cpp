// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/presets_menu_button.h"

#include "editor/preset_change_tracker.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "presets/presets_manager.h"

#include <algorithm>

namespace qndl {
namespace {

// Shows the live preset's name on a toolbar button and fades a status picture in and out over it.
// updatePresetName runs when the preset info or the change tracker reports a change, and
// animationTick follows the engine status. Both store their results in fields and ask for a
// repaint, so paint itself takes no lock and reads no live data.
constexpr float kBusyStep = 0.4f;
constexpr float kIdleStep = -0.1f;
constexpr float kFontPoints = 16.0f;

// The font in that style. Some sans-serif families name their slanted
// face "Oblique", which JUCE's italic flag does not find: the name's font
// would stay upright.
juce::Font presetNameFont(int style) {
    juce::Font font(kFontPoints, style);
    // Upright styles skip the search through the installed typeface styles.
    if ((style & juce::Font::italic) == 0) return font;
    const juce::Typeface::Ptr face = font.getTypefacePtr();
    if (face == nullptr) return font;
    const juce::StringArray styles = juce::Font::findAllTypefaceStyles(face->getName());
    // "Oblique" is chosen only when the family lacks the style the font asks for and does have
    // that one.
    if (!styles.contains(font.getTypefaceStyle()) && styles.contains("Oblique")) font.setTypefaceStyle("Oblique");
    return font;
}

}  // namespace

PresetsMenuButton::PresetsMenuButton(UILink* parent, const XUIElement& element)
    : XUIButton(element), UILink(parent) {
    const XUIElement status = element.findSection("hourglass", false, false);
    hourglassPicture_ = status.getStateImage("hourglass_img", juce::String(), juce::String(), true);
    forbiddenPicture_ = status.getStateImage("forbidden_img", juce::String(), juce::String(), true);
    statusArea_ = status.getBounds();
    if (PresetChangeTracker* tracker = manager()->changeTracker())
        tracker->changed.connect(this, &PresetsMenuButton::updatePresetName);
    // Sets the first text directly, since no change has been signalled yet.
    updatePresetName();
    startAnimation();
}

// Cuts the connections first, so the tracker's signal no longer reaches a button being destroyed.
PresetsMenuButton::~PresetsMenuButton() { disconnectAll(); }

void PresetsMenuButton::updatePresetName() {
    PresetChangeTracker* tracker = manager()->changeTracker();
    const bool modified = tracker != nullptr && tracker->reportedGroups().testGroup(group::kAll);
    Aup& aup = manager()->aup();
    AupLock lock(aup, aup_level::kValues);
    // A reference into the live info, so the lock must be held until the text is built and the
    // lookup is done.
    const std::string& name = aup.presetInfo().name;
    juce::String text = juce::String::fromUTF8(name.data(), static_cast<int>(name.size()));
    const bool inLibrary =
        manager()->processor().getPresetsManager().findPreset(aup.presetInfo().bank, name, nullptr) != nullptr;
    // Italic has two causes: the library has no preset of this bank and name, or the parameters
    // were modified.
    int style = inLibrary ? juce::Font::plain : juce::Font::italic;
    if (modified) {
        text += " (modified)";
        style = juce::Font::italic;
    }
    textFont = presetNameFont(style);
    setButtonText(text);
    repaint();
}

void PresetsMenuButton::paramsChanged(const ParamGroupMask& mask) {
    if (mask.testGroup(group::kPresetInfo)) updatePresetName();
}

void PresetsMenuButton::animationTick() {
    Aup& aup = manager()->aup();
    AupLock lock(aup, aup_level::kStatus);
    const EngineStatus& status = aup.engineStatus();
    const bool previous = showForbidden_;
    showForbidden_ = !status.updateDone;
    const float old = statusOpacity_;
    const float step = status.updatePending || status.updating ? kBusyStep : kIdleStep;
    // From 0 the opacity goes 0.4, 0.8, 1.0 in three busy ticks, and fades back in about ten idle
    // ones.
    statusOpacity_ = std::clamp(old + step, 0.0f, 1.0f);
    // At either end of the range the clamp returns the old value, so a settled button is not
    // repainted on each tick.
    if (statusOpacity_ != old || showForbidden_ != previous) repaint();
}

void PresetsMenuButton::paint(juce::Graphics& g) {
    juce::Button::paint(g);
    const XUIImageRef& picture = showForbidden_ ? forbiddenPicture_ : hourglassPicture_;
    if (picture.picture == nullptr) return;
    // The opacity applies to both pictures, so the forbidden one is invisible too while it is 0.
    g.setOpacity(statusOpacity_);
    g.drawImageAt(*picture.picture, statusArea_.getX(), statusArea_.getY(), false);
    g.setOpacity(1.0f);
}

void PresetsMenuButton::themeChanged() {
    XUIButton::themeChanged();
    const XUITheme& theme = getThemeDescription()->getCurrentTheme();
    // Both pictures are updated, because either can be the next one drawn.
    hourglassPicture_.updateForTheme(theme);
    forbiddenPicture_.updateForTheme(theme);
}

}  // namespace qndl
