// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/xui_section.h"

#include "bas/notices.h"
#include "gui/xui_description.h"

namespace qndl {
namespace {
// Loads the pictures of the named states at construction and afterwards only picks among them:
// setState changes the index, the mouse handlers change the hover flag, and painting reads the
// shown state through validState. A theme change swaps the pictures in place and leaves state and
// hover as they are.
inline constexpr const char* kAssertSource = "plugin/xui";
}

XUISection::XUISection(const XUIElement& element) : ThemeListener(element), element_(element) {
    if (element_.getKind() != XUIElement::kSection) QNDL_SPEC_ASSERT(kAssertSource, 1140, 0);
    states_.resize(static_cast<size_t>(element_.getStateCount()));
    juce::StringArray names;
    element_.getStateNames(names);
    // Bounded by both counts: a state named in class and element gets two slots but one name, and
    // the spare slot keeps no pictures.
    for (int i = 0; i < names.size() && i < static_cast<int>(states_.size()); ++i) {
        State& state = states_[static_cast<size_t>(i)];
        const juce::String& name = names[i];
        state.name = name;
        state.layers[kStandard] = element_.getStateImage("background", "standard", name, false);
        // A background without a mode serves as the standard one if mode="standard" gave no
        // picture.
        if (!state.layers[kStandard].hasPicture()) {
            state.layers[kStandard] = element_.getStateImage("background", {}, name, false);
        }
        state.layers[kHighlight] = element_.getStateImage("background", "highlight", name, false);
        state.layers[kDisabled] = element_.getStateImage("background", "disabled", name, false);
        state.layers[kOverlay] = element_.getStateImage("overlay", {}, name, false);
    }
    setBounds(element_.getBounds());
    setName(element_.getId());
    if (states_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 1214, 0);
}

XUISection::~XUISection() = default;

const XUISection::State& XUISection::validState(int line) const {
    if (currentState_ < 0 || currentState_ >= getStateCount()) QNDL_SPEC_ASSERT(kAssertSource, line, 0);
    return states_[static_cast<size_t>(currentState_)];
}

void XUISection::setState(int index) {
    if (index < 0 || index >= getStateCount()) QNDL_SPEC_ASSERT(kAssertSource, 1214, 0);
    if (index == currentState_) return;
    currentState_ = index;
    repaint();
}

void XUISection::themeChanged() {
    const XUITheme& theme = getThemeDescription()->getCurrentTheme();
    for (State& state : states_) {
        for (XUIImageRef& layer : state.layers) layer.updateForTheme(theme);
    }
    // Tooltips can differ by theme, so the text is read again.
    setTooltip(element_.getTooltip());
    repaint();
}

void XUISection::mouseEnter(const juce::MouseEvent&) {
    // Hover is noted even without a highlight picture, so a later setState to a state that has one
    // shows it; only the repaint is saved.
    hovered_ = true;
    if (validState(1175).layers[kHighlight].hasPicture()) repaint();
}

void XUISection::mouseExit(const juce::MouseEvent&) {
    hovered_ = false;
    if (validState(1181).layers[kHighlight].hasPicture()) repaint();
}

void XUISection::paint(juce::Graphics& g) {
    const State& state = validState(1187);
    g.setOpacity(1.0f);
    const juce::Image* picture = nullptr;
    // A disabled section ignores hover. Without a disabled picture it falls back to the standard
    // one, and without that nothing is drawn.
    if (isEnabled()) {
        picture = hovered_ && state.layers[kHighlight].hasPicture() ? state.layers[kHighlight].picture
                                                                    : state.layers[kStandard].picture;
    } else {
        picture = state.layers[kDisabled].picture;
    }
    if (picture == nullptr) picture = state.layers[kStandard].picture;
    if (picture != nullptr) g.drawImageAt(*picture, 0, 0);
}

void XUISection::paintOverChildren(juce::Graphics& g) {
    const State& state = validState(1206);
    g.setOpacity(1.0f);
    if (state.layers[kOverlay].hasPicture()) g.drawImageAt(*state.layers[kOverlay].picture, 0, 0);
}

}  // namespace qndl
