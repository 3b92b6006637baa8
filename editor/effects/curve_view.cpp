// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/curve_view.h"

#include "bas/notices.h"
#include "editor/effects/curve_clipboard_text.h"
#include "editor/effects/effect_widgets.h"
#include "editor/ui_manager.h"
#include "editor/window_messages.h"
#include "gui/clipboard_access.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "gui/xui_description.h"
#include "midi/mapping_action_data.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {
namespace {

// Ties a stored curve parameter to an on-screen editor that works directly on the view's copy. A
// derived view calls setParamRef first, which creates the editor and loads the curve. Edits change
// the copy in place and come back through curveChanged, which stores them without notifying this
// view. Pastes go the other way: they are stored first, and the announcement lets the view reload
// them. Both paths meet in storeAndAnnounce, and reloadCurve is where a stored curve replaces the
// copy.
constexpr int kEqualizerParam = 100;
constexpr int kPointKey = 92;
constexpr int kPointValue = 93;
constexpr int kGrabMargin = 8;
constexpr int kAllLevels = 15;

// Addresses one field of one point in two steps: first the child kElementBase + id, then the field
// below it. The sum must fit 16 bits, since the cast would silently cut it.
ParamRef pointRef(const ParamRef& curve, int id, int field) {
    return curve.withChild(static_cast<std::uint16_t>(ParamRef::kElementBase + id))
        .withChild(static_cast<std::uint16_t>(field));
}

// Both cases of the letter are accepted, because the key code may arrive as either 'c' or 'C'.
// JUCE's command modifier is Ctrl on Windows and Linux and Cmd on macOS.
bool isLetterWithCommand(const juce::KeyPress& key, char letter) {
    if (!key.getModifiers().isCommandDown()) return false;
    const int code = key.getKeyCode();
    return code == letter || code == juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(letter));
}

juce::String shortcutText(char letter) {
    return juce::KeyPress(letter, juce::ModifierKeys::commandModifier, 0).getTextDescription();
}

}  // namespace

EquVelCommonComponent::EquVelCommonComponent(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent), graphArea(section.findSection("graph_area", false, false).getBounds()) {
    setWantsKeyboardFocus(true);
}

EquVelCommonComponent::~EquVelCommonComponent() { editor.reset(); }

// The old editor is dropped before anything else changes, because it holds a pointer to curve and
// to the old descriptors' ranges. The new one needs both descriptors, so the references must be
// set first.
void EquVelCommonComponent::setParamRef(const ParamRef& ref) {
    editor.reset();
    paramRef = ref;
    // Point 0 stands in for every point here: these two references supply the axis descriptors and
    // the number format for the clipboard, whichever points exist.
    keyRef = pointRef(ref, 0, kPointKey);
    valueRef = pointRef(ref, 0, kPointValue);
    isEqualizer = ParamRef::compare(ref, ParamRef(kEqualizerParam)) == 0;
    keyDescriptor = keyRef.getDescriptor();
    valueDescriptor = valueRef.getDescriptor();
    QNDL_ASSERT(keyDescriptor != nullptr && valueDescriptor != nullptr);
    editor = std::make_unique<CurveEditor>(&curve, keyDescriptor->first, valueDescriptor->first);
    // The editor is larger than the graph by the margin on each side, and the grid is given in the
    // editor's own coordinates. A graph area at (10, 20) sized 200 x 100 gives an editor at (2,
    // 12) sized 216 x 116; its grid at (8, 8) then lands exactly on the graph area.
    editor->setBounds(graphArea.expanded(kGrabMargin));
    editor->setGridArea({kGrabMargin, kGrabMargin, graphArea.getWidth(), graphArea.getHeight()});
    editor->handler = this;
    reloadCurve();
    addAndMakeVisible(*editor);
}

// When the read fails, the view keeps the curve it had.
void EquVelCommonComponent::reloadCurve() {
    InterpolatedData read;
    {
        // The lock covers just the read into a local; comparing and updating the editor happen
        // after it is released.
        const AupLock lock(*hub()->aup(), kAllLevels);
        if (!ParamRef::getCurve(paramRef, hub()->aup(), &read)) return;
    }
    // Stored curves carry no log flag, so it is put back before the comparison; the fresh curve
    // and the view's copy then agree on it.
    if (isEqualizer) read.logKeys = true;
    // Leaving early on an equal curve also spares the editor's current interaction, which
    // resetInteraction would end.
    if (read == curve) return;
    curve = std::move(read);
    if (editor != nullptr) editor->resetInteraction();
}

// Works on a copy, so the caller's curve keeps its log flag. The store comes before both notices,
// so whoever reacts to them finds the new value in place.
bool EquVelCommonComponent::storeAndAnnounce(const InterpolatedData& stored, int group, bool excludeSelf) {
    InterpolatedData plain = stored;
    plain.logKeys = false;
    if (!ParamRef::setCurve(paramRef, hub()->aup(), plain)) return false;
    tellHostOfMenuValue(*this, paramRef);
    notifyParamGroupChanged(excludeSelf, group);
    return true;
}

void EquVelCommonComponent::curveChanged() {
    QNDL_ASSERT(curve.keysAreSorted());
    // This view is left out of the announcement because the editor has already changed its copy; a
    // reload would be redundant.
    storeAndAnnounce(curve, group::kAllButStatusFigures, true);
}

