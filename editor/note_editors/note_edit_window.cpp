// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/note_edit_window.h"

#include "editor/note_editors/note_edit_drawing.h"
#include "editor/note_editors/note_param_window.h"
#include "editor/note_editors/spectrum_window.h"
#include "editor/note_editors/value_tools.h"
#include "editor/preset_change_tracker.h"
#include "editor/preset_library_view.h"
#include "editor/ui_manager.h"
#include "editor/window_messages.h"
#include "gui/balloon_component.h"
#include "gui/component_registry.h"
#include "gui/detach_button.h"
#include "gui/detached_window.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/message_presenter.h"
#include "gui/pico_html_component.h"
#include "gui/xui_description.h"
#include "params/records/interpolated_data.h"
#include "params/records/preset.h"
#include "params/records/user_values.h"
#include "params/table/param_descriptor.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_records.h"
#include "params/sync/all_user_params_record.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Builds the frame shared by the note windows and routes its clicks, keys and wheel turns.
// `create` picks the subclass and the layout section from the pair's curve reference; the
// constructor then makes the controls out of that section and listens to them. Navigation and
// closing end in showNoteEditWindow with a step of -1, 0 or +1, so param_ stays fixed while a
// window lives. The title and the list menu share displayName and isModified, which compares the
// current values with the stored preset. Resizing and theme changes rebuild one cached background,
// which paint then draws.
const juce::Colour kButtonColour = juce::Colours::white.withAlpha(0.4f);

// The name can depend on the theme, so themeChanged asks for it again; a link without a manager
// uses the theme "default".
juce::String displayName(const UILink& link, const NoteEditParam& pair) {
    const std::string theme = link.manager() != nullptr ? link.manager()->currentThemeName().toStdString() : "default";
    return juce::String::fromUTF8(NoteEditParam::getDisplayName(pair, theme).c_str());
}

// Serves both button classes, which share these members. The returned pointer owns the button,
// while the window holds it just as a visible child. A null tooltip leaves the tooltip unset here,
// and `edges` tells which sides join a neighbour.
template <typename Button>
std::unique_ptr<Button> makeButton(juce::Component& window, const XUIElement& section, const char* id,
                                   const char* tooltip, int edges) {
    auto button = std::make_unique<Button>(section.findButton(id, false));
    button->textFont = juce::Font(12.0f, juce::Font::plain);
    button->setColour(juce::TextButton::buttonColourId, kButtonColour);
    button->setConnectedEdges(edges);
    if (tooltip != nullptr) button->setTooltip(tooltip);
    window.addAndMakeVisible(*button);
    return button;
}

// The per-note values of the pair on the 0..1 scale, over the keys' notes.
std::vector<float> effectiveRow(const NoteEditParam& pair, const UserValues& values, const std::vector<float>& notes) {
    // Zeros are also the answer when a value can't be read, the curve is empty or the descriptor
    // is missing. Two rows that both fail this way compare as equal, so the pair isn't marked as
    // modified.
    std::vector<float> row(notes.size(), 0.0f);
    // The records take a pointer to changeable values, hence a copy of the const argument.
    UserValues copy = values;
    const ParamRecords records{&copy, nullptr};
    // The neutral start value, 1 for a product and 0 for a sum, lets a pair without a main
    // parameter pass its curve through unchanged.
    double main = pair.isFactor ? 1.0 : 0.0;
    InterpolatedData curve;
    if ((!pair.mainRef.isEmpty() && !ParamRef::getValueAsDouble(pair.mainRef, records, &main)) ||
        !ParamRef::getCurve(pair.curveRef, records, &curve) || curve.values.empty())
        return row;
    const ParamDescriptor* descriptor = barValueKey(pair).getDescriptor();
    if (descriptor == nullptr || descriptor->first == nullptr) return row;
    for (size_t i = 0; i < notes.size(); ++i) {
        const double point = curve.evaluate(notes[i]);
        // With a main value of 0.5, a factor point of 1.2 gives 0.6, and so does an offset point
        // of 0.1.
        const double value = pair.isFactor ? main * point : main + point;
        // The unit scale lets isModified use one threshold for parameters of very different
        // ranges.
        row[i] = static_cast<float>(descriptor->first->valueToUnitChecked(value, true));
    }
    return row;
}

}  // namespace

