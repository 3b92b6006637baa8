// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_component.h"

#include "bas/notices.h"
#include "editor/editor_keys.h"
#include "editor/effects/freeze_panel.h"
#include "editor/effects/midi_learn_panel.h"
#include "editor/main_window/main_window.h"
#include "editor/main_window/piano_keyboard.h"
#include "editor/note_editors/note_edit_window.h"
#include "editor/options/options_dialog.h"
#include "editor/param_popup/param_edit_popup.h"
#include "editor/preset_manager/preset_manager_window.h"
#include "editor/sound_recording/sound_recording_window.h"
#include "editor/ui_manager.h"
#include "editor/window_messages.h"
#include "gui/detachable_window_manager.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/gui_utils.h"
#include "gui/xui_description.h"
#include "presets/preferences.h"
#include "presets/presets_manager.h"

namespace qndl {
namespace {

// Turns posted messages into windows and pop-ups, and keeps the editor's size and key focus in
// step with its panels. The constructor leaves it empty; buildPanels must follow, since
// handleMessage drops everything until the main window exists and focus is not taken until the
// keys are attached. handleMessage picks a show method by message type. Detached windows are
// looked up, mainly by title, to tell open from closed, while pop-ups sit in the registry under
// fixed names. keysAttached_ and keyHost_ record where the shared key listener sits, so the
// destructor can remove it.
inline constexpr const char* kAssertSource = "plugin/snjugu";
constexpr const char* kKeyboardPreference = "vkeyboard";
constexpr const char* kBalloonContainer = "IsBalloonContainer";
constexpr const char* kSlotGroup = "main_slot";
constexpr const char* kMidiLearnName = "midi_learn";
constexpr const char* kParamPopupName = "param_edit_popup";
constexpr int kSmallWorkArea = 600;
constexpr int kTallMainWindow = 501;
// What a process without a display (a build step writing the plug-in's
// description) reads as its work area: an ordinary screen.
constexpr int kOrdinaryWorkArea = 1080;

// The fallback of 1080 is above the small-screen limit of 600, so without a display the keyboard
// fits whatever the main window's height.
int mainMonitorWorkAreaHeight() {
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea.getHeight() : kOrdinaryWorkArea;
}

// Needs a link that already has a manager with a layout; neither pointer is checked.
XUIElement rootOf(const UILink& link) { return link.manager()->layout()->getRootElement(); }

}  // namespace

juce::String optionsWindowTitle() { return "Sonavire LUMO v3.6.3 Options"; }

// Both limits must be met to hide the keyboard: a work area of 600 with a main window of 501 gives
// false, while 601 with 501, or 600 with 500, gives true.
bool SonavireJuceGUI::keyboardFitsScreen(int workAreaHeight, int mainWindowHeight) {
    return !(workAreaHeight <= kSmallWorkArea && mainWindowHeight >= kTallMainWindow);
}

// Returns a reference to one static shared by all editors, so a replacement function stays in
// force until it is set back.
std::function<int()>& SonavireJuceGUI::workAreaHeightSource() {
    static std::function<int()> source = mainMonitorWorkAreaHeight;
    return source;
}

SonavireJuceGUI::SonavireJuceGUI(juce::AudioProcessor& processor, UILink* parent)
    : juce::AudioProcessorEditor(processor), UILink(parent) {
    // Its size is the main window's plus the keyboard's; the host follows.
    setResizable(false, false);
    // Clicks anywhere inside bring the keyboard focus back (see mouseDown).
    addMouseListener(this, true);
}

// hasKeyboardFocus(true) also counts children, so a text field being typed in keeps its focus. The
// keysAttached_ test keeps the editor from asking for focus before buildPanels has installed the
// key listener.
void SonavireJuceGUI::takeKeyboardFocus() {
    if (!keysAttached_ || !isShowing() || hasKeyboardFocus(true)) return;
    grabKeyboardFocus();
}

void SonavireJuceGUI::visibilityChanged() { takeKeyboardFocus(); }

// A move to another parent can change the top-level window, so the listener moves first and the
// focus is taken afterwards.
void SonavireJuceGUI::parentHierarchyChanged() {
    listenToKeysOfTopLevel();
    takeKeyboardFocus();
}

void SonavireJuceGUI::listenToKeysOfTopLevel() {
    // Keys reach the window around the editor when nothing in it has the
    // focus (an LV2 host's embedding keeps the X focus on its own window,
    // so JUCE sees the editor's window unfocused while the keys still come
    // in): the command keys hear them there too. A key the editor handled
    // stops with the editor.
    EditorKeys* keys = keysAttached_ && manager() != nullptr ? manager()->editorKeys() : nullptr;
    juce::Component* top = getTopLevelComponent();
    // When the editor is its own top level it already has the listener from buildPanels, so no
    // second host is wanted.
    juce::Component* wanted = keys != nullptr && top != this ? top : nullptr;
    if (keyHost_.getComponent() == wanted) return;
    // keyHost_ is a SafePointer: if the old window has been deleted it reads null and there is
    // nothing to remove the listener from.
    if (keyHost_ != nullptr && keys != nullptr) keyHost_->removeKeyListener(keys);
    keyHost_ = wanted;
    if (wanted != nullptr) wanted->addKeyListener(keys);
}

void SonavireJuceGUI::mouseDown(const juce::MouseEvent&) { takeKeyboardFocus(); }

void SonavireJuceGUI::focusLost(FocusChangeType) {
    // A window gaining the focus hands it to itself unless it remembers a
    // focused child; the window around the editor wants no keys of its own.
    // Taken back at once, before the next key is delivered. Focus moving to
    // another window, a child or nowhere is left alone.
    juce::Component* now = getCurrentlyFocusedComponent();
    // Only an ancestor of the editor passes this test. The flag stops a focus change caused by the
    // grab below from starting another one.
    if (retakingFocus_ || now == nullptr || !now->isParentOf(this)) return;
    const juce::ScopedValueSetter<bool> once(retakingFocus_, true);
    takeKeyboardFocus();
}

// The order matters: windows are hidden and pop-ups deleted while the link to the manager and the
// main window still exist, and the two panels are destroyed last.
SonavireJuceGUI::~SonavireJuceGUI() {
    checkGuard();
    retakingFocus_ = true;  // whatever takes the focus now keeps it
    removeMouseListener(this);
    DetachableWindowManager* windows = manager() != nullptr ? manager()->windowManager() : nullptr;
    if (windows != nullptr) windows->hideAllWindows();
    if (Preferences* preferences = Preferences::acquire()) {
        // Has to be stored before keyboard_ is reset below, because the pointer itself is the
        // shown state.
        preferences->getProperties().setValue(kKeyboardPreference, keyboard_ != nullptr);
        preferences->release();
    }
    registry_.deleteAll();
    // Undoes the two registrations made by buildPanels and listenToKeysOfTopLevel. The host's
    // window can outlive the editor, so a listener left there would go on receiving keys.
    if (keysAttached_ && manager() != nullptr && manager()->editorKeys() != nullptr) {
        removeKeyListener(manager()->editorKeys());
        if (keyHost_ != nullptr) keyHost_->removeKeyListener(manager()->editorKeys());
    }
    releaseEditor();
    juce::PopupMenu::dismissAllActiveMenus();
    mainWindow_.reset();
    keyboard_.reset();
}

// The main window comes first because the keyboard is placed below it and the size is taken from
// it. Detached windows are shown last, when the key listener and mappings are in place.
void SonavireJuceGUI::buildPanels() {
    checkGuard();
    getProperties().set(kBalloonContainer, true);
    setOpaque(true);

    const XUIElement main = rootOf(*this).findSection("main", false, false);
    mainWindow_ = std::make_unique<MainWindowComponent>(this, main);
    mainWindow_->setTopLeftPosition(0, 0);
    mainWindow_->getProperties().set(kBalloonContainer, true);
    addAndMakeVisible(*mainWindow_);

    // Stays true when the preferences cannot be acquired, so the keyboard then depends on the
    // screen alone.
    bool wanted = true;
    if (Preferences* preferences = Preferences::acquire()) {
        wanted = preferences->getBool(kKeyboardPreference, true);
        preferences->release();
    }
    const bool fits = keyboardFitsScreen(workAreaHeightSource()(), mainWindow_->getHeight());
    // Called even to hide a keyboard that does not exist yet, because this call also gives the
    // editor its first size and sets the main window's keyboard button.
    showKeyboard(fits && wanted ? window_mode::kShow : window_mode::kHide);

    ensureUserFolders();

    if (EditorKeys* keys = manager()->editorKeys()) {
        addKeyListener(keys);
        // Must be set before listenToKeysOfTopLevel, which treats a false value as having no keys
        // and would attach nothing.
        keysAttached_ = true;
        setWantsKeyboardFocus(true);
        listenToKeysOfTopLevel();
        if (DetachableWindowManager* windows = manager()->windowManager()) windows->setKeyListener(keys);
    }
    manager()->loadKeyMappings();
    if (DetachableWindowManager* windows = manager()->windowManager()) windows->showAllWindows();
}

// Applies the mode, then recomputes the whole size instead of adjusting the old one. With a main
// window 500 high and a keyboard 100 high, a toggle from hidden gives 600 and the next gives 500;
// show on a shown keyboard keeps it and stays at 600.
void SonavireJuceGUI::showKeyboard(int mode) {
    checkGuard();
    const int mainHeight = mainWindow_ != nullptr ? mainWindow_->getHeight() : 0;
    int height = mainHeight;
    if (keyboard_ != nullptr) {
        if (mode == window_mode::kHide || mode == window_mode::kToggle)
            keyboard_.reset();
        else
            height += keyboard_->getHeight();
    } else if (mode == window_mode::kShow || mode == window_mode::kToggle) {
        keyboard_ = std::make_unique<PianoKeyboardComponent>(this, rootOf(*this).findSection("keyboard", false, false));
        addAndMakeVisible(*keyboard_);
        // The keyboard's top edge is the main window's height, so the two meet without overlap.
        keyboard_->setTopLeftPosition(0, mainHeight);
        height += keyboard_->getHeight();
    }
    setSize(mainWindow_ != nullptr ? mainWindow_->getWidth() : getWidth(), height);
    QNDL_SPEC_ASSERT(kAssertSource, 397, mainWindow_ != nullptr);
    mainWindow_->setKeyboardButtonState(keyboard_ != nullptr);
}

void SonavireJuceGUI::shakeMainWindow() {
    if (mainWindow_ != nullptr) mainWindow_->shake();
}

void SonavireJuceGUI::ensureUserFolders() {
    const FilePath presets = getUserPresetsFolder();
    if (!presets.exists()) {
        (void)presets.createFolders();
        // Success is judged by whether the folder exists afterwards, not by the result of
        // createFolders.
        if (!presets.exists())
            showWarningMessage("could not create the user presets folder " + juce::String::fromUTF8(presets.toString().c_str()));
    }
    const FilePath addons = getUserAddonsFolder();
    if (!addons.exists()) (void)addons.createFolders();
}

void SonavireJuceGUI::paint(juce::Graphics& g) { g.fillAll(juce::Colours::black); }

// Null covers three cases alike: no window manager, no entry of that name, or an entry whose
// content is gone.
juce::Component* SonavireJuceGUI::livePanel(const juce::String& title) const {
    DetachableWindowManager* windows = manager()->windowManager();
    DetachableWindowManager::Entry* entry = windows != nullptr ? windows->findEntryByName(title) : nullptr;
    return entry != nullptr ? entry->content.get() : nullptr;
}

// The caller's pointer is dangling after this, so callers use the panel for nothing more.
void SonavireJuceGUI::closePanel(juce::Component* panel) { delete panel; }

// The type tests run in order and the first match handles the message; a message of another type
// is ignored. The show methods rely on the null checks made here and use the window manager and
// main window without testing them again.
void SonavireJuceGUI::handleMessage(const juce::Message& message) {
    checkGuard();
    if (manager() == nullptr || manager()->windowManager() == nullptr || mainWindow_ == nullptr) return;
    if (const auto* learn = dynamic_cast<const MidiLearnMessage*>(&message)) {
        showMidiLearn(*learn);
    } else if (const auto* noteEdit = dynamic_cast<const ShowFineTuneWindowMsg*>(&message)) {
        showNoteEditWindow(*noteEdit);
    } else if (const auto* recording = dynamic_cast<const ShowSoundRecordingWindowMsg*>(&message)) {
        // The lambda runs only if the panel has to be opened, so a message that closes it builds
        // nothing.
        showSlotPanel(recording->mode, "Sound Recording", [this] {
            const XUIElement main = rootOf(*this).findSection("main", false, false);
            return new SoundRecordingComponent(this, main.findSection("output", false, false));
        }, true);
    } else if (const auto* freeze = dynamic_cast<const ShowFreezeFilterWindowMsg*>(&message)) {
        showSlotPanel(freeze->mode, "Freeze Parameters", [this] {
            return new FreezeFilterComponent(this, rootOf(*this).findSection("freeze_filter", true, false));
        }, false);
    } else if (const auto* presets = dynamic_cast<const ShowPresetsManagerWindowMsg*>(&message)) {
        showPresetManager(presets->mode);
    } else if (const auto* options = dynamic_cast<const ShowOptionsDialogMsg*>(&message)) {
        showOptions(*options);
    } else if (const auto* keys = dynamic_cast<const ShowKeyboardComponentMsg*>(&message)) {
        showKeyboard(keys->mode);
    } else if (const auto* popup = dynamic_cast<const ShowParamEditPopupMsg*>(&message)) {
        showParamEditPopup(*popup);
    }
}

void SonavireJuceGUI::showMidiLearn(const MidiLearnMessage& message) {
    // Clearing the name first takes the old pop-up out before the new one is built, so two are not
    // up together.
    registry_.setComponent(kMidiLearnName, nullptr);
    auto* panel = new MidiLearnComponent(this, message.action);
    auto* holder = new FakeModalWindowHolder(this, panel, true, false, true);
    // The centre is relative to the parent's size, so this follows the making of the holder.
    panel->setCentreRelative(0.5f, 0.5f);
    registry_.setComponent(kMidiLearnName, holder);
}

// Opens, closes or retargets a note editor. A message that names a window acts on that window;
// otherwise the title, made from the pair and theme, finds it.
void SonavireJuceGUI::showNoteEditWindow(const ShowFineTuneWindowMsg& message) {
    DetachableWindowManager& windows = *manager()->windowManager();
    const juce::String title =
        juce::String::fromUTF8(NoteEditParam::getDisplayName(message.pair, manager()->currentThemeName().toStdString()).c_str());
    DetachableWindowManager::Entry* entry =
        message.window() != nullptr ? windows.findEntryForComponent(message.window()) : windows.findEntryByName(title);
    juce::Component* live = entry != nullptr ? entry->content.get() : nullptr;
    // The same title means the pair is already shown: show leaves it alone, hide and toggle close
    // it. A different title falls through, and the window is then reused for the new pair unless
    // the mode is hide.
    if (live != nullptr && live->getName() == title) {
        if (message.mode != window_mode::kShow) closePanel(live);
        return;
    }
    if (message.mode == window_mode::kHide) return;
    juce::Component* panel = FineTuneComponent::create(message.pair, this);
    if (panel == nullptr) return;  // no window for this pair (yet)
    // The name is what the comparison above reads at the next message, so it must equal the title.
    panel->setName(title);
    if (live != nullptr) {
        windows.replaceComponent(entry, panel, true);
    } else {
        auto* constrainer = new juce::ComponentBoundsConstrainer;
        // The minimum leaves room around the panel: one of 400 by 300 gives a window of at least
        // 402 by 322.
        constrainer->setMinimumSize(panel->getWidth() + 2, panel->getHeight() + 22);
        constrainer->setMaximumSize(2000, 1600);
        windows.addComponent(panel, mainWindow_.get(), -1, kSlotGroup, constrainer);
    }
    panel->grabKeyboardFocus();
}

// An open panel is left as it is by show and closed by hide or toggle; a closed one is opened by
// show or toggle. The title is both the panel's name and the key for finding it next time.
void SonavireJuceGUI::showSlotPanel(int mode, const juce::String& title, const std::function<juce::Component*()>& build,
                                    bool attachable) {
    if (juce::Component* live = livePanel(title)) {
        if (mode != window_mode::kShow) closePanel(live);
        return;
    }
    if (mode == window_mode::kHide) return;
    juce::Component* panel = build();
    // Set before addComponent, so the property is already there when the window manager receives
    // the panel.
    if (!attachable) panel->getProperties().set("attachable", false);
    panel->setName(title);
    manager()->windowManager()->addComponent(panel, mainWindow_.get(), -1, kSlotGroup, nullptr);
}

// Follows the same mode rules as showSlotPanel but decides them here, because the main window's
// button must change with each opening and closing.
void SonavireJuceGUI::showPresetManager(int mode) {
    const juce::String title = "Preset Manager";
    if (juce::Component* live = livePanel(title)) {
        if (mode != window_mode::kShow) {
            closePanel(live);
            mainWindow_->setPresetManagerButtonState(false);
        }
        return;
    }
    if (mode == window_mode::kHide) return;
    showSlotPanel(window_mode::kShow, title, [this] { return createPresetManagerWindow(this); }, false);
    mainWindow_->setPresetManagerButtonState(true);
}

void SonavireJuceGUI::showOptions(const ShowOptionsDialogMsg& message) {
    const juce::String title = optionsWindowTitle();
    juce::Component* live = livePanel(title);
    if (live == nullptr) {
        if (message.mode == window_mode::kHide) return;
        showSlotPanel(window_mode::kShow, title, [this] { return createOptionsPanel(this); }, false);
        // showSlotPanel returns nothing, so the new panel is looked up by title before its page is
        // chosen.
        showOptionsPanelPage(livePanel(title), message.page);
        return;
    }
    if (message.mode != window_mode::kShow) {
        closePanel(live);
        return;
    }
    // Unlike the other panels, an options window already open reacts to show: it turns to the
    // requested page and comes to the front.
    showOptionsPanelPage(live, message.page);
    DetachableWindowManager::Entry* entry = manager()->windowManager()->findEntryByName(title);
    QNDL_SPEC_ASSERT(kAssertSource, 653, entry != nullptr);
    manager()->windowManager()->bringWindowToFront(entry);
}

// Any mode but show just closes the current pop-up, toggle included. Show replaces it, so a
// request for another parameter starts afresh.
void SonavireJuceGUI::showParamEditPopup(const ShowParamEditPopupMsg& message) {
    registry_.setComponent(kParamPopupName, nullptr);
    if (message.mode != window_mode::kShow) return;
    // The pop-up is held in the container found from the request's anchor, which need not be the
    // editor itself.
    juce::Component* container = findBalloonContainer(message.request.anchor.get());
    auto* popup = new ParamEditPopup(this, message.request);
    auto* holder = new FakeModalWindowHolder(container, popup, true, false, true);
    registry_.setComponent(kParamPopupName, holder);
}

}  // namespace qndl
