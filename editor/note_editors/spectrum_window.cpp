// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/spectrum_window.h"

#include "bas/notices.h"
#include "editor/note_editors/spectrum_draw_modes.h"
#include "editor/note_editors/spectrum_selector.h"
#include "editor/preset_change_tracker.h"
#include "editor/preset_library_view.h"
#include "editor/ui_manager.h"
#include "gui/message_presenter.h"
#include "params/records/preset.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {
namespace {

// Connects the fine-tune window's buttons, labels and clipboard commands to the chart inside the
// selector. The window itself holds no spectrum data: tools and mode choices act on the chart, and
// Reset changes the shown note's record and lets the selector commit it. Button texts are derived
// from the toggle state and the chart's draw mode, so refreshButtonTexts has to follow a change of
// either.
constexpr int kControlNotesLeaf = 69;

// The caller owns the button; the window only shows it as a child, so the caller's pointer decides
// how long it lives.
std::unique_ptr<XUIButton> textButton(juce::Component& window, const XUIElement& section, const char* id) {
    auto button = std::make_unique<XUIButton>(section.findButton(id, false));
    button->textFont = juce::Font(12.0f, juce::Font::plain);
    button->setColour(juce::TextButton::buttonColourId, juce::Colours::white.withAlpha(0.4f));
    window.addAndMakeVisible(*button);
    return button;
}

}  // namespace

// The selector comes after the buttons and margins, and the chart's labels and flags after the
// selector, since they are set through it.
SpectrumFineTuneComponent::SpectrumFineTuneComponent(UILink* parent, const XUIElement& section,
                                                     const NoteEditParam& pair)
    : FineTuneComponent(parent, section, pair) {
    fullSpectrumButton_ = textButton(*this, section, "factory");
    fullSpectrumButton_->addListener(this);
    fullSpectrumButton_->setVisible(false);
    drawModeButton_ = textButton(*this, section, "draw_mode");
    drawModeButton_->addListener(this);
    const XUIElement area = section.findSection("chart_and_rail", false, false);
    const juce::Rectangle<int> bounds = area.getBounds();
    // Keeps the distances to the four edges instead of a size: an area from 10 to 590 in a section
    // 600 wide gives 10 on both sides, which resized subtracts from any new width.
    chartMargins_ = juce::BorderSize<int>(bounds.getY(), bounds.getX(), section.getHeight() - bounds.getBottom(),
                                          section.getWidth() - bounds.getRight());
    QNDL_ASSERT(!chartMargins_.isEmpty());
    selector_ = std::make_unique<FTProfileControlSelector>(this, area, pair);
    addAndMakeVisible(*selector_);
    // Puts the selector behind the buttons and labels, so that it doesn't cover them.
    selector_->toBack();
    selector_->chart().partialLabel = &xValueLabel();
    selector_->chart().valueLabel = &yValueLabel();
    fullSpectrumButton_->setToggleState(false, juce::dontSendNotification);
    selector_->chart().fullSpectrum = false;
    if (manager() != nullptr && manager()->changeTracker() != nullptr)
        manager()->changeTracker()->changed.connect(this, &SpectrumFineTuneComponent::onTrackerChanged);
    onTrackerChanged();
    refreshButtonTexts();
}

// The selector goes while the base class is still whole: its destructor reaches the preferences
// through the parent link, and its chart points at this window's labels.
SpectrumFineTuneComponent::~SpectrumFineTuneComponent() {
    drawModeButton_.reset();
    fullSpectrumButton_.reset();
    selector_.reset();
}

void SpectrumFineTuneComponent::onTrackerChanged() {
    // Reset stays in sight; it works only on a preset of the library.
    const bool inLibrary = manager() != nullptr && manager()->changeTracker() != nullptr &&
                           manager()->changeTracker()->inLibrary();
    resetButton()->setEnabled(inLibrary);
    refreshTitle();
}

// The text names the view that the next click brings, so it reads "deviation" while the full
// spectrum is on.
void SpectrumFineTuneComponent::refreshButtonTexts() {
    fullSpectrumButton_->setButtonText(fullSpectrumButton_->getToggleState() ? "deviation" : "full spectrum");
    drawModeButton_->setButtonText(drawModeCaption(selector_->chart().drawMode));
}

void SpectrumFineTuneComponent::resized() {
    FineTuneComponent::resized();
    // A size can be set before the constructor has made the selector.
    if (selector_ == nullptr) return;
    selector_->setSize(getWidth() - chartMargins_.getLeftAndRight(), getHeight() - chartMargins_.getTopAndBottom());
    // Called explicitly because setSize alone doesn't lay out the keys and the chart again.
    selector_->rebuild();
}