FineTuneComponent::FineTuneComponent(UILink* parent, const XUIElement& section, const NoteEditParam& pair)
    : XUISection(section), UILink(parent), param_(pair) {
    // Stored at construction, so stepping through the pairs also updates the preference. A link
    // without services or preferences skips it.
    if (services() != nullptr && services()->preferences != nullptr)
        services()->preferences->setValue("note_edit", juce::String(NoteEditParam::getKeyName(pair)));
    using E = juce::Button::ConnectedEdgeFlags;
    prevButton_ = makeButton<XUIButton>(*this, section, "prev_param", "Switch to previous parameter.", E::ConnectedOnRight);
    prevButton_->arrowDirection = 1;
    listButton_ = makeButton<XUIButton>(*this, section, "list_param",
                                        "List the available parameters -- those marked with an (*) have been modified.",
                                        E::ConnectedOnLeft | E::ConnectedOnRight);
    listButton_->setButtonText("list");
    nextButton_ = makeButton<XUIButton>(*this, section, "next_param", "Switch to next parameter.", E::ConnectedOnLeft);
    nextButton_->arrowDirection = 2;
    randomizeButton_ = makeButton<XUIButtonAsSlider>(
        *this, section, "randomize", "Randomize values. Click and drag to increase the randomization.",
        E::ConnectedOnRight);
    randomizeButton_->setButtonText("random");
    smoothButton_ = makeButton<XUIButtonAsSlider>(
        *this, section, "smooth",
        "Smooth values. Click and move the mouse in order to increase the smoothing amount.",
        E::ConnectedOnLeft | E::ConnectedOnRight);
    smoothButton_->setButtonText("smooth");
    rescaleButton_ = makeButton<XUIButtonAsSlider>(*this, section, "rescale",
                                                   "Scale the curve (drag the mouse after clicking).",
                                                   E::ConnectedOnLeft | E::ConnectedOnRight);
    rescaleButton_->setButtonText("rescale");
    resetButton_ = makeButton<XUIButton>(*this, section, "reset", "Reset to the preset's original curve.", E::ConnectedOnLeft);
    resetButton_->setButtonText("reset");
    for (XUIButton* button : {prevButton_.get(), listButton_.get(), nextButton_.get(), resetButton_.get()})
        button->addListener(this);
    // The drag buttons report through their own listener interface, whose drag callbacks the
    // subclass handles.
    for (XUIButtonAsSlider* button : {randomizeButton_.get(), smoothButton_.get(), rescaleButton_.get()})
        button->setListener(this);
    randomizeButton_->dragMode = XUIButtonAsSlider::kRadial;
    smoothButton_->dragMode = XUIButtonAsSlider::kRadial;
    rescaleButton_->dragMode = XUIButtonAsSlider::kVertical;
    for (XUIButton* button : {prevButton_.get(), listButton_.get(), nextButton_.get()}) button->addMouseListener(this, false);
    refreshTitle();

    // The layout's sections give the read-outs just their bounds. They let mouse clicks through,
    // so they don't block what lies beneath them.
    const auto placeLabel = [&](juce::Label& label, const char* name, bool bold) {
        label.setBounds(section.findSection(name, false, false).getBounds());
        label.setFont(juce::Font(12.0f, bold ? juce::Font::bold : juce::Font::plain));
        label.setJustificationType(juce::Justification::centredRight);
        label.setColour(juce::Label::textColourId, juce::Colours::white);
        label.setInterceptsMouseClicks(false, false);
        addAndMakeVisible(label);
    };
    placeLabel(xValueLabel_, "bar_x_value", false);
    placeLabel(yValueLabel_, "bar_y_value", true);

    closeButton_ = makeButton<XUIButton>(*this, section, "btn_fine_tune_close", nullptr, 0);
    helpButton_ = makeButton<XUIButton>(*this, section, "btn_fine_tune_help", nullptr, 0);
    helpButton_->setButtonText(helpButton_->getXUIElement().getStringAttribute("text"));
    closeButton_->addListener(this);
    helpButton_->addListener(this);
    // Distance from the window's right edge to the button's left edge, kept for resized. In a 600
    // pixel window a button at x 580 gives 20, so at 800 pixels it moves to 780.
    closeRightOffset_ = getWidth() - closeButton_->getX();
    helpRightOffset_ = getWidth() - helpButton_->getX();

    // Without a window manager there is nothing to detach to, so detachButton_ stays null and
    // resized has to test for it.
    if (manager() != nullptr && manager()->windowManager() != nullptr) {
        detachButton_ = std::make_unique<DetachButton>(this, manager()->windowManager());
        detachButton_->setStripHeight(20);
        detachButton_->setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        addAndMakeVisible(*detachButton_);
    }
    // keyPressed gets ctrl+C and ctrl+V only if this component or a child of it can hold the
    // keyboard focus.
    setWantsKeyboardFocus(true);
    getProperties().set("IsBalloonContainer", true);
    // Virtual calls in a constructor don't reach a subclass, and the qualified name makes that
    // plain. This builds the first background and sets the window's name.
    FineTuneComponent::themeChanged();
}

