// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's content (`MainWindowComponent`): the instrument's
// picture with the controls always at hand, built from the layout's "main"
// section: the toolbar, the equaliser and velocity-curve page, the effects
// page, the level meter and the offline-rendering notice, the volume and
// dynamics sliders, four pedal buttons, the diapason and output-mode menus,
// the on-screen keyboard switch and, under the "clavinet" theme only, two
// pickup switches. It follows the editor-side parameters through the hub
// and the theme, takes dropped preset (.fxp) and add-on (.snv) files, and
// shakes briefly when the sound was randomised.
//
// The menus open asynchronously through the presenter (gui/message_presenter):
// an answer that comes after the window went does nothing. Every write of
// the menus and the pickup switches (Output Mode 87, Diapason 8, the
// clavinet mics 36 and 35) is told to the host as one gesture (begin,
// value, end), announced on the hub (group 105, this window included) and
// becomes one undo step at once. Under the acoustic themes the output mode
// 1 reads and is stored as 3 ("Stereophonic"), even when the menu was
// dismissed.
//
// Threads: message
//
// Failures: a missing layout element ends the process with the layout's
// message. An unreadable Diapason or pickup value shows as 0. A drop of
// several files, of a path that does not exist or is no regular file, or of
// another type is refused at drag time; the loader and the installer
// report their own failures.
//
//     MainWindowComponent main(&editorLink, root.findSection("main", false, false));
//     main.shake();                        // seven ticks of the animation timer
#pragma once

#include "editor/ui_link.h"
#include "gui/animation_timer.h"
#include "gui/theme_listener.h"
#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class BigToolbar;
class BounceInfoComponent;
class EffectsPanel;
class EqualizerVelocityPanel;
class PedalButton;
class ParamRef;
class VUMeter;
class XUIButton;
class XUIParamSlider;

class MainWindowComponent : public juce::Component,
                            public UILink,
                            public ThemeListener,
                            public juce::Button::Listener,
                            public AnimationTimer,
                            public juce::FileDragAndDropTarget {
public:
    static constexpr int kOtherDiapason = 666;

    MainWindowComponent(UILink* parent, const XUIElement& mainSection);
    ~MainWindowComponent() override;

    // Seven ticks of moves of falling amplitude, then back at (0, 0); a
    // shake during a shake starts again.
    void shake();
    void setKeyboardButtonState(bool shown);
    void setPresetManagerButtonState(bool open);

    void paint(juce::Graphics& g) override;
    void themeChanged() override;
    void paramsChanged(const ParamGroupMask& mask) override;
    void buttonClicked(juce::Button* button) override;
    void animationTick() override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // The output button's text of a mode in the current theme ("fail" for
    // a mode outside 1..4).
    juce::String outputModeText(int mode) const;
    // The menus' answers, as the presenter gives them (0: dismissed).
    void outputMenuAnswered(int result);
    void diapasonMenuAnswered(int result);
    void refreshControls();

    // The parts, for the editor and the tests.
    XUIButton* outputModeButton() const { return outputModeButton_.get(); }
    XUIButton* diapasonButton() const { return diapasonButton_.get(); }
    XUIButton* keyboardButton() const { return keyboardButton_.get(); }
    XUIButton* pickupAbButton() const { return pickupAbButton_.get(); }
    XUIButton* pickupCdButton() const { return pickupCdButton_.get(); }
    BigToolbar* toolbar() const { return toolbar_.get(); }
    EqualizerVelocityPanel* equalizerVelocityPanel() const { return equalizerVelocityPanel_.get(); }
    EffectsPanel* effectsPanel() const { return effectsPanel_.get(); }
    VUMeter* levelMeter() const { return levelMeter_.get(); }
    XUIParamSlider* volumeSlider() const { return volumeSlider_.get(); }
    XUIParamSlider* dynamicsSlider() const { return dynamicsSlider_.get(); }
    PedalButton* pedalButton(int index) const;  // 0 soft, 1 harmonic, 2 sostenuto, 3 sustain
    BounceInfoComponent* bounceInfo() const { return bounceInfo_.get(); }
    int shakeCount() const { return shakeCount_; }

private:
    void createControls(const XUIElement& mainSection);
    std::unique_ptr<XUIButton> makeButton(const XUIElement& mainSection, const char* name);
    bool isLineOutTheme() const;
    void showOutputMenu();
    void showDiapasonMenu();
    void pickupClicked(juce::Button* clicked);
    // Tells the host of the editor's write to a parameter, as one gesture.
    void tellHost(const ParamRef& key);
    // Announces group 105 to every listener and takes an undo step now.
    void announceEdit();

    XUIImageRef background_;
    std::unique_ptr<BigToolbar> toolbar_;
    std::unique_ptr<EffectsPanel> effectsPanel_;
    std::unique_ptr<EqualizerVelocityPanel> equalizerVelocityPanel_;
    std::unique_ptr<PedalButton> sustainPedalButton_;
    std::unique_ptr<PedalButton> softPedalButton_;
    std::unique_ptr<PedalButton> sostenutoPedalButton_;
    std::unique_ptr<PedalButton> harmonicPedalButton_;
    std::unique_ptr<VUMeter> levelMeter_;
    std::unique_ptr<XUIParamSlider> volumeSlider_;
    std::unique_ptr<XUIParamSlider> dynamicsSlider_;
    std::unique_ptr<XUIButton> outputModeButton_;
    std::unique_ptr<XUIButton> keyboardButton_;
    std::unique_ptr<XUIButton> diapasonButton_;
    std::unique_ptr<XUIButton> pickupAbButton_;
    std::unique_ptr<XUIButton> pickupCdButton_;
    std::unique_ptr<BounceInfoComponent> bounceInfo_;
    int shakeCount_ = 0;
};

}  // namespace qndl
