// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/piano_keyboard.h"

namespace qndl {

PianoKeyboardComponent::PianoKeyboardComponent(UILink* parent, const XUIElement& element)
    : XUISection(element), UILink(parent) {
    setSize(element.getWidth(), element.getHeight());
}

PianoKeyboardComponent::~PianoKeyboardComponent() = default;

const juce::Image* PianoKeyboardComponent::getPicture(Picture) const { return nullptr; }
void PianoKeyboardComponent::layoutKeys() {}
void PianoKeyboardComponent::cutKeyPictures() {}
void PianoKeyboardComponent::freeKeyPictures() {}
std::unique_ptr<juce::Image> PianoKeyboardComponent::copyImageArea(const juce::Image&, int, int, int, int) {
    return nullptr;
}
int PianoKeyboardComponent::chooseKeyPictures() { return 0; }
bool PianoKeyboardComponent::readEngineStatus() { return false; }
void PianoKeyboardComponent::handleMouse(int, const juce::MouseEvent&) {}
void PianoKeyboardComponent::animationTick() {}
void PianoKeyboardComponent::paint(juce::Graphics& g) { XUISection::paint(g); }
void PianoKeyboardComponent::themeChanged() { XUISection::themeChanged(); }
void PianoKeyboardComponent::mouseExit(const juce::MouseEvent& e) { handleMouse(kMouseExit, e); }
void PianoKeyboardComponent::mouseDown(const juce::MouseEvent& e) { handleMouse(kMouseDown, e); }
void PianoKeyboardComponent::mouseDrag(const juce::MouseEvent& e) { handleMouse(kMouseDrag, e); }
void PianoKeyboardComponent::mouseUp(const juce::MouseEvent& e) { handleMouse(kMouseUp, e); }

}  // namespace qndl
