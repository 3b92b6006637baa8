// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's life as a host drives it through the processor: asked for
// before any start, on a wrong thread, twice, opened and closed again and
// again, for an instance whose start failed or whose store is damaged, and
// in a process without a display.
#include "editor/main_window/main_window.h"
#include "editor/main_window/piano_keyboard.h"
#include "editor/notification_panel.h"
#include "editor/notifications.h"
#include "gui/animation_timer_manager.h"
#include "model/engine_front.h"
#include "plugin/engine_owner.h"
#include "plugin/fallback_editor.h"
#include "tests/plugin/plugin_editor_rig.h"
#include "tests/plugin/warning_capture.h"
#include "tests/support/synthetic_mouse.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Opens and closes the plugin's editor through the processor, as a host would, and checks what the
// user gets each time. A rig holds the processor and the open editor; opening also starts the
// instance, so anything that should affect the start has to be arranged before it. A started
// instance gives the full window, a failed one the fallback editor, and either allows one editor
// at a time. Focus and key tests pump the message loop until a result shows. The last test runs
// this same program again as a child process without a display.
extern char** environ;

namespace qndl {
namespace {

using test::PluginEditorRig;

// Set only in the environment of the child process; it is how the headless test knows that it
// should run.
constexpr const char* kHeadlessChild = "LUMO_EDITOR_HEADLESS_CHILD";

TEST(PluginEditorLife, HasAnEditorBeforeAnyStartAndItsCreationStartsTheInstance) {
    PluginEditorRig rig;
    EXPECT_TRUE(rig.p().hasEditor());
    EXPECT_FALSE(rig.p().isStarted());
    SonavireJuceGUI* gui = rig.openGui();
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(rig.p().isStarted());
    EXPECT_EQ(rig.ui().editor(), gui);
    // Not resizable: the main window and the keyboard below it.
    EXPECT_FALSE(gui->isResizable());
    // The keyboard is dereferenced just below, so a null one must stop the test here.
    ASSERT_NE(gui->keyboard(), nullptr);
    EXPECT_EQ(gui->getWidth(), gui->mainWindow()->getWidth());
    EXPECT_EQ(gui->getHeight(), gui->mainWindow()->getHeight() + gui->keyboard()->getHeight());
    // The keyboard is showing at this point, so the toggle hides it and the editor shrinks to the
    // main window alone.
    gui->showKeyboard(window_mode::kToggle);
    EXPECT_EQ(gui->getHeight(), gui->mainWindow()->getHeight());
}

TEST(PluginEditorLife, AnotherThreadGetsNoEditorAndTheWarning) {
    PluginEditorRig rig;
    test::WarningCapture warnings;
    juce::AudioProcessorEditor* made = nullptr;
    std::thread host([&] { made = rig.p().createEditor(); });
    // Joined before made is read, so the other thread has finished writing it.
    host.join();
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(warnings.count("Internal error -- it looks like your host application is showing up the Sonavire LUMO "
                             "GUI on the thread that is not the one used to instanciate the plugin"),
              1);
    // The refused call has still started the instance, and the right thread can open an editor
    // afterwards.
    EXPECT_TRUE(rig.p().isStarted());
    EXPECT_NE(rig.open(), nullptr);
}

TEST(PluginEditorLife, ASecondEditorIsRefusedOnceAndTheNextOpensAfterClosing) {
    PluginEditorRig rig;
    ASSERT_NE(rig.open(), nullptr);
    {
        // The capture lives only around the refused call, so exactly one warning must come from
        // it.
        test::WarningCapture warnings;
        EXPECT_EQ(rig.p().createEditor(), nullptr);
        EXPECT_EQ(warnings.count("second one is refused"), 1);
    }
    rig.close();
    EXPECT_EQ(rig.ui().editor(), nullptr);
    EXPECT_NE(rig.open(), nullptr);
}

TEST(PluginEditorLife, OpensAndClosesThreeTimesAnnouncingEveryGroupOncePerOpening) {
    PluginEditorRig rig;
    rig.p().prepareToPlay(44100.0, 256);
    // Created before the first opening and kept through all three, so its count adds up: 1, 2,
    // then 3.
    test::GroupLog log(rig.ui());
    for (int opening = 1; opening <= 3; ++opening) {
        ASSERT_NE(rig.openGui(), nullptr) << opening;
        rig.show();
        EXPECT_TRUE(rig.editor->isShowing());
        rig.tick(3);
        rig.close();
        // Messages posted during closing are delivered before the count is read, so a late
        // announcement would be seen too.
        test::runPendingMessages();
        EXPECT_EQ(log.everyGroup, opening);
        EXPECT_EQ(rig.ui().editor(), nullptr);
    }
}

TEST(PluginEditorLife, AFailedStartOpensTheFallbackEditorWithTheReason) {
    PluginEditorRig rig;
    // Must come before open(), because opening is what starts the instance and lets the start
    // fail.
    test::useMissingBuiltInFiles();
    test::WarningCapture warnings;
    juce::AudioProcessorEditor* editor = rig.open();
    ASSERT_NE(editor, nullptr);
    // A failed start leaves no UI manager, so this test must not call rig.ui().
    EXPECT_EQ(rig.p().uiManager(), nullptr);
    auto* fallback = dynamic_cast<FallbackEditor*>(editor);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->reason().toStdString(), rig.p().engineOwner().startFailureText());
    EXPECT_TRUE(fallback->reason().startsWith("Sonavire LUMO cannot play: "));
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, FallbackEditor::kWidth, FallbackEditor::kHeight));
    EXPECT_FALSE(editor->isResizable());
    EXPECT_EQ(rig.p().createEditor(), nullptr);  // one at a time here too
    rig.show();
    const juce::Image shot = editor->createComponentSnapshot(editor->getLocalBounds());
    // The corner pixel is taken as the background colour, which holds as long as nothing is drawn
    // there.
    const juce::Colour background = shot.getPixelAt(0, 0);
    int written = 0;
    // Counts the pixels that differ from the corner. The threshold asks only that a fair amount is
    // drawn, so a change of font or wording does not break the test.
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x) written += shot.getPixelAt(x, y) != background ? 1 : 0;
    EXPECT_GT(written, 500) << "the title and the reason are drawn";
    rig.close();
    EXPECT_NE(rig.open(), nullptr);
}

