// SPDX-License-Identifier: GPL-3.0-or-later
// The 88-key on-screen keyboard (`PianoKeyboardComponent`) below the main
// window. The mouse plays notes through the link (engine events, past the
// MIDI mappings), the velocity from how far down the key was hit; the keys
// light as the engine status (level 3 of the editor-side Aup) says the
// engine holds them, whatever played them; keys the instrument does not
// have are veiled. The six key pictures are cut from the section's "keys"
// strip. A key released by the mouse stays lit one more tick, one the
// engine lets go two ticks.
//
// Threads: message
//
// Failures: a missing "keys" picture ends the process through the layout's
// lookup; painting before any keyboard cut its pictures is a broken
// invariant. A key index in the engine status beyond the instrument's key
// list marks the key unavailable. A keyboard destroyed while the mouse
// holds a key sends that key's note-off first.
//
//     auto keys = std::make_unique<PianoKeyboardComponent>(&editorLink, root.findSection("keyboard", false, false));
//     editor.addAndMakeVisible(*keys);
#pragma once

#include "editor/ui_link.h"
#include "gui/animation_timer.h"
#include "gui/xui_image_ref.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qndl {

class PianoKeyboardComponent : public XUISection, public AnimationTimer, public UILink {
public:
    static constexpr int kKeyCount = 88;
    static constexpr int kLowestNote = 21;  // A0

    struct Key {
        bool sounding = false;
        bool unavailable = true;
        int note = 0;
        int index = 0;
        bool isBlack = false;
        int x = 0, y = 0, width = 0, height = 0;
        const juce::Image* picture = nullptr;  // one of the six, not owned
        int releaseCountdown = 0;
        Key* previousKey = nullptr;
        Key* nextKey = nullptr;

        bool isLit() const { return sounding || releaseCountdown > 0; }
    };

    // Which mouse callback handleMouse serves.
    enum MouseKind { kMouseDown = 0, kMouseUp = 1, kMouseDrag = 2, kMouseExit = 3 };

    PianoKeyboardComponent(UILink* parent, const XUIElement& element);
    ~PianoKeyboardComponent() override;

    const Key& getKey(int index) const { return keyRecords_[static_cast<std::size_t>(index)]; }
    int getPressedKey() const { return pressedKey_; }

    // The picture a key shows, by kind (for tests and the gallery).
    enum Picture { kWhite, kWhiteDown, kWhiteDownAfterDown, kBlack, kBlackDown, kBlackBesideDown };
    const juce::Image* getPicture(Picture which) const;

    void layoutKeys();
    void cutKeyPictures();
    void freeKeyPictures();
    static std::unique_ptr<juce::Image> copyImageArea(const juce::Image& source, int x, int y, int width,
                                                      int height);
    // The number of keys whose picture changed.
    int chooseKeyPictures();
    // Whether any key's state changed.
    bool readEngineStatus();
    void handleMouse(int kind, const juce::MouseEvent& e);

    void animationTick() override;
    void paramsChanged(const ParamGroupMask&) override {}
    void paint(juce::Graphics& g) override;
    void themeChanged() override;

    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void playNote(int type, int note, float velocity);

    std::vector<Key> keyRecords_;
    int lastStatusCounter_ = 0;
    int pressedKey_ = -1;
    std::unique_ptr<juce::Image> whiteKeyPicture_;
    std::unique_ptr<juce::Image> whiteKeyDownAfterDownPicture_;
    std::unique_ptr<juce::Image> whiteKeyDownPicture_;
    std::unique_ptr<juce::Image> blackKeyPicture_;
    std::unique_ptr<juce::Image> blackKeyDownPicture_;
    std::unique_ptr<juce::Image> blackKeyBesideDownPicture_;
    XUIImageRef keysPicture_;
};

}  // namespace qndl
