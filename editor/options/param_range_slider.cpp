// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/param_range_slider.h"

#include "params/table/param_descriptor.h"
#include "params/table/param_interpolators.h"

namespace qndl {

namespace {

// Translates between the slider's unit position and the parameter's text, and keeps the tooltip
// and wheel behaviour consistent over the slider's inner components. Both text conversions fetch
// the interpolator through this lookup, which gives null for id 0 or a missing descriptor, and
// each caller handles that itself.
const Param01Interpolator* interpolatorOf(const ParamRef& ref) {
    if (ref.id() == 0) return nullptr;
    const ParamDescriptor* descriptor = ref.getDescriptor();
    return descriptor == nullptr ? nullptr : descriptor->first;
}

void giveTooltip(juce::Component& component, const juce::String& text) {
    for (juce::Component* child : component.getChildren()) {
        if (auto* tipped = dynamic_cast<juce::SettableTooltipClient*>(child)) tipped->setTooltip(text);
        // The descent also passes through children that take no tooltip, since their own children
        // may.
        giveTooltip(*child, text);
    }
}

}  // namespace

void ParamJuceSlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) {
    // The event is rebased to the parent's coordinates; the base slider is not called, so its
    // value stays put.
    if (juce::Component* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
}

void ParamJuceSlider::lookAndFeelChanged() {
    // The base class rebuilds the value box here, so the tooltip must be shared afterwards to
    // reach the new one.
    juce::Slider::lookAndFeelChanged();
    shareTooltip();
}

double ParamJuceSlider::getValueFromText(const juce::String& text) {
    const Param01Interpolator* interpolator = interpolatorOf(ref_);
    if (interpolator == nullptr) return 0.0;
    double value = 0.0;
    // Only text the parameter rejects is read as a number: with the suffix " dB", " 12.5 dB" is
    // cut to "12.5" and read as 12.5. Text without a leading number gives 0.
    if (!ref_.textToValue(text.toStdString(), &value)) {
        juce::String number = text.trimStart();
        const juce::String suffix = getTextValueSuffix();
        if (suffix.isNotEmpty() && number.endsWith(suffix)) number = number.dropLastCharacters(suffix.length());
        value = number.getDoubleValue();
    }
    return interpolator->valueToUnitChecked(value, true);
}

juce::String ParamJuceSlider::getTextFromValue(double value) {
    const Param01Interpolator* interpolator = interpolatorOf(ref_);
    if (interpolator == nullptr) return "N/A";
    return juce::String::fromUTF8(ref_.valueToText(interpolator->unitToValueChecked(value, true), false).c_str());
}

void ParamJuceSlider::setTooltip(const juce::String& text) {
    juce::Slider::setTooltip(text);
    shareTooltip();
}

void ParamJuceSlider::shareTooltip() { giveTooltip(*this, getTooltip()); }

}  // namespace qndl
