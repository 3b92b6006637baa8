// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/param_slider.h"

#include "editor/main_window/param_widget_support.h"
#include "editor/stored_preset.h"
#include "editor/window_messages.h"
#include "params/engine/engine_event.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_descriptor.h"
#include "params/table/param_interpolators.h"

namespace qndl {

namespace {

// The range records before their first read: nothing the table holds.
AutoRandomizeRange unreadRange() {
    // refreshFromParam() compares the last two ranges it held. These odd figures make the first
    // real read differ from them, so it counts as a change and repaints.
    AutoRandomizeRange range;
    range.enabled = 0;
    range.mode = 666;
    range.low = 1e30f;
    range.high = 1e30f;
    return range;
}

// Null when the parameter has no descriptor or the descriptor has no first interpolator; callers
// test for it and then keep the base slider's behaviour.
const Param01Interpolator* userScaleOf(const ParamRef& param) {
    const ParamDescriptor* descriptor = param.getDescriptor();
    return descriptor != nullptr ? descriptor->first : nullptr;
}

}  // namespace

XUIParamSlider::XUIParamSlider(UILink* parent, const XUIElement& sliderElement, const ParamRef& param)
    : XUISlider(sliderElement),
      UILink(parent),
      param_(param),
      autoRandomizeRange_(unreadRange()),
      previousAutoRandomizeRange_(unreadRange()) {
    // The limits are in place before refreshFromParam() sets the first value.
    if (const Param01Interpolator* scale = userScaleOf(param_)) {
        minimum = scale->minimum();
        maximum = scale->maximum();
    }
    // Must be known before the first refresh, which uses it to decide whether to read a range at
    // all.
    hasAutoRandomizeRange_ = param_.hasAutoRandomizeRange();
    refreshFromParam();
    refreshMidiMapping();
    addListener(this);
    // The event itself is thrown away; only whether the parameter can be turned into one matters.
    // If it can, paramsChanged() also refreshes on live-control notices.
    EngineEvent scratch;
    isDirectControl_ = param_.toEngineEvent(&scratch, 0.0f, 0);
}

XUIParamSlider::~XUIParamSlider() { removeListener(this); }

void XUIParamSlider::sliderDragStarted(CustomSlider*) { beginParameterChangeGesture(param_); }

// The record is written first, so that whoever reacts to the two notices can already read the new
// value from it. Refreshes set the slider without notification and so do not write back through
// here.
void XUIParamSlider::sliderValueChanged(CustomSlider*) {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    if (!ParamRef::setFloat(param_, hub()->aup(), static_cast<float>(getValue()))) return;
    notifyHostParameterChanged(param_);
    notifyParamGroupChanged(true, group::kAllButStatusFigures);
}

void XUIParamSlider::sliderDragEnded(CustomSlider*) { endParameterChangeGesture(param_); }

void XUIParamSlider::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kSound) || (isDirectControl_ && groups.testGroup(group::kLiveControls)))
        refreshFromParam();
    if (groups.testGroup(group::kMappingSet)) refreshMidiMapping();
}

void XUIParamSlider::refreshFromParam() {
    // During a drag the user's position wins, and a refresh would pull the slider away from it.
    // The range is skipped too and catches up at the next refresh after the drag.
    if (isDragging() || hub() == nullptr || hub()->aup() == nullptr) return;
    Aup* aup = hub()->aup();
    float value = 0.0f;
    if (ParamRef::getFloat(param_, aup, &value)) setValue(value, false);
    if (!hasAutoRandomizeRange_) {
        autoRandomizeRange_.enabled = 0;
        return;
    }
    // The old range is saved before the read overwrites it, so the comparison below can find a
    // change. A failed read counts as disabled, which also repaints to remove a band that was
    // showing.
    previousAutoRandomizeRange_ = autoRandomizeRange_;
    if (!ParamRef::getAutoRandomizeRange(param_, aup, &autoRandomizeRange_)) autoRandomizeRange_.enabled = 0;
    const AutoRandomizeRange& a = autoRandomizeRange_;
    const AutoRandomizeRange& b = previousAutoRandomizeRange_;
    if (a.enabled != b.enabled || a.mode != b.mode || a.low != b.low || a.high != b.high) repaint();
}

void XUIParamSlider::refreshMidiMapping() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    readParamMidiMapping(*hub()->aup(), param_, midiEvent_, midiAction_);
}

void XUIParamSlider::midiEventsReceived(const std::vector<TimedMidiMsg>& events) {
    if (midiAction_.isCleared()) return;  // no mapping drives the parameter
    for (const TimedMidiMsg& event : events)
        if (midiEvent_.matches(event.message)) showValuePopup(2000);
}

void XUIParamSlider::showEditPopup() {
    showParamEditPopup(singleParamPopupRequest(this, param_, ParamRef(), hasAutoRandomizeRange_));
}