// The controls go first, while the object they point back to as parent and listener is still a
// FineTuneComponent. disconnectAll then ends the signal connections before the base classes are
// destroyed. The subclass part is already gone by now, so nothing here may rely on the graph.
FineTuneComponent::~FineTuneComponent() {
    prevButton_.reset();
    listButton_.reset();
    nextButton_.reset();
    randomizeButton_.reset();
    smoothButton_.reset();
    resetButton_.reset();
    rescaleButton_.reset();
    closeButton_.reset();
    helpButton_.reset();
    detachButton_.reset();
    disconnectAll();
}

juce::Component* FineTuneComponent::create(const NoteEditParam& pair, UILink* parent) {
    if (parent == nullptr || parent->manager() == nullptr || parent->manager()->layout() == nullptr) return nullptr;
    const XUIElement fineTune =
        parent->manager()->layout()->getRootElement().findSection("main", false, false).findSection("fine_tune", false, true);
    if (fineTune.isEmpty()) return nullptr;
    // Curve reference 24 selects the spectrum window here, the profile comparison in isModified
    // and the special text in showHelp, so the three tests have to agree.
    const bool spectrum = pair.curveRef == ParamRef(24);
    const XUIElement section = fineTune.findSection(spectrum ? "spectrum_profile" : "note_param", false, true);
    if (section.isEmpty()) return nullptr;
    if (spectrum) return new SpectrumFineTuneComponent(parent, section, pair);
    return new NoteParamFineTuneComponent(parent, section, pair);
}

// Takes a consistent copy of the current values and key pitches under the lock, then reduces both
// sides to one number per key and looks at the largest gap. The title calls it for one pair, the
// list menu for each pair in turn.
bool FineTuneComponent::isModified(UILink& link, const NoteEditParam& pair) {
    if (link.manager() == nullptr || link.hub() == nullptr || link.hub()->presets() == nullptr) return false;
    Aup& aup = link.manager()->aup();
    UserValues current;
    std::vector<float> notes;
    const Preset* stored = nullptr;
    {
        AupLock lock(aup, aup_level::kAll);
        stored = link.hub()->presets()->findLibraryPreset(aup.presetInfo().bank, aup.presetInfo().name);
        // A preset whose defaults are still pending has no final values to compare with, so it
        // counts as unmodified; resetToLibraryCurve applies the same test.
        if (stored == nullptr || stored->values.defaultsPending) return false;
        current = aup.userValues();
        notes = aup.engineStatus().pitchPerKey;
    }
    if (pair.curveRef == ParamRef(24)) return !equalNoteProfiles(current.profilFine, stored->values.profilFine);
    // Both rows use the current key pitches, so entry i stands for the same key on either side.
    const std::vector<float> a = effectiveRow(pair, current, notes);
    const std::vector<float> b = effectiveRow(pair, stored->values, notes);
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
    // Tolerates rounding: 0.50000 against 0.50005 is unmodified, 0.5000 against 0.5002 gets the
    // mark. Without keys the largest gap stays 0 and the result is false.
    return largest > 1e-4f;
}

