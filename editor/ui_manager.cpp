// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui_manager.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "bas/timing.h"
#include "editor/ab_compare.h"
#include "editor/commands.h"
#include "editor/editor_component.h"
#include "editor/editor_keys.h"
#include "editor/freeze_filter.h"
#include "editor/instrument_theme.h"
#include "editor/note_editors/note_edit_window.h"
#include "editor/notification_panel.h"
#include "editor/notifications.h"
#include "editor/preset_change_tracker.h"
#include "editor/preset_filter.h"
#include "editor/toolbar/preset_dialog_openers.h"
#include "editor/toolbar/preset_saving.h"
#include "editor/preset_loading.h"
#include "editor/preset_stepping.h"
#include "editor/sound_randomiser.h"
#include "editor/ui_processor.h"
#include "editor/undo_ring.h"
#include "gui/animation_timer_manager.h"
#include "gui/detachable_window_manager.h"
#include "gui/look_and_feel.h"
#include "gui/ui_res.h"
#include "gui/xui_description.h"
#include "midi/mapping_store.h"
#include "presets/outside_text.h"
#include "presets/outside_xml.h"
#include "presets/preferences.h"
#include "presets/presets_manager.h"

#include <cmath>

namespace qndl {
namespace {

// Holds what one plugin instance's editor shares: the parameter hub, undo history, preferences,
// commands, notifications, layout and the open editor. The constructor wires the hub and makes the
// manager its root link, initialise() then builds the rest once, and createEditor() and
// releaseEditor() attach and detach a window while the manager lives on. Commands enter through
// perform() and are passed to the preset, window, undo and compare code; parameter changes arrive
// through paramsChanged(), which can switch the theme. The destructor writes settings back before
// it takes the parts down in a set order.
constexpr const char* kLayoutResource = "ui/interface.build.xml";
constexpr const char* kTooltipsPreference = "Tooltips";
constexpr const char* kDefaultMappingsPreference = "DefaultMidiMappings";
constexpr int kTooltipDelayMs = 700;
// 40 ms between ticks makes 25 ticks a second.
constexpr int kAnimationIntervalMs = 40;

// The texts of JUCE's audio settings panel, as this program spells them.
constexpr const char* kLocalisedStrings =
    "\"audio device type:\" = \"Audio device type:\"\n"
    "\"audio buffer size:\" = \"Audio buffer size:\"\n"
    "\"sample rate:\" = \"Sample rate:\"\n"
    "\"device:\" = \"Device:\"\n"
    "\"active midi inputs:\" = \"Active midi inputs:\"\n"
    "\"active output channels:\" = \"Active output channels:\"\n";


// Why a layout text would end the process in the description, or empty
// when it is fit to read: the description treats its own layout as checked
// at build time, while the store it comes from is a file on disk.
std::string layoutProblem(const ResourceSource& source) {
    std::string text;
    // A missing resource and an empty one both leave the text empty and get the same answer.
    if (std::unique_ptr<UStream> stream = source.open(kLayoutResource)) text = stream->readAll();
    if (text.empty()) return "the editor layout is missing";
    std::string reason;
    const std::unique_ptr<juce::XmlElement> root = parseOutsideXml(text, XmlLimits{}, &reason);
    if (root == nullptr) return "the editor layout does not read: " + reason;
    const juce::XmlElement* defs = nullptr;
    // There is no break, so the last "defs" child is used if there are several; the same holds for
    // "themes" below.
    for (const auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase("defs")) defs = child;
    const juce::XmlElement* themes = nullptr;
    if (defs != nullptr)
        for (const auto* child : defs->getChildIterator())
            if (child->getTagName().equalsIgnoreCase("themes")) themes = child;
    if (themes == nullptr) return "the editor layout has no themes";
    juce::StringArray seen;
    for (const auto* theme : themes->getChildIterator()) {
        if (!theme->getTagName().equalsIgnoreCase("theme")) continue;
        const juce::String fallback = theme->getStringAttribute("fallback");
        // A fallback has to name the path of a theme listed earlier. With paths "a" then "b", "b"
        // may fall back on "a", but "a" falling back on "b" is refused. The theme's own path is
        // added after this check, so it cannot name itself either.
        if (fallback.isNotEmpty() && !seen.contains(fallback))
            return "the editor layout's theme fallback " + fallback.toStdString() + " is unknown";
        seen.add(theme->getStringAttribute("path"));
    }
    if (seen.isEmpty()) return "the editor layout has no themes";
    return {};
}

// The library's embedded resources also hold texts; pictures are PNG or JPEG.
bool isPictureName(const std::string& name) {
    // Lower case first, so "Piano.PNG" counts as a picture too.
    const juce::String lower = displayTextFromOutside(name).toLowerCase();
    return lower.endsWith(".png") || lower.endsWith(".jpg") || lower.endsWith(".jpeg");
}

}  // namespace

// The UILink base starts without a parent because hub_ is a member and does not exist yet when the
// base is built. The hub needs the undo manager, which needs aup_, so they are set up in that
// order. attachAsRoot comes last: links built on this one from then on copy a valid manager and
// services address.
SonavireUIManager::SonavireUIManager(UIProcessor& processor) : UILink(nullptr), processor_(processor) {
    undo_ = std::make_unique<UndoManager>(aup_);
    hub_.setup(&aup_, undo_.get(), &processor_.getPresetLibraryView(), &processor_.getMidiMappingsManager());
    services_.windowMessages = &poster_;
    services_.activeNoteEditWindow = [] { return findActiveNoteEditWindow(); };
    attachAsRoot(hub_, this, &services_);
}

// Runs once; a second call trips the assertion. The order matters: the resource store precedes the
// look and feel, the notification backend precedes the layout check that may post to it, and the
// preferences precede the parts that load from them. A failed layout does not stop the setup; it
// leaves layout_ null, and createEditor() then refuses.
void SonavireUIManager::initialise() {
    checkGuard();
    QNDL_ASSERT(!initialised_);
    initialised_ = true;
    // JUCE takes ownership of the new mappings object and deletes it when it is replaced.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(kLocalisedStrings, false));
    AnimationTimerManager::retainInstance(kAnimationIntervalMs);
    UIRes::createInstance();
    // The store first: the look and feel reads its window-button pictures
    // from it as it is made.
    attachResourceStore();
    SnvLookAndFeel::retainInstance();
    // Lets the destructor release the shared instances just when this manager has retained them,
    // as it may be destroyed without ever being initialised.
    sharedToolkitRetained_ = true;
    // Connected for later list changes; the direct call below handles the names already there.
    processor_.getPresetsManager().listsChanged.connect(this, &SonavireUIManager::registerInstrumentPictures);
    registerInstrumentPictures();

    hostAutomation_ = processor_.createHostAutomation(*this);
    if (hostAutomation_ != nullptr) hostAutomation_->resize();

    commands_ = std::make_unique<juce::ApplicationCommandManager>();
    // JUCE calls back into getAllCommands() and getCommandInfo() here to learn the commands and
    // their default keys.
    commands_->registerAllCommandsForTarget(this);
    commands_->setFirstCommandTarget(this);
    editorKeys_ = std::make_unique<EditorKeys>(*this);

    notifications_ = std::make_unique<JuceNotificationBackend>();
    // Set before openLayout(), or the notice about a bad layout would go to standard error instead
    // of the panel's backend.
    services_.notifications = notifications_.get();

    if (!openLayout()) {
        Notification missing;
        missing.displaySeconds = 0;
        missing.text = "The editor cannot open: its layout is missing or damaged. Please reinstall Sonavire LUMO.";
        (void)postNotification(missing);
    }

    freeze_ = std::make_unique<FreezeFilter>();
    changeTracker_ = std::make_unique<PresetChangeTracker>(this);
    changeTracker_->update();
    abCompare_ = std::make_unique<PresetABCompare>(this);
    abCompare_->storeCurrent();
    presetFilter_ = std::make_unique<PresetFilter>();

    preferences_ = Preferences::acquire();
    // Links share the address of services_, not a copy, so those built earlier see the preferences
    // from here on as well.
    services_.preferences = &preferences_->getProperties();
    freeze_->loadSelection(*preferences_);
    presetFilter_->loadFromPreferences(*preferences_);

    cpuHistory_ = std::make_unique<CpuLoadHistory>();
    if (preferences_->getBool(kTooltipsPreference, true)) {
        tooltips_ = std::make_unique<juce::TooltipWindow>(nullptr, kTooltipDelayMs);
    }
    // Makes the next paramsChanged() schedule a fresh undo history, whatever notifications came
    // during the setup.
    historyStarted_ = false;
    const std::string defaultMappings =
        preferences_->getProperties().getValue(kDefaultMappingsPreference).toStdString();
    mappingSelection_ = processor_.createMappingSelection(*this, defaultMappings);
    midiLearnActive_ = false;
    windowManager_ = std::make_unique<DetachableWindowManager>();
}

// The layout serves as the probe: a source that already holds it is kept. If the processor has no
// store to give, the present source stays too, and openLayout() reports the missing layout.
void SonavireUIManager::attachResourceStore() {
    UIRes* pictures = UIRes::getInstance();
    if (!pictures->resourceSource().contains(kLayoutResource)) {
        if (std::unique_ptr<ResourceSource> store = processor_.openResourceStore())
            pictures->setResourceSource(std::move(store));
    }
}

// The text is checked before XUIDescription is built, since that class would end the process on a
// bad one. On failure layout_ stays null, which the theme and editor methods test for.
bool SonavireUIManager::openLayout() {
    UIRes* pictures = UIRes::getInstance();
    const std::string problem = layoutProblem(pictures->resourceSource());
    if (!problem.empty()) {
        warningNotice("%s", problem.c_str());
        return false;
    }
    layout_ = std::make_unique<XUIDescription>();
    return true;
}

SonavireJuceGUI* SonavireUIManager::createEditor() {
    checkGuard();
    if (editor_ != nullptr) {
        // A host may ask twice; the open editor stays the only one.
        warningNotice("the editor is open already: a second one is refused");
        return nullptr;
    }
    if (!initialised_ || layout_ == nullptr) {
        warningNotice("the editor cannot open without its layout");
        return nullptr;
    }
    auto* editor = new SonavireJuceGUI(processor_.audioProcessor(), this);
    // Recorded before the panels are built, so that a link asking the manager for the editor
    // meanwhile finds it.
    editor_ = editor;
    editor->buildPanels();
    // Tells the new panels about all groups, so they start from the current values.
    notifyParamGroupChanged(false, group::kAll);
    if (notifications_ != nullptr) {
        if (JuceNotificationComponent* panel = notifications_->panel()) {
            editor->addChildComponent(panel);
            panel->layoutPanel();
        }
    }
    if (abCompare_ != nullptr) abCompare_->editorOpened();
    // Comes after the build, so posted window messages reach an editor that has its panels. The
    // caller owns the returned editor; the manager keeps a plain pointer until releaseEditor().
    poster_.setEditor(editor);
    return editor;
}

void SonavireUIManager::releaseEditor() {
    // The poster forgets the editor first, so no later message is sent to a window being
    // destroyed.
    poster_.setEditor(nullptr);
    editor_ = nullptr;
    if (notifications_ != nullptr)
        if (JuceNotificationComponent* panel = notifications_->panel()) {
            // The panel belongs to the notification backend and outlives the editor, so it is
            // taken out of its parent before that goes. The layout call then has to cope without
            // one.
            if (juce::Component* parent = panel->getParentComponent()) parent->removeChildComponent(panel);
            panel->layoutPanel();
        }
}

// The settings are saved first, while the preferences, commands, filter and mapping selection
// still exist. Each save tests its parts, as initialise() may not have run. Links built on this
// manager go before the hub is left, and the shared toolkit is released after the objects made
// with it here.
SonavireUIManager::~SonavireUIManager() {
    // Turns weak references to the manager null before any part of it is taken down.
    masterReference.clear();
    checkGuard();
    cpuHistory_.reset();
    if (windowManager_ != nullptr) windowManager_->setKeyListener(nullptr);
    windowManager_.reset();
    if (commands_ != nullptr && preferences_ != nullptr) saveKeyMappings();
    checkGuard();
    if (presetFilter_ != nullptr && preferences_ != nullptr) presetFilter_->saveToPreferences(*preferences_);
    checkGuard();
    // Written under the key that initialise() reads, so the next instance starts with the same
    // default set.
    if (mappingSelection_ != nullptr && preferences_ != nullptr)
        preferences_->getProperties().setValue(kDefaultMappingsPreference,
                                               displayTextFromOutside(mappingSelection_->defaultSetName()));
    tooltips_.reset();
    mappingSelection_.reset();
    changeTracker_.reset();
    abCompare_.reset();
    presetFilter_.reset();
    freeze_.reset();
    layout_.reset();
    if (sharedToolkitRetained_) SnvLookAndFeel::releaseInstance();
    // Cleared before the release, so no link can reach the preferences through the services once
    // this manager has given them up.
    services_.preferences = nullptr;
    if (preferences_ != nullptr) preferences_->release();
    preferences_ = nullptr;
    // Has to be explicit: hub_ is a member and is destroyed before the UILink base, whose own
    // cleanup would come too late.
    detachFromHub();
    editorKeys_.reset();
    commands_.reset();
    hostAutomation_.reset();
    undo_.reset();
    services_.notifications = nullptr;
    notifications_.reset();
    if (sharedToolkitRetained_) AnimationTimerManager::releaseInstance();
    disconnectAll();
    checkGuard();
}

juce::String SonavireUIManager::currentThemeName() const {
    return layout_ != nullptr ? layout_->getCurrentThemeName() : juce::String();
}

void SonavireUIManager::broadcastParamChanges(const ParamGroupMask& groups) { notifyParamsChanged(false, groups); }

void SonavireUIManager::addLatestMidiEvents(const std::vector<TimedMidiMsg>& events) {
    latestEvents_.add(events);
    hub_.notifyMidiEvents(this, events, false);
}

void SonavireUIManager::collectCpuLoad() {
    if (cpuHistory_ != nullptr) cpuHistory_->collect(aup_);
}

void SonavireUIManager::timerTick() {
    checkGuard();
    // A negative last time means no earlier tick, so the first call just records the clock.
    // Afterwards the undo manager gets the elapsed milliseconds: from 10.00 to 10.04 seconds it is
    // told 40. When the coarse clock has not moved, nothing is sent and no time is lost.
    const double now = coarseClockSeconds();
    if (lastTickSeconds_ >= 0.0 && now > lastTickSeconds_)
        undo_->tick(static_cast<std::int32_t>(std::lround((now - lastTickSeconds_) * 1000.0)));
    lastTickSeconds_ = now;
}

// The first change after initialise() schedules a reset of the undo history, so steps count from
// the state then in force. Later calls matter here just for the instrument identity, which selects
// the theme.
void SonavireUIManager::paramsChanged(const ParamGroupMask& groups) {
    if (!historyStarted_) {
        undo_->scheduleReset(0);
        historyStarted_ = true;
    }
    if (groups.testGroup(group::kInstrumentIdentity)) followInstrumentTheme();
}

void SonavireUIManager::followInstrumentTheme() {
    if (layout_ == nullptr) return;
    InstrumentId identity;
    {
        // The lock covers the copy of the identity and nothing more; the library search and the
        // theme switch work on the copy.
        const AupLock lock(aup_, aup_level::kValues);
        identity = aup_.userValues().instrument;
    }
    const InstrumentEntry* entry = findInstrumentEntry(processor_.getPresetsManager().instruments, identity);
    if (entry == nullptr) return;
    const juce::String theme = instrumentThemeName(entry->instrumentClass, entry->id.name);
    // An unknown instrument or a theme the layout lacks leaves the current theme in place.
    if (layout_->findTheme(theme) == nullptr) {
        warningNotice("the editor layout has no theme %s", theme.toRawUTF8());
        return;
    }
    layout_->setTheme(theme);
}

void SonavireUIManager::registerInstrumentPictures() {
    PresetsManager& library = processor_.getPresetsManager();
    UIRes* pictures = UIRes::getInstance();
    for (const std::string& name : library.resourceNames) {
        // This runs again at each list change, so pictures registered earlier are skipped. An
        // empty one is not registered and is therefore tried, and reported, again next time.
        if (!isPictureName(name) || pictures->isImageRegistered(name)) continue;
        std::vector<char> bytes;
        library.getEmbeddedResource(name, bytes);
        if (bytes.empty()) {
            warningNotice("the instrument picture %s is empty", name.c_str());
            continue;
        }
        (void)pictures->registerImageData(name, bytes.data(), bytes.size());
    }
}

void SonavireUIManager::randomizeSound(float amount) {
    checkGuard();
    // Held until the method returns, so the new values, the notification call and the snapshot
    // request fall under one lock.
    const AupLock lock(aup_, aup_level::kValues);
    randomizeSoundParams(aup_, currentThemeName(), amount, freeze_.get(), &frand);
    if (editor_ != nullptr) editor_->shakeMainWindow();
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
    undo_->scheduleSnapshot(0);
}

// The sign gives the direction and the size the kind: 1 and -1 step through presets, 2 and -2
// through instruments. Before initialise() there is no filter and nothing happens.
void SonavireUIManager::stepPreset(int step) {
    if (presetFilter_ == nullptr) return;
    // The filtered list points into the preset manager's copies: it lives
    // for this call only, never across a timer tick that may refresh them.
    PresetLoader loader(processor_.getPresetsManager(), *this, freeze_.get());
    (void)loadNextPreset(loader, *presetFilter_, step);
}

// ----- preset saving -----

bool SonavireUIManager::saveLivePreset(bool saveAs) {
    checkGuard();
    // The dialog is handed over as a callback, so savePreset can ask for a name without knowing
    // how the editor does it. The callback refers to this manager, which must still exist when it
    // runs.
    return savePreset(processor_.getPresetsManager(), *this, saveAs, [this] { openSaveAs(); });
}

void SonavireUIManager::openSaveAs() {
    if (editor_ == nullptr) {
        postNotification({10, 5, "Saving the preset under a new name needs the editor window: open it and save again.",
                          -1});
        return;
    }
    openSaveAsDialog(*this, nullptr);
}

// ----- commands -----

bool SonavireUIManager::invokeCommand(int commandId) {
    // Goes straight to perform() instead of through the command manager, so the answer is
    // perform()'s own: false for an unknown id.
    const InvocationInfo info(commandId);
    return perform(info);
}

// The manager is the first target JUCE asks; for a command it does not list, the search goes on
// with the default component's target.
juce::ApplicationCommandTarget* SonavireUIManager::getNextCommandTarget() {
    return juce::ApplicationCommandManager::findDefaultComponentTarget();
}

void SonavireUIManager::getAllCommands(juce::Array<juce::CommandID>& commands) {
    for (int id : listedCommandIds()) commands.add(id);
}

void SonavireUIManager::getCommandInfo(juce::CommandID commandId, juce::ApplicationCommandInfo& result) {
    // An id without a row leaves the result as JUCE passed it in.
    if (const CommandRow* row = findCommandRow(commandId)) describeCommand(*row, result);
}

void SonavireUIManager::loadKeyMappings() {
    // The qndl:: prefix is needed because this method's name hides the free function of the same
    // name.
    if (commands_ != nullptr && services_.preferences != nullptr)
        (void)qndl::loadKeyMappings(*commands_->getKeyMappings(), *services_.preferences);
}

// A state other than 0 or 1 changes nothing and just reports. Switching on twice keeps the
// existing window. Before the preferences are there the window still changes, but the choice is
// not stored.
bool SonavireUIManager::switchTooltips(int state) {
    if (state == 0 || state == 1) {
        if (preferences_ != nullptr) preferences_->getProperties().setValue(kTooltipsPreference, state == 1);
        if (state == 0)
            tooltips_.reset();
        else if (tooltips_ == nullptr)
            tooltips_ = std::make_unique<juce::TooltipWindow>(nullptr, kTooltipDelayMs);
    }
    return tooltips_ != nullptr;
}

void SonavireUIManager::saveKeyMappings() {
    if (commands_ != nullptr && services_.preferences != nullptr)
        qndl::saveKeyMappings(*commands_->getKeyMappings(), *services_.preferences);
}

bool SonavireUIManager::perform(const InvocationInfo& info) {
    checkGuard();
    switch (info.commandID) {
        case kCmdNextPreset: stepPreset(1); break;
        case kCmdPreviousPreset: stepPreset(-1); break;
        case kCmdNextInstrument: stepPreset(2); break;
        case kCmdPreviousInstrument: stepPreset(-2); break;
        case kCmdSavePreset: (void)saveLivePreset(false); break;
        case kCmdSavePresetAs: (void)saveLivePreset(true); break;
        case kCmdPresetManager: showPresetManagerWindow(window_mode::kToggle); break;
        case kCmdMicrophones: showSoundRecordingWindow(window_mode::kToggle); break;
        case kCmdParameterFreeze: showFreezeFilterWindow(window_mode::kToggle); break;
        case kCmdVirtualKeyboard: showKeyboard(window_mode::kToggle); break;
        // The empty pair lets showNoteEditWindow() choose from the preference or the list. The two
        // commands below step by 1 or -1 from that choice and, having no window to give, reuse the
        // active one.
        case kCmdNoteEdit: showNoteEditWindow({}, window_mode::kToggle, nullptr, 0); break;
        case kCmdNoteEditNext: showNoteEditWindow({}, window_mode::kShow, nullptr, 1); break;
        case kCmdNoteEditPrevious: showNoteEditWindow({}, window_mode::kShow, nullptr, -1); break;
        case kCmdUndo:
        case kCmdRedo:
            (void)undo_->step(info.commandID == kCmdUndo ? -1 : 1);
            // Sent whatever step() returned, so the listeners refresh even when there was nothing
            // to undo or redo.
            notifyParamGroupChanged(false, group::kAllButStatusFigures);
            break;
        case kCmdABSwitch:
            if (abCompare_ != nullptr) {
                abCompare_->checkGuard();
                abCompare_->swap();
            }
            break;
        case kCmdABCopy:
            if (abCompare_ != nullptr) {
                abCompare_->checkGuard();
                abCompare_->storeCurrent();
            }
            break;
        case kCmdRandomize: randomizeSound(1.0f); break;
        case kCmdAbout: showOptionsDialog(window_mode::kShow, "About"); break;
        // False tells the caller that the command was not handled here.
        default: return false;
    }
    return true;
}

}  // namespace qndl