void XUIParamSlider::revertToPresetValue() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    // The preset is read into a local record, so that only this one parameter is carried over to
    // the editor's record.
    Aup stored;
    readStoredPreset(stored, *hub()->aup(), hub()->presets());
    float value = 0.0f;
    if (!ParamRef::getFloat(param_, &stored, &value)) return;
    if (!ParamRef::setFloat(param_, hub()->aup(), value)) return;
    // No notice is sent for this write, so the slider has to fetch the new value itself.
    refreshFromParam();
}

// Vertical orientation (1) and inversion each mirror the position before the scale is applied, and
// together they cancel out: 0.25 becomes 0.75 when one holds and stays 0.25 when both do.
double XUIParamSlider::proportionToValue(double p) {
    const Param01Interpolator* scale = userScaleOf(param_);
    if (scale == nullptr) return CustomSlider::proportionToValue(p);
    if (orientation == 1) p = 1.0 - p;
    if (inverted) p = 1.0 - p;
    return static_cast<float>(scale->unitToValueChecked(p, true));
}

// The inverse of proportionToValue(), so the mirroring comes after the scale here. A change to one
// must be matched in the other, or the slider would show a different place from the one the user
// picked.
double XUIParamSlider::valueToProportion(double v) {
    const Param01Interpolator* scale = userScaleOf(param_);
    if (scale == nullptr) return CustomSlider::valueToProportion(v);
    double u = static_cast<float>(scale->valueToUnitChecked(v, true));
    if (orientation == 1) u = 1.0 - u;
    if (inverted) u = 1.0 - u;
    return u;
}

juce::String XUIParamSlider::getTextFromValue(double v) {
    return juce::String::fromUTF8(param_.valueToText(v, true).c_str());
}

// Draws the range around the current value, so the band moves with the slider. Both ends pass
// through valueToProportion() and thus follow the parameter's scale, the orientation and the
// inversion.
void XUIParamSlider::paintRailOverlay(juce::Graphics& g) {
    if (autoRandomizeRange_.enabled == 0) return;
    const ParamDescriptor* descriptor = param_.getDescriptor();
    const auto v = static_cast<float>(getValue());
    const bool relative = descriptor != nullptr && descriptor->relative != 0;
    // A relative range holds factors, others hold offsets: at value 200, factors 0.9 and 1.1 span
    // 180 to 220, while offsets -10 and 10 span 190 to 210.
    const float low = relative ? v * autoRandomizeRange_.low : v + autoRandomizeRange_.low;
    const float high = relative ? v * autoRandomizeRange_.high : v + autoRandomizeRange_.high;
    const auto length = static_cast<float>(getRailLength());
    const bool vertical = orientation == 1;
    const auto origin = static_cast<float>(vertical ? railArea.getY() : railArea.getX());
    const float pLow = static_cast<float>(valueToProportion(low));
    const float pHigh = static_cast<float>(valueToProportion(high));
    // The band reaches 2 pixels past both ends. With origin 10, length 100 and proportions 0.4 and
    // 0.6 it runs from 48 to 72, and the brighter end marks cover 46 to 49 and 72 to 75.
    const float from = pLow * length + origin;
    const float start = from - 2.0f;
    const float end = origin + length * pHigh + 2.0f;
    // Along the rail's own axis; across it the band covers the rail.
    const auto band = [&](float a, float b) {
        const auto rail = railArea.toFloat();
        return vertical ? juce::Rectangle<float>(rail.getX(), a, rail.getWidth(), b - a)
                        : juce::Rectangle<float>(a, rail.getY(), b - a, rail.getHeight());
    };
    const juce::Colour colour(0xff10b9ffu);
    juce::Graphics::ScopedSaveState state(g);
    // A range may reach beyond the parameter's limits, and the marks lie partly outside the band;
    // clipping keeps all of it on the rail. The saved state restores the clip on return.
    g.reduceClipRegion(railArea);
    g.setColour(colour);
    // A mirrored rail puts the high end before the low one, so the two are sorted to keep the
    // width from going negative.
    g.fillRect(band(std::min(start, end), std::max(start, end)));
    g.setColour(colour.brighter(1.0f));
    g.fillRect(band(from - 4.0f, from - 1.0f));
    g.fillRect(band(end, end + 3.0f));
    g.setOpacity(1.0f);
}

// Only a plain press reaches the base slider; the other three are used up here and do not move the
// value.
void XUIParamSlider::mouseDown(const juce::MouseEvent& e) {
    switch (paramClickOf(e.mods)) {
        case ParamClick::kMidiLearn:
            postMidiLearnMessage(midiLearnActionFor(param_));
            return;
        case ParamClick::kPopup:
            showEditPopup();
            return;
        case ParamClick::kRevert:
            revertToPresetValue();
            return;
        case ParamClick::kPlain:
            CustomSlider::mouseDown(e);
            return;
    }
}

bool XUIParamSlider::keyPressed(const juce::KeyPress& key) {
    // The base slider has first call on the key. Return counts only without modifiers, so shift
    // with Return is reported as unused.
    if (CustomSlider::keyPressed(key)) return true;
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().getRawFlags() == 0) {
        showEditPopup();
        return true;
    }
    return false;
}

}  // namespace qndl