// The list button doubles as the window's title.
void FineTuneComponent::refreshTitle() {
    if (listButton_ == nullptr) return;
    listButton_->setButtonText(displayName(*this, param_) + (isModified(*this, param_) ? " (*)" : ""));
}

// Reset needs a library preset to go back to, so without a manager or a tracker the button is
// hidden. A tracker change can also mean edited values, hence the new title.
void FineTuneComponent::onPresetTrackerChanged() {
    const bool inLibrary = manager() != nullptr && manager()->changeTracker() != nullptr &&
                           manager()->changeTracker()->inLibrary();
    resetButton_->setVisible(inLibrary);
    refreshTitle();
}

void FineTuneComponent::themeChanged() {
    XUISection::themeChanged();
    rebuildBackground();
    refreshTitle();
    setName(displayName(*this, param_));
}

// Covers navigation, closing and help only. The tools, reset and the draw mode are left to the
// subclass, which calls this method from its own override.
void FineTuneComponent::buttonClicked(juce::Button* button) {
    if (button == prevButton_.get()) {
        showNoteEditWindow(param_, window_mode::kShow, this, -1);
    } else if (button == nextButton_.get()) {
        showNoteEditWindow(param_, window_mode::kShow, this, +1);
    } else if (button == listButton_.get()) {
        showListMenu();
    } else if (button == closeButton_.get()) {
        showNoteEditWindow(param_, window_mode::kHide, this, 0);
    } else if (button == helpButton_.get()) {
        showHelp();
    }
}

// Item ids start at 1 because a JUCE menu reports 0 when it is dismissed; id 3 therefore opens
// pairs[2].
void FineTuneComponent::showListMenu() {
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    juce::PopupMenu menu;
    for (size_t i = 0; i < pairs.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, displayName(*this, pairs[i]) + (isModified(*this, pairs[i]) ? " (*)" : ""));
    updateLookAndFeelTheme();
    // The callback may run after this window is gone, so it holds a SafePointer and its own copy
    // of the pairs.
    showMenu(menu, listButton_.get(), [safe = juce::Component::SafePointer<FineTuneComponent>(this), pairs](int id) {
        if (safe == nullptr || id < 1 || id > static_cast<int>(pairs.size())) return;
        safe->showNoteEditWindow(pairs[static_cast<size_t>(id - 1)], window_mode::kShow, safe.getComponent(), 0);
    });
}

void FineTuneComponent::showHelp() {
    const juce::String name = displayName(*this, param_);
    juce::String text;
    if (param_.curveRef == ParamRef(24)) {
        text = "The note per note adjustment of the " + name +
               " is a special case. It lets you adjust the complete spectrum of a set a specific notes: the "
               "<i>control notes</i>, which are chosen by double clicking on the <i>control rail</i> at the bottom "
               "of the graph. The spectrum profile of the non-control notes is interpolated from the nearest "
               "control notes.<br/><b>Each bar of the graph represents one overtone of the currently selected "
               "note.</b><br/>You will find examples of use in the documentation, please read them in order to "
               "understand how to adjust the spectrum profile efficiently.";
    } else {
        text = "The note per note adjustment of " + name +
               " lets you adjust its value for each note:<br/><p indent='20px'>- by drawing on the graph with the "
               "mouse, or with the scroll wheel -- pressing the shift key while drawing allows finer "
               "adjustment.</p><p indent='20px'>- by dragging the handle of a <i>control note</i>. Control notes can "
               "be inserted or removed by double-clicking on the <i>control rail</i> at the bottom of the graph, or "
               "with the context menu (right click).</p><br/>The note edit window can be detached from the main "
               "interface by dragging its upper part.";
    }
    text += "<br/>When clicking on randomize/smooth/rescale, do not hesitate to move the mouse cursor in order to "
            "increase their effect.";
    auto* html = new PicoHtmlComponent;
    html->setMargins(10, 10, 10, 10);
    // The width of 450 has to be set before the text is fitted, since it decides the line breaks;
    // the height of 10 is just a start.
    html->setSize(450, 10);
    html->setText(text);
    html->resizeToFitText();
    auto* balloon = new BalloonComponent;
    balloon->setContentComponent(html, 3);
    auto* holder = new FakeModalWindowHolder(BalloonComponent::findBalloonContainer(helpButton_.get()), balloon, true,
                                             true, true);
    balloon->pointAtComponent(helpButton_.get());
    getComponentRegistry().setComponent("fine_tune_help", holder);
}

