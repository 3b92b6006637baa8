// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/note_param_window.h"

#include "bas/notices.h"
#include "editor/note_editors/note_bar_graph.h"
#include "editor/note_editors/note_graph_viewport.h"
#include "editor/preset_change_tracker.h"
#include "editor/preset_library_view.h"
#include "editor/ui_manager.h"
#include "gui/custom_slider.h"
#include "gui/message_presenter.h"
#include "params/records/interpolated_data.h"
#include "params/records/preset.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_descriptor.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_records.h"

namespace qndl {
namespace {

// Places the scrolling bar graph in the shared frame and connects the buttons to it. centreGraph
// fits the viewport to the graph's width, then layoutAreas splits the height into bars and rail
// and emits areaChanged, on which placeGlobalSlider follows. Tool clicks and drags call
// startToolGesture first and then change the graph. Reset takes another path: it writes the main
// value and the curve to the parameters and announces the change.
constexpr const char* kAssertSource = "plugin/note_param_fine_tune";

// Group that resetToLibraryCurve takes out of its mask, so these values stay as they are now.
constexpr int kControlNotesLeaf = 69;

}  // namespace

NoteParamFineTuneComponent::NoteParamFineTuneComponent(UILink* parent, const XUIElement& section,
                                                       const NoteEditParam& pair)
    : FineTuneComponent(parent, section, pair) {
    const juce::Rectangle<int> area = section.findSection("graph_area", false, false).getBounds();
    // Margins in the order top, left, bottom, right, kept for resized. A 600 x 300 section with a
    // 560 x 250 area at (10, 20) gives 20, 10, 30, 30; at 800 x 400 the area becomes 760 x 350.
    graphMargins_ = juce::BorderSize<int>(area.getY(), area.getX(), section.getHeight() - area.getBottom(),
                                          section.getWidth() - area.getRight());
    viewport_ = std::make_unique<FTViewport>(pair);
    viewport_->setBounds(area);
    viewport_->setScrollBarsShown(false, true);
    viewport_->setGraph(new FTBarGraph(this, pair, area.getWidth()));
    graphBounds_ = viewport_->getBounds();
    addAndMakeVisible(*viewport_);
    // areaChanged isn't connected yet, so this call moves no slider; the centreGraph call after
    // the connections does.
    layoutAreas();
    if (!pair.mainRef.isEmpty()) {
        globalSlider_ = std::make_unique<CustomSlider>();
        globalSlider_->orientation = 1;
        knobImage_ = juce::Image(juce::Image::ARGB, 4, 8, true);
        // Column k fills rows 3 - k to 4 + k: two pixels in column 0, all eight in column 3, a
        // triangle pointing left.
        for (int k = 0; k < 4; ++k)
            for (int row = 3 - k; row <= 4 + k; ++row) knobImage_.setPixelAt(k, row, juce::Colours::yellow);
        globalSlider_->knobImage = &knobImage_;
        globalSlider_->knobOffset = {0, 4};
        globalSlider_->hitRadius = 5.0;
        globalSlider_->popupEnabled = false;
        globalSlider_->setTooltip("Change the position of the global slider without modifying the note by note values");
        addAndMakeVisible(*globalSlider_);
    }
    FTBarGraph& bars = *graph();
    bars.areaChanged.connect(this, &NoteParamFineTuneComponent::placeGlobalSlider);
    bars.layoutChanged.connect(this, &NoteParamFineTuneComponent::centreGraph);
    centreGraph();
    if (globalSlider_ != nullptr && bars.globalSlider == nullptr) {
        bars.globalSlider = globalSlider_.get();
        // The value is set before the graph becomes a listener, so the graph doesn't receive its
        // own value back as a change.
        globalSlider_->setValue(bars.unitOf(bars.globalValue), false);
        globalSlider_->addListener(&bars);
    }
    bars.noteLabel = &xValueLabel();
    bars.valueLabel = &yValueLabel();
    if (manager() != nullptr && manager()->changeTracker() != nullptr)
        manager()->changeTracker()->changed.connect(static_cast<FineTuneComponent*>(this),
                                                   &NoteParamFineTuneComponent::onPresetTrackerChanged);
    // The signal reports later changes only, so the reset button's first state is set by hand.
    onPresetTrackerChanged();
    drawModeButton_ = std::make_unique<XUIButton>(section.findButton("draw_mode", false));
    drawModeButton_->textFont = juce::Font(12.0f, juce::Font::plain);
    drawModeButton_->setColour(juce::TextButton::buttonColourId, juce::Colours::white.withAlpha(0.4f));
    drawModeButton_->addListener(this);
    addAndMakeVisible(*drawModeButton_);
    refreshDrawModeText();
    // The detach strip stays on top of everything.
    viewport_->toBack();
}

// The slider and the graph point at each other, so both links are cut before viewport_ destroys
// the graph it owns. The slider then goes while knobImage_, which it points at, still exists.
NoteParamFineTuneComponent::~NoteParamFineTuneComponent() {
    if (globalSlider_ != nullptr && graph() != nullptr) {
        globalSlider_->removeListener(graph());
        graph()->globalSlider = nullptr;
    }
    viewport_.reset();
    globalSlider_.reset();
    drawModeButton_.reset();
}

FTBarGraph* NoteParamFineTuneComponent::graph() const { return viewport_ != nullptr ? viewport_->graph() : nullptr; }

void NoteParamFineTuneComponent::refreshDrawModeText() {
    const int mode = graph()->drawMode;
    QNDL_SPEC_ASSERT(kAssertSource, 83, mode == FTBarGraph::kSimpleDraw || mode == FTBarGraph::kOctave);
    drawModeButton_->setButtonText(mode == FTBarGraph::kSimpleDraw ? "simple draw" : "Octave");
}

// Sizes the graph so that it needs no vertical scrolling. With a viewport 300 high, a rail of 12
// and a scroll bar of 10, a wide graph gets bars of 258 and a total of 288, within the 290 left; a
// narrow one gets 270 and exactly 300.
void NoteParamFineTuneComponent::layoutAreas() {
    FTBarGraph& bars = *graph();
    const int railHeight = bars.layout.railHeight;
    int height = 0;
    if (bars.getWidth() > viewport_->getWidth()) {
        height = viewport_->getHeight() - viewport_->getScrollBarThickness() - railHeight - 20;
    } else {
        viewport_->setViewPosition(0, 0);
        height = viewport_->getHeight() - railHeight - 18;
    }
    // A very low window would make the height negative, so it is held at 1 or more.
    bars.barArea = {bars.barArea.getX(), 10, bars.barArea.getWidth(), std::max(1, height)};
    bars.railArea = {bars.barArea.getX(), bars.barArea.getBottom() + 3, bars.barArea.getWidth(), railHeight};
    bars.setSize(bars.getWidth(), bars.barArea.getBottom() + railHeight + 8);
    bars.areaChanged.emit();
    bars.repaint();
}

void NoteParamFineTuneComponent::placeGlobalSlider() {
    if (globalSlider_ == nullptr || graph() == nullptr) return;
    const FTBarGraph& bars = *graph();
    globalSlider_->railArea = {0, 5, 1, bars.barArea.getHeight()};
    globalSlider_->backgroundImage = nullptr;
    // The slider stands at the viewport's right edge and reaches 5 pixels past the bars at both
    // ends, so its rail, starting at 5, lines up with them. The viewport must be in place first.
    globalSlider_->setBounds(viewport_->getRight(), viewport_->getY() + bars.barArea.getY() - 5, 6,
                             bars.barArea.getHeight() + 10);
    globalSlider_->repaint();
}

void NoteParamFineTuneComponent::centreGraph() {
    FTBarGraph& bars = *graph();
    if (bars.getWidth() < graphBounds_.getWidth()) {
        // A graph of 400 in a room of 600 uses a shift of 50 as it is; a shift of 0 or 250 doesn't
        // fit, so the graph is centred at 100.
        int offset = bars.layout.middleCShift();
        if (offset <= 0 || offset + bars.getWidth() > graphBounds_.getWidth())
            offset = (graphBounds_.getWidth() - bars.getWidth()) / 2;
        viewport_->setBounds(graphBounds_.getX() + offset, graphBounds_.getY(), bars.getWidth(), graphBounds_.getHeight());
        viewport_->setViewPosition(0, 0);
    } else {
        viewport_->setBounds(graphBounds_);
    }
    // Has to follow setBounds, because it reads the viewport's new size and makes the slider
    // follow.
    layoutAreas();
    viewport_->toBack();
}

void NoteParamFineTuneComponent::resized() {
    FineTuneComponent::resized();
    if (viewport_ == nullptr) return;
    // The viewport may have been narrowed by centreGraph, so it first gets the full room back;
    // otherwise the graph would be rebuilt for the old, smaller width.
    graphBounds_.setSize(getWidth() - graphMargins_.getLeftAndRight(), getHeight() - graphMargins_.getTopAndBottom());
    viewport_->setSize(graphBounds_.getWidth(), graphBounds_.getHeight());
    graph()->targetWidth = viewport_->getWidth();
    graph()->rebuild();
    centreGraph();
}

void NoteParamFineTuneComponent::buttonClicked(juce::Button* button) {
    FTBarGraph& bars = *graph();
    bars.startToolGesture();
    FineTuneComponent::buttonClicked(button);
    // A click applies a fixed amount of 0.02, while a drag passes its own amount through dragged.
    if (button == randomizeButton()) {
        bars.applyToolFromSnapshot(true, 0.02f);
    } else if (button == smoothButton()) {
        bars.applyToolFromSnapshot(false, 0.02f);
    } else if (button == rescaleButton()) {
        bars.rescaleBars(0.02f);
    } else if (button == resetButton()) {
        resetToLibraryCurve();
    } else if (button == drawModeButton_.get()) {
        juce::PopupMenu menu;
        // The ids go straight into drawMode, so they have to equal the graph's mode constants.
        menu.addItem(1, "simple draw");
        menu.addItem(2, "Octave");
        updateLookAndFeelTheme();
        showMenu(menu, drawModeButton_.get(),
                 [safe = juce::Component::SafePointer<NoteParamFineTuneComponent>(this)](int id) {
                     if (safe == nullptr || id == 0) return;
                     QNDL_SPEC_ASSERT(kAssertSource, 828, id == 1 || id == 2);
                     safe->graph()->drawMode = id;
                     safe->refreshDrawModeText();
                 });
    }
    if (drawModeButton_ != nullptr) refreshDrawModeText();
}

void NoteParamFineTuneComponent::copyToClipboard() { graph()->copyToClipboard(); }

void NoteParamFineTuneComponent::pasteFromClipboard() { graph()->pasteFromClipboard(); }

void NoteParamFineTuneComponent::dragStarted(XUIButtonAsSlider*, bool) { graph()->startToolGesture(); }

void NoteParamFineTuneComponent::dragged(XUIButtonAsSlider* slider, float amount) {
    if (slider == rescaleButton()) graph()->rescaleBars(amount);
    else if (slider == randomizeButton()) graph()->applyToolFromSnapshot(true, amount);
    else if (slider == smoothButton()) graph()->applyToolFromSnapshot(false, amount);
}

// Starts from the current values and lays the library's over them. If no usable preset is found,
// the current main value and curve are simply written back.
void NoteParamFineTuneComponent::resetToLibraryCurve() {
    if (manager() == nullptr || hub() == nullptr) return;
    Aup& aup = manager()->aup();
    UserValues library;
    {
        AupLock lock(aup, aup_level::kAll);
        library = aup.userValues();
        const Preset* stored =
            hub()->presets() != nullptr ? hub()->presets()->findLibraryPreset(aup.presetInfo().bank, aup.presetInfo().name)
                                        : nullptr;
        if (stored != nullptr && !stored->values.defaultsPending) {
            ParamGroupMask mask;
            mask.setGroup(group::kAllButStatusFigures);
            mask.setGroup(kControlNotesLeaf, false);
            mask.copyUserValues(stored->values, library);
        }
    }
    const ParamRecords records{&library, nullptr};
    float main = param_.isFactor ? 1.0f : 0.0f;
    // Both values are read before either is written, so a failed read leaves the parameters
    // untouched.
    if (!param_.mainRef.isEmpty() && !ParamRef::getFloat(param_.mainRef, records, &main)) return;
    InterpolatedData curve;
    if (!ParamRef::getCurve(param_.curveRef, records, &curve)) return;
    if (!param_.mainRef.isEmpty()) {
        if (!ParamRef::setFloat(param_.mainRef, &aup, main)) return;
        // The host gets the main value's change as one complete gesture, begin to end; the curve
        // is announced afterwards as a group change.
        beginParameterChangeGesture(param_.mainRef);
        notifyHostParameterChanged(param_.mainRef);
        endParameterChangeGesture(param_.mainRef);
    }
    if (!ParamRef::setCurve(param_.curveRef, &aup, curve)) return;
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

}  // namespace qndl