TEST(PluginEditorLife, AWrongDigestOpensTheEditorWithItsNoticeAndDropsKeyboardNotes) {
    PluginEditorRig rig;
    ProcessorOptions options;
    options.expectedDigest = {1, 2, 3, 4, 5, 6, 7, 8};
    // The rig's processor is replaced before anything is opened, since the expected digest is
    // passed in at construction.
    rig.processor = std::make_unique<SonavireJucePlugin>(options);
    test::WarningCapture warnings;
    SonavireJuceGUI* gui = rig.openGui();
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(rig.p().digestFailed());
    EXPECT_EQ(warnings.count("presources.dat"), 1);
    // Looks for a notice that names the file and also has no display time; zero or less means that
    // it does not go away by itself.
    bool noticed = false;
    for (const NotificationBackend::Entry& entry : rig.ui().notifications()->entries())
        noticed = noticed || (entry.notification.text.find("presources.dat") != std::string::npos &&
                              entry.notification.displaySeconds <= 0);
    EXPECT_TRUE(noticed) << "a notice that stays until dismissed";
    EngineEvent note;
    note.note = 60;
    note.value = 0.8f;
    // False tells the caller that the note was not taken.
    EXPECT_FALSE(rig.p().playUIMidiMessage(note));
    // Played on the editor's keyboard: dropped without a word.
    rig.show();
    AnimationTimerManager::runOneTick();
    PianoKeyboardComponent& keys = *gui->keyboard();
    const juce::Point<float> c4 = test::keyPoint(keys, 60).toFloat();
    // Press and release on the same key, with ticks after each so that work done on the timer gets
    // its turn.
    keys.mouseDown(test::mouseAt(keys, c4));
    rig.tick(2);
    keys.mouseUp(test::mouseAt(keys, c4, juce::ModifierKeys(), c4));
    rig.tick(2);
    // Still the one warning from opening: the dropped notes have added none.
    EXPECT_EQ(warnings.count("presources.dat"), 1);
}

TEST(PluginEditorFocus, TheEditorTakesTheKeyboardFocusWhenShownAndOnAClick) {
    PluginEditorRig rig;
    SonavireJuceGUI* gui = rig.openGui();
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(gui->getWantsKeyboardFocus());
    rig.show();
    // Focus arrives through messages from the window system, so this polls for it: at most 200
    // rounds of 5 ms, about a second.
    for (int i = 0; i < 200 && !gui->hasKeyboardFocus(true); ++i) {
        test::runPendingMessages();
        juce::Thread::sleep(5);
    }
    EXPECT_TRUE(gui->hasKeyboardFocus(true)) << "when it shows";
    gui->giveAwayKeyboardFocus();
    // If the focus had stayed, the check after the click would prove nothing.
    ASSERT_FALSE(gui->hasKeyboardFocus(true));
    // A click on a child reaches the editor as a listener of its children.
    gui->mouseDown(test::mouseAt(*gui->mainWindow(), {300.0f, 100.0f}));
    EXPECT_TRUE(gui->hasKeyboardFocus(true)) << "after a click";
}