juce::String EquVelCommonComponent::pointText(int index, float key, float value) {
    const std::string keyText = pointRef(paramRef, index, kPointKey).valueToText(key, true);
    const std::string valueText = pointRef(paramRef, index, kPointValue).valueToText(value, true);
    return juce::String(keyText + ", " + valueText);
}

void EquVelCommonComponent::pointAction(int pointId) {
    postMidiLearnMessage(MidiMappingActionData::makeSetParameter(pointRef(paramRef, pointId, kPointValue), 0.0f, 1.0f));
}

void EquVelCommonComponent::showPopup(const juce::MouseEvent& e) {
    if (!e.mods.isPopupMenu() || editor == nullptr) return;
    openMenu(editor->getHoveredPointId());
}

void EquVelCommonComponent::openMenu(int hoveredPointId) {
    updateLookAndFeelTheme();
    juce::PopupMenu menu;
    // An id the curve lacks, such as -1 for no hovered point, leaves out the two point items.
    if (curve.hasId(hoveredPointId)) {
        menu.addItem(kDeletePointItem, "Delete this control point");
        menu.addItem(kEditPointItem, "Edit this control point");
    }
    menu.addItem(kResetItem, "Reset curve");
    menu.addItem(kCopyItem, "Copy (" + shortcutText('c') + ")");
    menu.addItem(kPasteItem, "Paste (" + shortcutText('v') + ")");
    addMenuItems(menu);
    // The answer can come after the view has been destroyed. The safe pointer is then null, the
    // cast yields null and the answer is dropped.
    const SafeComponentPtr self(this);
    qndl::showMenu(menu, nullptr, [self, hoveredPointId](int result) {
        if (auto* view = dynamic_cast<EquVelCommonComponent*>(self.get())) view->menuAnswered(result, hoveredPointId);
    });
}

void EquVelCommonComponent::menuAnswered(int result, int hoveredPointId) {
    switch (result) {
    case kDeletePointItem:
        // The id is checked again, since the curve may have changed while the menu was open.
        if (curve.hasId(hoveredPointId) && editor != nullptr) {
            editor->deletePoint(hoveredPointId);
            curveChanged();
        }
        break;
    case kEditPointItem:
        if (curve.hasId(hoveredPointId))
            editPoint(pointRef(paramRef, hoveredPointId, kPointKey), pointRef(paramRef, hoveredPointId, kPointValue));
        break;
    case kResetItem:
        resetCurve();
        curveChanged();
        break;
    case kCopyItem: copyCurveToClipboard(); break;
    case kPasteItem: pasteCurveFromClipboard(); break;
    // Any other result, 0 included, goes to the derived view, which must therefore ignore ids it
    // did not add.
    default: menuItemChosen(result); break;
    }
}

void EquVelCommonComponent::requestPointEdit(const juce::String& title, const juce::String& keyLabel,
                                             const ParamRef& pointKey, const juce::String& valueLabel,
                                             const ParamRef& pointValue) {
    ParamEditPopupRequest request;
    request.title = title;
    request.entries.push_back({keyLabel, pointKey, {}, false, true});
    request.entries.push_back({valueLabel, pointValue, {}, false, true});
    request.anchor = SafeComponentPtr(this);
    showParamEditPopup(request);
}

void EquVelCommonComponent::copyCurveToClipboard() {
    const std::string name = paramRef.getFamilyDisplayName("");
    clipboard().setText(juce::String(curveClipboardText(name, keyRef, valueRef, curve)));
}

// The current curve serves as the reference for a lossless match. Text that cannot be read ends
// here, before anything is stored.
void EquVelCommonComponent::pasteCurveFromClipboard() {
    InterpolatedData pasted;
    if (!readCurveClipboardText(clipboard().getText().toStdString(), keyRef, valueRef, curve, &pasted)) return;
    // The shown curve pasted back changes nothing.
    if (pasted.keys == curve.keys && pasted.values == curve.values && pasted.ids == curve.ids) return;
    // The pasted curve is not assigned to the view directly: this view is included in the
    // announcement, and the reload restores the log flag on an equaliser curve.
    storeAndAnnounce(pasted, group::kAllButStatusFigures);
}

void EquVelCommonComponent::applyColours(const char* line, const char* fill, const char* tic) {
    // Without an editor or a loaded layout there is nothing to colour, so the call does nothing.
    // That is why a derived constructor must bind its parameter before applying colours.
    if (editor == nullptr || manager() == nullptr || manager()->layout() == nullptr) return;
    const XUIDescription& layout = *manager()->layout();
    const juce::Colour lineColour = layout.findColour(line);
    const juce::Colour fillColour = layout.findColour(fill);
    const juce::Colour ticColour = layout.findColour(tic);
    // The tic colour is used twice, and the last two arguments are the line and fill colours made
    // fully opaque, whatever alpha the theme gives them.
    editor->setColours(lineColour, fillColour, ticColour, ticColour, lineColour.withAlpha(1.0f),
                       fillColour.withAlpha(1.0f));
}

void EquVelCommonComponent::themeChanged() {
    XUISection::themeChanged();
    // The editor was handed colour values, so they must be looked up again before the repaint.
    applyThemeColours();
    repaint();
}

bool EquVelCommonComponent::keyPressed(const juce::KeyPress& key) {
    if (isLetterWithCommand(key, 'c')) {
        copyCurveToClipboard();
        return true;
    }
    if (isLetterWithCommand(key, 'v')) {
        pasteCurveFromClipboard();
        return true;
    }
    // False leaves the key unconsumed, so JUCE can offer it to the parent components.
    return false;
}

}  // namespace qndl