void SpectrumFineTuneComponent::buttonClicked(juce::Button* button) {
    FineTuneComponent::buttonClicked(button);
    FTProfileBars& chart = selector_->chart();
    if (button == randomizeButton() || button == smoothButton() || button == rescaleButton()) {
        // A click is a complete gesture with a fixed amount of 0.02. Dragging the same buttons
        // begins the gesture in dragStarted and passes its own amounts in dragged.
        chart.startToolGesture();
        if (button == rescaleButton()) chart.rescale(0.02f, true);
        else chart.applyTool(button == randomizeButton(), 0.02f);
    } else if (button == resetButton()) {
        resetShownNote();
    } else if (button == fullSpectrumButton_.get()) {
        fullSpectrumButton_->setToggleState(!fullSpectrumButton_->getToggleState(), juce::dontSendNotification);
        chart.fullSpectrum = fullSpectrumButton_->getToggleState();
        chart.repaint();
    } else if (button == drawModeButton_.get()) {
        juce::PopupMenu menu;
        for (int mode = 1; mode <= spectrum_mode::kCount; ++mode) menu.addItem(mode, drawModeCaption(mode));
        updateLookAndFeelTheme();
        showMenu(menu, drawModeButton_.get(),
                 [safe = juce::Component::SafePointer<SpectrumFineTuneComponent>(this)](int id) {
                     if (safe == nullptr || id < 1 || id > spectrum_mode::kCount) return;
                     safe->selector_->chart().drawMode = id;
                     safe->refreshButtonTexts();
                 });
    }
    refreshButtonTexts();
}

// Brings the shown note back to the curve that the stored preset's profiles give at its key.
// Without a shown note or a manager nothing happens.
void SpectrumFineTuneComponent::resetShownNote() {
    FTProfileBars& chart = selector_->chart();
    SpectrumNote* note = chart.shownNote();
    if (note == nullptr || manager() == nullptr) return;
    ProfilData profiles;
    {
        Aup& aup = manager()->aup();
        AupLock lock(aup, aup_level::kAll);
        // These stay in use if no stored preset is found or its defaults are pending; the note
        // then gets the curve of the current profiles.
        profiles = aup.userValues().profilFine;
        const Preset* stored = hub() != nullptr && hub()->presets() != nullptr
                                   ? hub()->presets()->findLibraryPreset(aup.presetInfo().bank, aup.presetInfo().name)
                                   : nullptr;
        if (stored != nullptr && !stored->values.defaultsPending) {
            // The preset is copied into a scratch record, so the live values stay unchanged until
            // the commit.
            UserValues library = aup.userValues();
            ParamGroupMask mask;
            mask.setGroup(group::kAllButStatusFigures);
            mask.setGroup(kControlNotesLeaf, false);
            mask.copyUserValues(stored->values, library);
            profiles = library.profilFine;
        }
    }
    std::vector<std::vector<float>> spectra;
    // Interpolating at this one key gives a curve even where the profiles have no control note on
    // it.
    interpolateNoteProfiles(profiles, {note->noteKey}, spectra);
    std::vector<float> deviation = spectra.empty() ? std::vector<float>() : spectra.front();
    // The chart's partial count is kept; missing values become 0 dB.
    deviation.resize(note->deviation.size(), 0.0f);
    note->deviation = deviation;
    // commitProfiles writes control notes only, so without the flag the reset would be lost. A
    // plain note therefore becomes a control note.
    note->isControl = true;
    selector_->commitProfiles();
}

void SpectrumFineTuneComponent::copyToClipboard() { selector_->chart().copyToClipboard(); }

void SpectrumFineTuneComponent::pasteFromClipboard() { selector_->chart().pasteFromClipboard(); }

// Opens the gesture for the steps that dragged applies, whichever button is pulled.
void SpectrumFineTuneComponent::dragStarted(XUIButtonAsSlider*, bool) { selector_->chart().startToolGesture(); }

// The false flag sets a dragged rescale apart from a clicked one, which passes true. A slider
// other than these three changes nothing.
void SpectrumFineTuneComponent::dragged(XUIButtonAsSlider* slider, float amount) {
    FTProfileBars& chart = selector_->chart();
    if (slider == randomizeButton()) chart.applyTool(true, amount);
    else if (slider == smoothButton()) chart.applyTool(false, amount);
    else if (slider == rescaleButton()) chart.rescale(amount, false);
}

}  // namespace qndl