// The window around the editor (a host's, the Standalone's) takes the
// focus for itself as it becomes active, or JUCE sees nothing focused
// while the keys still arrive (an LV2 host's embedding keeps the X focus):
// the command keys work all the same.
TEST(PluginEditorFocus, TheCommandKeysWorkWhenTheWindowAroundTheEditorTookTheFocus) {
    PluginEditorRig rig;
    SonavireJuceGUI* gui = rig.openGui();
    ASSERT_NE(gui, nullptr);
    // Stands in for the window of a host: a plain component that wants the keyboard focus for
    // itself.
    struct HostWindow : juce::Component {
        HostWindow() { setWantsKeyboardFocus(true); }
    } host;
    host.setSize(gui->getWidth(), gui->getHeight());
    host.addAndMakeVisible(*gui);
    host.addToDesktop(0);
    host.setVisible(true);
    // Waits about a second at most. The final call to done() counts a result that arrives in the
    // very last round.
    const auto pumpUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            test::runPendingMessages();
            juce::Thread::sleep(5);
        }
        return done();
    };
    ASSERT_TRUE(pumpUntil([&] { return gui->hasKeyboardFocus(true); }));
    // The check follows with no messages pumped in between, so the editor must take the focus back
    // within this call.
    host.grabKeyboardFocus();
    EXPECT_TRUE(gui->hasKeyboardFocus(true)) << "taken back from the window";
    // First round with the focus in the editor, second with no component focused at all. Both must
    // react to the same key.
    for (const bool focusedNowhere : {false, true}) {
        if (focusedNowhere) juce::Component::unfocusAllComponents();
        // Read anew in each round, because the key toggles the keyboard: the first round changes
        // the height one way and the second changes it back.
        const int height = gui->getHeight();
        ASSERT_NE(host.getPeer(), nullptr);
        // Delivered to the peer of the outer window, as a real key would be, and not to the editor
        // directly.
        host.getPeer()->handleKeyPress(juce::KeyPress('k', juce::ModifierKeys(), 'k'));
        EXPECT_TRUE(pumpUntil([&] { return gui->getHeight() != height; })) << focusedNowhere;
    }
    // The editor belongs to the rig and not to this window, so it is taken out before the window
    // is destroyed.
    host.removeChildComponent(gui);
}

// The child of the test below, run in a process without a display: a
// started instance and a failed one each give an editor.
TEST(PluginEditorHeadless, BothKindsOfInstanceGiveAnEditor) {
    // In an ordinary run there may be a display, so the test skips itself unless the parent test
    // set the variable.
    if (std::getenv(kHeadlessChild) == nullptr) GTEST_SKIP() << "run by OpensWithoutADisplay in a child process";
    for (const bool failed : {false, true}) {
        PluginEditorRig rig;
        // Makes sure the condition under test really holds before anything is opened.
        ASSERT_EQ(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
        if (failed) test::useMissingBuiltInFiles();
        juce::AudioProcessorEditor* editor = rig.open();
        ASSERT_NE(editor, nullptr) << failed;
        EXPECT_EQ(dynamic_cast<FallbackEditor*>(editor) != nullptr, failed);
        EXPECT_FALSE(editor->isResizable());
        EXPECT_GT(editor->getHeight(), 0);
        rig.close();
    }
}

TEST(PluginEditorLife, OpensWithoutADisplay) {
    const std::string self =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::vector<std::string> environment;
    // Copies the environment without DISPLAY. Searching backwards from position 0 matches only at
    // the start, so a variable that merely contains the text is kept.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment.push_back(*e);
    // Unset, the toolkit would try ":0": a name no server can have.
    environment.push_back("DISPLAY=:no-display");
    environment.push_back(std::string(kHeadlessChild) + "=1");
    // Filled only once the strings are complete: adding another string could move them and leave
    // these pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    // The list has no length; posix_spawn() finds its end by this null pointer.
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=PluginEditorHeadless.*";
    char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    pid_t child = 0;
    // Returns the error number itself, so 0 means that the child was started.
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status is meaningful only after a normal exit, so a crash is told apart first.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    // Zero means no test failed in the child. A skipped test also ends with zero, so the variable
    // set above must reach the child for this to prove anything.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qndl