bool FineTuneComponent::keyPressed(const juce::KeyPress& key) {
    // isCommandDown means ctrl on Windows and Linux and cmd on macOS. Both letter cases are
    // accepted, and returning true stops the key from travelling on to parent components.
    if (key.getModifiers().isCommandDown() && (key.getKeyCode() == 'C' || key.getKeyCode() == 'c')) {
        copyToClipboard();
        return true;
    }
    if (key.getModifiers().isCommandDown() && (key.getKeyCode() == 'V' || key.getKeyCode() == 'v')) {
        pasteFromClipboard();
        return true;
    }
    return false;
}

void FineTuneComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    juce::Component::mouseWheelMove(e, wheel);
    // Only the direction counts, so one wheel event moves by one pair however large its delta is.
    showNoteEditWindow(param_, window_mode::kShow, this, wheel.deltaY > 0.0f ? +1 : -1);
}

// The null tests let this run before the buttons exist. Close and help keep their distance to the
// right edge and their height, while the detach button spans the whole window.
void FineTuneComponent::resized() {
    rebuildBackground();
    if (closeButton_ != nullptr) closeButton_->setTopLeftPosition(getWidth() - closeRightOffset_, closeButton_->getY());
    if (helpButton_ != nullptr) helpButton_->setTopLeftPosition(getWidth() - helpRightOffset_, helpButton_->getY());
    if (detachButton_ != nullptr) detachButton_->setBounds(getLocalBounds());
}

void FineTuneComponent::paint(juce::Graphics& g) {
    if (background_.isValid()) g.drawImageAt(background_, 0, 0);
    else XUISection::paint(g);
}

// Stretching happens here and not in paint, so a repaint just copies an image. A section without
// states or without a standard picture gives an empty image, and paint then falls back to the
// section's own drawing.
void FineTuneComponent::rebuildBackground() {
    const juce::Image* picture = getStateCount() > 0 ? getStateRecord(getState()).layers[kStandard].picture : nullptr;
    background_ = picture != nullptr ? stretchBackground(*picture, getWidth(), getHeight()) : juce::Image();
    repaint();
}

// A null argument is allowed, as both casts then give null. The second case finds an editor that
// sits inside a window of its own.
juce::Component* noteEditWindowOf(juce::Component* topLevel) {
    if (auto* direct = dynamic_cast<FineTuneComponent*>(topLevel)) return direct;
    if (auto* window = dynamic_cast<juce::ResizableWindow*>(topLevel))
        return dynamic_cast<FineTuneComponent*>(window->getContentComponent());
    return nullptr;
}

// A focused window without a note editor doesn't end the search; the active top-level window is
// tried next.
juce::Component* findActiveNoteEditWindow() {
    if (juce::Component* focused = juce::Component::getCurrentlyFocusedComponent())
        if (juce::Component* window = noteEditWindowOf(focused->getTopLevelComponent())) return window;
    return noteEditWindowOf(juce::TopLevelWindow::getActiveTopLevelWindow());
}

}  // namespace qndl
