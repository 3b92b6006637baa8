// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/offline_notice.h"

namespace qndl {

BounceInfoComponent::BounceInfoComponent(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent), font_(36.0f, juce::Font::bold) {}

BounceInfoComponent::~BounceInfoComponent() = default;

void BounceInfoComponent::paint(juce::Graphics&) {}
void BounceInfoComponent::animationTick() {}

}  // namespace qndl
