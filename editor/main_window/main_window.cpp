// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/main_window.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "bas/regular_file.h"
#include "editor/effects/curve_page.h"
#include "editor/effects/effects_page.h"
#include "editor/main_window/addon_install.h"
#include "editor/main_window/level_meter.h"
#include "editor/main_window/offline_notice.h"
#include "editor/main_window/param_slider.h"
#include "editor/main_window/pedal_button.h"
#include "editor/notifications.h"
#include "editor/preset_loading.h"
#include "editor/toolbar/big_toolbar.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "editor/undo_ring.h"
#include "editor/window_messages.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "gui/xui_button.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_ref.h"
#include "presets/preferences.h"

#include <array>
#include <cmath>

namespace qndl {
namespace {

// Builds the main window's controls from the layout and keeps them in step with the shared
// parameter record. Clicks either open a menu, whose answer arrives later in a separate method, or
// write at once. Such a write goes into the record, then to the host, then out as a group
// announcement. Button texts and switch positions are not set by the handlers: they are read back
// from the record in refreshControls, which parameter and theme changes both call. The animation
// timer serves only the shake, and dropped files go to the preset loader or the add-on installer.
inline constexpr const char* kAssertSource = "plugin/mawico";
constexpr const char* kEqualizerPreference = "equalizer_panel";
constexpr int kOutputSettings = 92;  // every output setting
constexpr int kDiapasonGroup = 1;
constexpr int kPickupGroup = 16;
constexpr int kShakeTicks = 7;
constexpr int kOutputModeId = 87;
constexpr int kDiapasonId = 8;
constexpr int kHighMicId = 36;
constexpr int kLowMicId = 35;
constexpr int kLoadedNoticeSeconds = 3;
constexpr int kLoadedRepeatGuardSeconds = 5;

// Values in hertz, in menu order. An item's id is its index plus one, because 0 means a dismissed
// menu: 440 is at index 10 and has id 11. The table must stay shorter than kOtherDiapason, or the
// ids would collide.
constexpr std::array<int, 20> kDiapasons = {414, 415, 416, 417, 432, 435, 436, 437, 438, 439,
                                            440, 441, 442, 443, 444, 445, 446, 465, 466, 467};

// (High, Low) of each pickup index AB + 2 x CD.
constexpr std::array<std::array<float, 2>, 4> kPickupMics = {{{0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}};

// Takes no lock itself; refreshControls calls it with the values lock already held.
float readFloat(Aup& aup, int id) {
    float value = 0.0f;
    if (!ParamRef::getFloat(ParamRef(id), &aup, &value)) return 0.0f;
    return value;
}

// Whole values are shown without decimals and others with two: 440 gives "440 Hz" and 442.5 gives
// "442.50 Hz".
juce::String diapasonText(float hertz) {
    const bool whole = std::floor(hertz) == hertz;
    return juce::String(hertz, whole ? 0 : 2) + " Hz";
}

FilePath droppedPath(const juce::String& file) { return FilePath(file.toStdString(), true); }

}  // namespace

MainWindowComponent::MainWindowComponent(UILink* parent, const XUIElement& mainSection)
    : UILink(parent), ThemeListener(mainSection) {
    background_ = mainSection.getStateImage("background", "", "", true);
    // The background picture sets the window's size; without a picture the window is 0 by 0.
    setSize(background_.hasPicture() ? background_.picture->getWidth() : 0,
            background_.hasPicture() ? background_.picture->getHeight() : 0);
    // An opaque component must fill its whole area. Here only the background picture does so, as
    // paint draws nothing else.
    setOpaque(true);

    toolbar_ = std::make_unique<BigToolbar>(this, mainSection.findSection("big_toolbar", false, false));
    addAndMakeVisible(*toolbar_);
    createControls(mainSection);
    // The pickup switches are made after the other buttons, and refreshControls relies on that: it
    // does nothing until the second switch exists.
    pickupAbButton_ = makeButton(mainSection, "clav_pickup_ab");
    pickupCdButton_ = makeButton(mainSection, "clav_pickup_cd");
    pickupAbButton_->setButtonText("A / B");
    pickupCdButton_->setButtonText("C / D");

    bounceInfo_ = std::make_unique<BounceInfoComponent>(this, mainSection.findSection("bounce_info", false, false));
    // addChildComponent adds the notice without making it visible; being on top matters once it is
    // shown over the other controls.
    addChildComponent(*bounceInfo_);
    bounceInfo_->setAlwaysOnTop(true);
    bounceInfo_->startAnimation();

    shakeCount_ = 0;
    refreshControls();
    // makeButton has made the pickup switches visible, so this call is needed to hide them under
    // themes other than "clavinet".
    themeChanged();
}

void MainWindowComponent::createControls(const XUIElement& main) {
    bool velocityView = true;
    // acquire may give null, and the velocity view is then the default. Each successful acquire
    // needs its release.
    if (Preferences* preferences = Preferences::acquire()) {
        velocityView = preferences->getBool(kEqualizerPreference, true);
        preferences->release();
    }
    const auto pedal = [&](const char* name, int id) {
        auto button = std::make_unique<PedalButton>(this, main.findButton(name, false), ParamRef(id));
        addAndMakeVisible(*button);
        return button;
    };
    // The layout numbers the pedals in their order on screen, which differs from the order of the
    // parameter ids. pedalButton(0) to pedalButton(3) follow the layout's order.
    softPedalButton_ = pedal("pedal1", 2);
    harmonicPedalButton_ = pedal("pedal2", 4);
    sostenutoPedalButton_ = pedal("pedal3", 3);
    sustainPedalButton_ = pedal("pedal4", 1);

    equalizerVelocityPanel_ = std::make_unique<EqualizerVelocityPanel>(this, main.findSection("graphic", true, false));
    addAndMakeVisible(*equalizerVelocityPanel_);
    if (velocityView)
        equalizerVelocityPanel_->showVelocityOrNextMap();
    else
        equalizerVelocityPanel_->showEqualizer();

    effectsPanel_ = std::make_unique<EffectsPanel>(this, main.findSection("effects", false, false));
    addAndMakeVisible(*effectsPanel_);
    levelMeter_ = std::make_unique<VUMeter>(this, main.findSection("vumeter", false, false));
    addAndMakeVisible(*levelMeter_);

    volumeSlider_ = std::make_unique<XUIParamSlider>(this, main.findSlider("volume_slider", false), ParamRef(6));
    dynamicsSlider_ = std::make_unique<XUIParamSlider>(this, main.findSlider("dynamics_slider", false), ParamRef(51));
    addAndMakeVisible(*volumeSlider_);
    addAndMakeVisible(*dynamicsSlider_);

    diapasonButton_ = makeButton(main, "diapason_menu_button_mini");
    outputModeButton_ = makeButton(main, "btn_output_menu");
    keyboardButton_ = makeButton(main, "btn_keyboard_switch");
}

// Makes this window the button's listener, so buttonClicked must have a branch for each button
// made here; one without a branch would merely take an undo snapshot. The caller has to store the
// result, since the window does not own its child components through addAndMakeVisible.
std::unique_ptr<XUIButton> MainWindowComponent::makeButton(const XUIElement& main, const char* name) {
    auto button = std::make_unique<XUIButton>(main.findButton(name, false));
    addAndMakeVisible(*button);
    button->addListener(this);
    return button;
}

MainWindowComponent::~MainWindowComponent() {
    // Stops the ticks before any part goes away.
    stopAnimation();
    if (Preferences* preferences = Preferences::acquire()) {
        // The view has to be read here, while the panel still exists; it is destroyed a few lines
        // below. The constructor reads this preference back to choose the first view.
        preferences->getProperties().setValue(kEqualizerPreference, equalizerVelocityPanel_->isVelocityViewShown());
        preferences->release();
    }
    // Destroys the parts while this window, their parent link and listener, is still whole, and in
    // an order that does not depend on how the members are declared.
    toolbar_.reset();
    effectsPanel_.reset();
    equalizerVelocityPanel_.reset();
    sustainPedalButton_.reset();
    softPedalButton_.reset();
    sostenutoPedalButton_.reset();
    harmonicPedalButton_.reset();
    levelMeter_.reset();
    volumeSlider_.reset();
    dynamicsSlider_.reset();
    outputModeButton_.reset();
    keyboardButton_.reset();
    diapasonButton_.reset();
    pickupAbButton_.reset();
    pickupCdButton_.reset();
    bounceInfo_.reset();
}

PedalButton* MainWindowComponent::pedalButton(int index) const {
    switch (index) {
        case 0: return softPedalButton_.get();
        case 1: return harmonicPedalButton_.get();
        case 2: return sostenutoPedalButton_.get();
        case 3: return sustainPedalButton_.get();
        default: return nullptr;
    }
}

void MainWindowComponent::shake() {
    // Setting the count before starting the timer means that the first tick already finds a shake
    // to run. Setting it again during a shake simply restores the full amplitude.
    shakeCount_ = kShakeTicks;
    startAnimation();
}

void MainWindowComponent::setKeyboardButtonState(bool shown) {
    QNDL_SPEC_ASSERT(kAssertSource, 486, keyboardButton_ != nullptr);
    // No notification is sent, since a notified change would come back through buttonClicked and
    // toggle the keyboard again.
    keyboardButton_->setToggleState(shown, juce::dontSendNotification);
}

void MainWindowComponent::setPresetManagerButtonState(bool open) {
    if (toolbar_ != nullptr) toolbar_->setPresetManagerButtonState(open);
}

void MainWindowComponent::paint(juce::Graphics& g) {
    if (background_.hasPicture()) g.drawImageAt(*background_.picture, 0, 0);
}

void MainWindowComponent::themeChanged() {
    // Swaps the picture but not the window's size, which was fixed at construction.
    background_.updateForTheme(getThemeDescription()->getCurrentTheme());
    const bool clavinet = getCurrentThemeName() == "clavinet";
    if (pickupAbButton_ != nullptr) pickupAbButton_->setVisible(clavinet);
    if (pickupCdButton_ != nullptr) pickupCdButton_->setVisible(clavinet);
    // The output mode's text depends on the theme as well as on the value, so it must be rebuilt
    // even though no parameter changed.
    refreshControls();
    repaint();
}

void MainWindowComponent::paramsChanged(const ParamGroupMask& mask) {
    // The window's own edits come back through here too: a menu answer does not touch its button,
    // whose text changes when the announcement arrives.
    if (mask.testGroup(kOutputSettings) || mask.testGroup(group::kPresetInfo) || mask.testGroup(kDiapasonGroup) ||
        mask.testGroup(kPickupGroup))
        refreshControls();
}

bool MainWindowComponent::isLineOutTheme() const {
    const juce::String theme = getCurrentThemeName();
    return theme == "electric" || theme == "clavinet";
}

// Under the acoustic themes modes 1 and 3 share one text, so the menu leaves 3 out and
// outputMenuAnswered turns 1 into 3.
juce::String MainWindowComponent::outputModeText(int mode) const {
    const bool lineOut = isLineOutTheme();
    switch (mode) {
        case 1: return lineOut ? "Line out (stereo)" : "Stereophonic";
        case 2: return lineOut ? "Line out (mono)" : "Monophonic";
        case 3: return lineOut ? "Room mic" : "Stereophonic";
        case 4: return "Binaural";
        default: return "fail";
    }
}

void MainWindowComponent::refreshControls() {
    if (outputModeButton_ == nullptr || pickupCdButton_ == nullptr) return;  // still building
    Aup& aup = *hub()->aup();
    // Held to the end of the method, so that the mode, the diapason and both mic values come from
    // the same state of the record.
    const AupLock lock(aup, aup_level::kValues);
    outputModeButton_->setButtonText(outputModeText(aup.userValues().outputMode));
    diapasonButton_->setButtonText(diapasonText(readFloat(aup, kDiapasonId)));
    const float high = readFloat(aup, kHighMicId);
    const float low = readFloat(aup, kLowMicId);
    bool ab = false;
    bool cd = false;
    // Reverses kPickupMics. High 1 with low 0 lights A/B, 1 with 1 lights C/D, and opposite signs
    // light both, whichever mic is the negative one. Other pairs, including the table's 0 and 1,
    // show both switches off. The comparisons are exact, so a value in between, such as 0.5 set
    // from elsewhere, also shows as off.
    if (high == 1.0f && low == 0.0f) ab = true;
    if (high == 1.0f && low == 1.0f) cd = true;
    if ((high == 1.0f && low == -1.0f) || (high == -1.0f && low == 1.0f)) ab = cd = true;
    pickupAbButton_->setOption(ab ? 1 : 0);
    pickupCdButton_->setOption(cd ? 1 : 0);
}

void MainWindowComponent::buttonClicked(juce::Button* button) {
    if (button == outputModeButton_.get()) {
        showOutputMenu();
        return;  // the answer takes the undo step
    }
    if (button == keyboardButton_.get()) {
        showKeyboard(window_mode::kToggle);
    } else if (button == diapasonButton_.get()) {
        // A right click opens no diapason menu from here; it falls through to the snapshot at the
        // end.
        if (!diapasonButton_->lastClickModifiers.isPopupMenu()) {
            showDiapasonMenu();
            // Returns without a snapshot, because diapasonMenuAnswered takes one when the answer
            // is known.
            return;
        }
    } else if (button == pickupAbButton_.get() || button == pickupCdButton_.get()) {
        // pickupClicked takes its own snapshot through announceEdit, so falling through would ask
        // for a second one.
        pickupClicked(button);
        return;
    }
    hub()->undo()->scheduleSnapshot(0);
}

void MainWindowComponent::showOutputMenu() {
    updateLookAndFeelTheme();
    juce::PopupMenu menu;
    // The item id is the mode itself. Line-out themes offer 1 to 4, the others 1, 2 and 4.
    for (int mode = 1; mode <= 4; ++mode)
        if (mode != 3 || isLineOutTheme()) menu.addItem(mode, outputModeText(mode));
    const SafeComponentPtr self(this);
    showMenu(menu, outputModeButton_.get(), [self](int result) {
        if (auto* window = dynamic_cast<MainWindowComponent*>(self.get())) window->outputMenuAnswered(result);
    });
}

void MainWindowComponent::outputMenuAnswered(int result) {
    // Only -1 leaves at once. A dismissed menu gives 0, which keeps the stored mode but still
    // passes through the steps below, including the host gesture and the undo snapshot.
    if (result == -1) return;
    Aup& aup = *hub()->aup();
    {
        // The lock ends with this block, before the host and the listeners are called, since the
        // listeners read the record under a lock of their own.
        const AupLock lock(aup, aup_level::kValues);
        int& mode = aup.userValues().outputMode;
        if (result >= 1 && result <= 4) mode = result;
        // Works on the stored mode, not on the answer, so a 1 left over from a line-out theme is
        // also turned into 3.
        if (!isLineOutTheme() && mode == 1) mode = 3;
    }
    tellHost(ParamRef(kOutputModeId));
    announceEdit();
}

void MainWindowComponent::showDiapasonMenu() {
    updateLookAndFeelTheme();
    juce::PopupMenu menu;
    for (std::size_t i = 0; i < kDiapasons.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String(kDiapasons[i]) + " Hz");
    menu.addItem(kOtherDiapason, "Other...");
    const SafeComponentPtr self(this);
    showMenu(menu, diapasonButton_.get(), [self](int result) {
        if (auto* window = dynamic_cast<MainWindowComponent*>(self.get())) window->diapasonMenuAnswered(result);
    });
}

void MainWindowComponent::diapasonMenuAnswered(int result) {
    if (result >= 1 && result <= static_cast<int>(kDiapasons.size())) {
        const ParamRef diapason(kDiapasonId);
        // The host and the listeners hear of the change only if the write was accepted.
        if (ParamRef::setFloat(diapason, hub()->aup(), static_cast<float>(kDiapasons[static_cast<std::size_t>(result - 1)]))) {
            tellHost(diapason);
            // announceEdit is not used here because it would add its own snapshot to the one that
            // ends this method for every answer.
            notifyParamGroupChanged(false, group::kAllButStatusFigures);
        }
    } else if (result == kOtherDiapason) {
        // Any value outside the table is entered in the parameter pop-up, anchored to the button
        // that opened the menu.
        ParamEditPopupRequest request;
        ParamEditPopupEntry entry;
        entry.key = ParamRef(kDiapasonId);
        entry.offerMidiLearn = true;
        request.entries.push_back(entry);
        request.anchor = SafeComponentPtr(diapasonButton_.get());
        showParamEditPopup(request);
    }
    hub()->undo()->scheduleSnapshot(0);
}

void MainWindowComponent::pickupClicked(juce::Button* clicked) {
    // Starts from the positions the switches show and flips only the clicked one. With A/B on and
    // C/D off, a click on C/D gives ab = 1 and cd = 1, so index 3 and mics 1 and -1, which
    // refreshControls shows as both on.
    int ab = pickupAbButton_->getOption();
    int cd = pickupCdButton_->getOption();
    if (clicked == pickupAbButton_.get()) ab = ab != 0 ? 0 : 1;
    if (clicked == pickupCdButton_.get()) cd = cd != 0 ? 0 : 1;
    const int index = ab + 2 * cd;
    QNDL_SPEC_ASSERT(kAssertSource, 472, index >= 0 && index < 4);
    const auto& mics = kPickupMics[static_cast<std::size_t>(index)];
    (void)ParamRef::setFloat(ParamRef(kHighMicId), hub()->aup(), mics[0]);
    (void)ParamRef::setFloat(ParamRef(kLowMicId), hub()->aup(), mics[1]);
    // Both mics are written before the host hears of either, so that it never meets a half-changed
    // pair. The two gestures share one announcement and one undo step.
    tellHost(ParamRef(kHighMicId));
    tellHost(ParamRef(kLowMicId));
    announceEdit();
}

void MainWindowComponent::tellHost(const ParamRef& key) {
    beginParameterChangeGesture(key);
    notifyHostParameterChanged(key);
    endParameterChangeGesture(key);
}

void MainWindowComponent::announceEdit() {
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
    hub()->undo()->scheduleSnapshot(0);
}

void MainWindowComponent::animationTick() {
    // The count drops before it is used: a shake of 7 moves the window at counts 6 down to 1, and
    // the seventh tick puts it back and stops the timer.
    if (--shakeCount_ <= 0) {
        shakeCount_ = 0;
        stopAnimation();
        setTopLeftPosition(0, 0);
        return;
    }
    const float r1 = frand();
    const float r2 = frand();
    // The offset shrinks with the count and is half as large vertically. At count 6, with both
    // random numbers at 0.75, x is 3 and y is 1.5, truncated to 1.
    setTopLeftPosition(static_cast<int>((r1 - 0.5f) * 2.0f * static_cast<float>(shakeCount_)),
                       static_cast<int>((r2 - 0.5f) * static_cast<float>(shakeCount_)));
}

// The extension is tested last, so a folder named like a preset has already been refused by then.
bool MainWindowComponent::isInterestedInFileDrag(const juce::StringArray& files) {
    if (files.size() != 1) return false;
    const FilePath path = droppedPath(files[0]);
    if (path.isInvalid() || !path.exists() || !isRegularFile(path.toString())) return false;
    return path.hasExtension("fxp") || path.hasExtension("snv");
}

void MainWindowComponent::filesDropped(const juce::StringArray& files, int, int) {
    // The drag-time test is repeated because the file can disappear between hovering and dropping.
    if (!isInterestedInFileDrag(files) || manager() == nullptr) return;
    const FilePath path = droppedPath(files[0]);
    if (path.hasExtension("fxp")) {
        PresetLoader loader(manager()->processor().getPresetsManager(), *this, manager()->freezeFilter());
        // After a failed load control goes on to the add-on test, which an .fxp path does not
        // meet, so nothing more happens here.
        if (loader.loadPresetFile(path)) {
            Notification notice;
            notice.displaySeconds = kLoadedNoticeSeconds;
            notice.repeatGuardSeconds = kLoadedRepeatGuardSeconds;
            notice.key = -1;
            notice.text = "Loaded preset " + path.componentFromEnd(0) + " !";
            (void)postNotification(notice);
            return;
        }
    }
    if (path.hasExtension("snv")) installAddonFile(*this, path);
}

}  // namespace qndl
