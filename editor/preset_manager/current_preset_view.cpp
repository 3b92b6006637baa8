// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/current_preset_view.h"

#include "editor/toolbar/preset_dialog_openers.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "formats/store/data_file_contents.h"
#include "gui/drawing.h"
#include "gui/look_and_feel.h"
#include "gui/ui_res.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "presets/instrument_identity.h"
#include "presets/presets_manager.h"

#include <cmath>

namespace qndl {
namespace {

// Shows the live preset and its instrument, partly painted and partly through child components.
// updateInfo reads the Aup and the library under a lock and stores what painting needs: the
// instrument's record, a picture pointer and a finished text layout. The preset's text goes to the
// HTML child instead. paint then works from these stored results without touching the Aup, so a
// change shows only after updateInfo has run, which paramsChanged sees to.
constexpr float kInstrumentFontHeight = 11.9f;
constexpr float kPresetFontHeight = 13.0f;
constexpr float kEditFontHeight = 11.0f;
constexpr int kJustified = 64;
constexpr float kCornerRadius = 6.5f;
constexpr float kMaskDiameter = 8.0f;

juce::String fromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

// The result is placed inside markup by updateInfo, so a "<" in a preset's name must be escaped or
// it would start a tag.
juce::String shown(const std::string& text) { return PicoHtmlComponent::escapeText(fromUtf8(text)).trim(); }

// The four corner shapes that round a picture's corners on the white frame.
void maskCorners(juce::Graphics& g, juce::Rectangle<float> r) {
    const float d = kMaskDiameter;
    // The shapes reach half the diameter along the edges, here 4 units from the corner.
    const float h = d / 2.0f;
    g.setColour(juce::Colours::white);
    // The order counts, because the index picks the direction below: corner 0 (top left) goes
    // right and down, corner 2 (bottom right) goes left and up.
    const juce::Point<float> corners[] = {r.getTopLeft(), r.getTopRight(), r.getBottomRight(), r.getBottomLeft()};
    for (int i = 0; i < 4; ++i) {
        const juce::Point<float> c = corners[i];
        const float sx = (i == 0 || i == 3) ? 1.0f : -1.0f;  // towards the inside
        const float sy = (i == 0 || i == 1) ? 1.0f : -1.0f;
        juce::Path shape;
        shape.startNewSubPath(c);
        shape.lineTo(c.x + sx * h, c.y);
        // The curve's control point is the corner itself, so only the sliver outside the rounding
        // is filled. At a top left corner of (0, 0) the curve runs from (4, 0) through (1, 1) to
        // (0, 4).
        shape.quadraticTo(c.x, c.y, c.x, c.y + sy * h);
        shape.closeSubPath();
        g.fillPath(shape);
    }
}

}  // namespace

CurrentPresetInfoView::CurrentPresetInfoView(UILink* parent, const XUIElement& element)
    : XUISection(element), UILink(parent) {
    // The view is drawn from a cached image, so new content appears only after a repaint, which
    // updateInfo requests.
    setBufferedToImage(true);
    // Only the bounds of these three sections are used. The picture and the instrument's text are
    // drawn by paint, and the preset's text by the HTML child.
    pictureArea_ = element.findSection("instrument_picture", false, false).getBounds();
    instrumentArea_ = element.findSection("instrument_description", false, false).getBounds();
    presetArea_ = element.findSection("preset_description", false, false).getBounds();

    html_ = std::make_unique<PicoHtmlComponent>();
    html_->setBounds(presetArea_);
    html_->setFont(juce::Font(kPresetFontHeight, juce::Font::plain));
    html_->setTextColour(juce::Colours::white);
    html_->setJustification(kJustified);
    html_->setMargins(4.0f, 4.0f, 2.0f, 2.0f);
    addAndMakeVisible(*html_);

    edit_ = std::make_unique<XUIButton>(element.findButton("edit_preset_metadata_bt", false));
    edit_->addListener(this);
    edit_->setButtonText("edit");
    edit_->textFont = juce::Font(kEditFontHeight, juce::Font::plain);
    addAndMakeVisible(*edit_);
    // Comes after the HTML child is made, since updateInfo writes into it.
    updateInfo();
}

CurrentPresetInfoView::~CurrentPresetInfoView() {
    edit_.reset();
    html_.reset();
}

void CurrentPresetInfoView::updateInfo() {
    Aup& aup = manager()->aup();
    // Held to the end of the function, because the preset information is read through a reference
    // into the Aup further down.
    const AupLock lock(aup, aup_level::kValues);
    const PresetsManager& library = manager()->processor().getPresetsManager();
    // Cleared first, so the old picture does not survive when the new instrument has none or no
    // theme is available.
    picture_ = nullptr;
    if (const StoredInstrumentData* data = library.findInstrumentData(aup.userValues().instrument)) {
        // A copy, so the record stays valid when the library's lists change later.
        info_ = data->data.info;
        if (!info_.picture.empty() && getThemeDescription() != nullptr)
            picture_ = UIRes::getInstance()->getImage(fromUtf8(info_.picture), getThemeDescription()->getCurrentTheme(),
                                                      juce::String(), false);
    } else {
        // The whole record is reset before the names are set, so no version or description of the
        // previous instrument remains.
        info_ = InstrumentInfo();
        info_.shortName = "???";
        info_.displayName = "???";
    }
    instrumentText_ = fromUtf8(getDisplayLabel(info_)) + ", version: " + fromUtf8(info_.version) + "\n" +
                      fromUtf8(info_.description);
    juce::AttributedString text;
    text.append(instrumentText_, juce::Font(kInstrumentFontHeight, juce::Font::plain), juce::Colours::black);
    text.setJustification(juce::Justification::topLeft);
    // Lines are wrapped here to the area's width. paint relies on the resulting height to centre
    // the text.
    instrumentLayout_.createLayout(text, static_cast<float>(instrumentArea_.getWidth()));

    const PresetInfo& preset = aup.presetInfo();
    html_->setText("<font color='#999'>Current preset:</font>&nbsp;<b>" + shown(preset.name) + "</b><br/>" +
                   "<font color='#999'>Author:</font>&nbsp;" + shown(preset.author) + "<br/>" +
                   "<font color='#999'>Comment:</font>&nbsp;" + shown(preset.comment));
    repaint();
}

void CurrentPresetInfoView::paramsChanged(const ParamGroupMask& mask) {
    // Other groups do not affect what is shown, so changes to them cost no new layout.
    if (mask.testGroup(group::kInstrumentIdentity) || mask.testGroup(group::kPresetInfo)) updateInfo();
}

void CurrentPresetInfoView::buttonClicked(juce::Button* button) {
    if (button == edit_.get()) openPresetMetadataDialog(*this, this);
}

juce::Rectangle<int> fitPictureInArea(juce::Rectangle<int> area, int width, int height) {
    // Also keeps the divisions below from dividing by zero.
    if (width <= 0 || height <= 0) return {};
    const float pw = static_cast<float>(width);
    const float ph = static_cast<float>(height);
    // The tighter direction decides. A 200 by 200 picture in a 100 by 50 area at (0, 0) gets
    // min(0.25, 0.5) = 0.25 and lands at (25, 0) with size 50 by 50. A small picture is enlarged,
    // as the scale may exceed 1.
    const float scale =
        std::min(static_cast<float>(area.getHeight()) / ph, static_cast<float>(area.getWidth()) / pw);
    const int x = area.getX() + juce::roundToInt(0.5f * (static_cast<float>(area.getWidth()) - pw * scale));
    const int y = area.getY() + juce::roundToInt(0.5f * (static_cast<float>(area.getHeight()) - ph * scale));
    return {x, y, juce::roundToInt(pw * scale), juce::roundToInt(ph * scale)};
}

juce::Rectangle<int> CurrentPresetInfoView::pictureBounds() const {
    if (picture_ == nullptr) return {};
    return fitPictureInArea(pictureArea_, picture_->getWidth(), picture_->getHeight());
}

void CurrentPresetInfoView::paint(juce::Graphics& g) {
    // The section's well goes first: our layout gives it a full background,
    // which would cover the boxes drawn on it.
    XUISection::paint(g);
    if (SnvLookAndFeel::hasInstance()) {
        const XUIDescription* description = getThemeDescription();
        const juce::Colour fill =
            description != nullptr ? description->findColour("presets_filter_bg") : juce::Colours::darkgrey;
        // The box is larger than the text's area: withLeft keeps the right edge, so it grows by 20
        // to the left, and the height adds 20 below.
        SnvLookAndFeel::getInstance()->drawRoundedBox(g, presetArea_.withLeft(presetArea_.getX() - 20).withHeight(
                                                             presetArea_.getHeight() + 20),
                                                      fill, juce::Colours::white);
    }
    // The margin of 3 leaves a white border around the picture and the text.
    const juce::Rectangle<float> p = pictureArea_.expanded(3, 3).toFloat();
    const juce::Rectangle<float> d = instrumentArea_.expanded(3, 3).toFloat();
    juce::Path frame;
    // One outline joins both boxes: it follows the picture's top and right side, steps out to the
    // right at the top of the text's box, and returns along the bottom to the picture's left edge.
    frame.startNewSubPath(p.getX(), p.getY());
    frame.lineTo(p.getRight(), p.getY());
    frame.lineTo(p.getRight(), d.getY());
    frame.lineTo(d.getRight(), d.getY());
    frame.lineTo(d.getRight(), d.getBottom());
    frame.lineTo(p.getX(), d.getBottom());
    frame.closeSubPath();
    const juce::Path rounded = createOffsetPath(frame, 0.5f).createPathWithRoundedCorners(kCornerRadius);
    g.setColour(juce::Colours::white);
    g.fillPath(rounded);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(rounded, juce::PathStrokeType(0.4f));

    // Centres the text vertically: a layout 40 high in an area 60 high starts 10 below the area's
    // top.
    const float textTop = static_cast<float>(instrumentArea_.getY()) +
                          0.5f * (static_cast<float>(instrumentArea_.getHeight()) - instrumentLayout_.getHeight());
    instrumentLayout_.draw(g, instrumentArea_.toFloat().withY(textTop).withHeight(instrumentLayout_.getHeight()));

    const juce::Rectangle<int> shownArea = pictureBounds();
    // The bounds are empty when there is no picture, so this return also protects the dereference
    // below.
    if (shownArea.isEmpty()) return;
    // Images are drawn with the context's current opacity, which earlier drawing may have lowered.
    g.setOpacity(1.0f);
    g.drawImage(*picture_, shownArea.toFloat());
    // Has to follow the image, which would otherwise cover the corner shapes.
    maskCorners(g, shownArea.toFloat());
}

}  // namespace qndl
