// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's editor in hosts: the built VST3 and LV2 loaded through
// JUCE's hosting, each test on a private X display of its own, the editor
// embedded in a host window, keys typed through the X server and the
// window captured from the server. Until the processor offers its editor
// (hasEditor) these tests skip.
#include "plugin/processor.h"
#include "tests/plugin/hosted_editor_window.h"
#include "tests/plugin/plugin_host.h"
#include "tests/plugin/x11_session.h"
#include "tests/support/image_compare.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace qndl {
namespace {

// The build's plug-ins offer their editor (the LV2 description names it).
bool builtWithEditor();

using test::PluginFormat;

// The main window's keyboard button, from the editor's top-left corner.
const juce::Point<int> kKeyboardButton{255, 127};

// The capture kept in the build folder for review.
void keepCapture(const juce::Image& shot, const std::string& name) {
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile("hosted_" + name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk()) juce::PNGImageFormat().writeImageToStream(shot, out);
}

class HostedEditor : public ::testing::TestWithParam<PluginFormat> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << "no private X server (Xvfb)";
        host_ = std::make_unique<test::PluginHost>();
        x_ = std::make_unique<test::XSession>();
        ASSERT_TRUE(x_->isOpen());
    }
    void TearDown() override {
        x_.reset();
        host_.reset();
    }
    std::unique_ptr<juce::AudioPluginInstance> load(int block = 256) {
        auto plugin = host_->load(GetParam(), 44100.0, block);
        if (plugin != nullptr && !plugin->hasEditor()) skip_ = "the processor offers no editor yet";
        return plugin;
    }
    std::string name() const { return test::formatName(GetParam()); }

    test::PrivateXServer server_;
    std::unique_ptr<test::PluginHost> host_;
    std::unique_ptr<test::XSession> x_;
    const char* skip_ = nullptr;
};

#define SKIP_WITHOUT_EDITOR() \
    if (skip_ != nullptr) GTEST_SKIP() << skip_

TEST_P(HostedEditor, OpensTenTimesUntilItsFirstPaintAndCloses) {
    auto plugin = load();
    ASSERT_TRUE(plugin != nullptr);
    SKIP_WITHOUT_EDITOR();
    for (int i = 0; i < 10; ++i) {
        test::HostedEditorWindow window(*plugin);
        ASSERT_TRUE(window.hasEditor()) << i;
        ASSERT_TRUE(window.waitForFirstPaint(*x_)) << "opening " << i;
        if (i == 0) keepCapture(x_->capture(window.nativeWindow()), name() + "_first");
    }
    test::pumpFor(0.2);
}

TEST_P(HostedEditor, OpensAndClosesWhileAnotherThreadRendersAndAutomates) {
    auto plugin = load(64);
    ASSERT_TRUE(plugin != nullptr);
    SKIP_WITHOUT_EDITOR();
    plugin->setPlayConfigDetails(0, 2, 44100.0, 64);
    plugin->prepareToPlay(44100.0, 64);
    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        auto& params = plugin->getParameters();
        for (int b = 0; !done.load(); ++b) {
            juce::MidiBuffer midi;
            if (b % 200 == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 48 + b % 24, 0.7f), 0);
            params[b % params.size()]->setValue(static_cast<float>(b % 11) / 10.0f);
            plugin->processBlock(buffer, midi);
            for (int i = 0; i < 64; ++i) finite = finite && std::isfinite(buffer.getSample(0, i));
        }
    });
    for (int i = 0; i < 10; ++i) {
        test::HostedEditorWindow window(*plugin);
        ASSERT_TRUE(window.hasEditor());
        EXPECT_TRUE(window.waitForFirstPaint(*x_)) << "opening " << i;
    }
    done = true;
    audio.join();
    plugin->releaseResources();
    EXPECT_TRUE(finite.load());
}

TEST_P(HostedEditor, TypingKChangesTheHostWindowsHeightByTheKeyboards) {
    auto plugin = load();
    ASSERT_TRUE(plugin != nullptr);
    SKIP_WITHOUT_EDITOR();
    test::HostedEditorWindow window(*plugin);
    const bool painted = window.waitForFirstPaint(*x_);
    if (!painted) keepCapture(x_->capture(window.nativeWindow()), name() + "_unpainted");
    ASSERT_TRUE(painted);
    const juce::Rectangle<int> before = x_->screenBounds(window.nativeWindow());
    x_->click(before.getX() + before.getWidth() / 2, before.getY() + 40);
    x_->typeKey("k");
    ASSERT_TRUE(test::pumpUntil([&] { return x_->screenBounds(window.nativeWindow()).getHeight() != before.getHeight(); },
                                10.0));
    const juce::Rectangle<int> after = x_->screenBounds(window.nativeWindow());
    EXPECT_EQ(after.getWidth(), before.getWidth());
    keepCapture(x_->capture(window.nativeWindow()), name() + "_keyboard_toggled");
    // Typed again, back to the first height.
    x_->typeKey("k");
    EXPECT_TRUE(test::pumpUntil(
        [&] { return x_->screenBounds(window.nativeWindow()).getHeight() == before.getHeight(); }, 10.0));
}

// A host that sets the editor's size (as a host with resizable plug-in
// windows does) cannot resize it: the editor keeps its own size and paints
// the same picture at 1 x 1, at twice its size and back at its own.
TEST_P(HostedEditor, KeepsItsSizeAndPaintsWhateverSizeTheHostSets) {
    auto plugin = load();
    ASSERT_TRUE(plugin != nullptr);
    SKIP_WITHOUT_EDITOR();
    test::HostedEditorWindow window(*plugin);
    ASSERT_TRUE(window.waitForFirstPaint(*x_));
    test::pumpFor(0.5);  // the opening lamp's fade
    const juce::Rectangle<int> own = window.editor().getLocalBounds();
    const juce::Image first = x_->capture(window.nativeWindow());
    for (const juce::Point<int> size : {juce::Point<int>(1, 1), juce::Point<int>(own.getWidth() * 2, own.getHeight() * 2),
                                        juce::Point<int>(own.getWidth(), own.getHeight())}) {
        window.editor().setSize(size.x, size.y);
        window.setSize(size.x, size.y);
        test::pumpFor(0.5);
        if (size.x == 1) continue;
        // A slow machine (the thread-checking build) may show the picture
        // later; the same wait as at opening.
        ASSERT_TRUE(window.waitForFirstPaint(*x_, 20.0, own)) << size.x;
        test::pumpFor(0.3);
        const juce::Image shot = x_->capture(window.nativeWindow());
        ASSERT_TRUE(shot.isValid());
        ASSERT_GE(shot.getWidth(), own.getWidth());
        if (size.x > own.getWidth()) keepCapture(shot, name() + "_host_twice_the_size");
        EXPECT_TRUE(test::imagesMatch(shot.getClippedImage(own), first, "hosted_" + name() + "_host_size_" +
                                      std::to_string(size.x), {8, 0.02}));
    }
}

// What the host shows is what the editor draws: the captured rectangle
// of the hosted editor (first preset, default theme, scale 1, nothing
// sounding, after the opening lamp) against a snapshot of the same editor
// made in this process from the build's store.
TEST_P(HostedEditor, ShowsTheEditorAsItDrawsItself) {
    auto plugin = load();
    ASSERT_TRUE(plugin != nullptr);
    SKIP_WITHOUT_EDITOR();
    // Both prepared, as JUCE's LV2 host prepares its instances: the
    // keyboard shows the keys the instrument has only once it runs.
    plugin->setPlayConfigDetails(0, 2, 44100.0, 256);
    plugin->prepareToPlay(44100.0, 256);
    test::HostedEditorWindow window(*plugin);
    ASSERT_TRUE(window.waitForFirstPaint(*x_));
    test::pumpFor(1.0);
    const juce::Image hosted = x_->capture(window.nativeWindow());

    const test::ScopedEnv bundle("LUMO_BUNDLE_FOLDER", (std::string(LUMO_BUILT_VST3) + "/").c_str());
    std::unique_ptr<juce::AudioProcessor> processor = createLumoProcessor();
    processor->setPlayConfigDetails(0, 2, 44100.0, 256);
    processor->prepareToPlay(44100.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
    ASSERT_TRUE(editor != nullptr);
    editor->addToDesktop(0);
    editor->setVisible(true);
    test::pumpFor(1.0);
    const juce::Image own = editor->createComponentSnapshot(editor->getLocalBounds());
    editor.reset();
    processor->releaseResources();
    processor.reset();
    plugin->releaseResources();
    keepCapture(own, name() + "_in_process");
    ASSERT_EQ(hosted.getBounds(), own.getBounds());
    EXPECT_TRUE(test::imagesMatch(hosted, own, "hosted_" + name() + "_against_in_process"));
}

TEST_P(HostedEditor, OfTwoInstancesTheOneLeftOpenKeepsPainting) {
    auto first = load();
    auto second = load();
    ASSERT_TRUE(first != nullptr && second != nullptr);
    SKIP_WITHOUT_EDITOR();
    // JUCE's own host hands all views one run loop: closing one view must
    // leave the other's events flowing (plugin/formats/CMakeLists.txt).
    auto a = std::make_unique<test::HostedEditorWindow>(*first);
    test::HostedEditorWindow b(*second);
    b.setTopLeftPosition(40, 60);
    ASSERT_TRUE(a->waitForFirstPaint(*x_));
    ASSERT_TRUE(b.waitForFirstPaint(*x_));
    a.reset();
    test::pumpFor(0.3);
    // The remaining editor still answers a click on its keyboard button
    // and paints what it shrinks to.
    const juce::Rectangle<int> before = x_->screenBounds(b.nativeWindow());
    x_->click(before.getX() + kKeyboardButton.x, before.getY() + kKeyboardButton.y);
    const bool changed = test::pumpUntil(
        [&] { return x_->screenBounds(b.nativeWindow()).getHeight() != before.getHeight(); }, 10.0);
    if (!changed) keepCapture(x_->capture(b.nativeWindow()), name() + "_second_instance_unchanged");
    ASSERT_TRUE(changed);
    EXPECT_TRUE(b.waitForFirstPaint(*x_));
    keepCapture(x_->capture(b.nativeWindow()), name() + "_second_instance");
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedEditor, ::testing::Values(PluginFormat::kVst3, PluginFormat::kLv2),
                         [](const ::testing::TestParamInfo<PluginFormat>& info) {
                             return test::formatName(info.param);
                         });

TEST(BuiltLv2Bundle, TheUiDescriptionNamesAnX11UiThatTheHostDoesNotResize) {
    if (!builtWithEditor()) GTEST_SKIP() << "the processor offers no editor yet";
    const std::string manifest = test::readTextFile(std::string(LUMO_BUILT_LV2) + "/manifest.ttl");
    EXPECT_NE(manifest.find("\ta ui:X11UI ;\n"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("rdfs:seeAlso <ui.ttl>"), std::string::npos);
    const std::string ui = test::readTextFile(std::string(LUMO_BUILT_LV2) + "/ui.ttl");
    EXPECT_NE(ui.find("ui:noUserResize"), std::string::npos) << ui;
}


bool builtWithEditor() {
    return test::readTextFile(std::string(LUMO_BUILT_LV2) + "/manifest.ttl").find("ui:X11UI") != std::string::npos;
}

// The Standalone on the test's private display, ended with SIGINT.
class StandaloneRun {
public:
    explicit StandaloneRun(const std::string& home) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            // The system's audio libraries leave blocks behind at exit.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl(LUMO_BUILT_STANDALONE, LUMO_BUILT_STANDALONE, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~StandaloneRun() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status after SIGINT; -1 when it did not exit within ten seconds.
    int interrupt() {
        ::kill(pid_, SIGINT);
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(100 * 1000);
        }
        return -1;
    }
    // Its window of that title once the server shows it painted (the
    // program may make and replace windows while it starts).
    unsigned long waitForPaintedWindow(const test::XSession& x, const std::string& title, double seconds = 40.0) {
        unsigned long found = 0;
        (void)test::pumpUntil(
            [&] {
                for (unsigned long w : x.windowsNamed(title))
                    if (test::HostedEditorWindow::looksPainted(x.capture(w))) found = w;
                return found != 0;
            },
            seconds);
        return found;
    }
    // Its window of that title, once the server shows it.
    unsigned long waitForWindow(const test::XSession& x, const std::string& title, double seconds = 20.0) {
        unsigned long found = 0;
        (void)test::pumpUntil(
            [&] {
                const std::vector<unsigned long> windows = x.windowsNamed(title);
                if (!windows.empty()) found = windows.front();
                return found != 0;
            },
            seconds);
        return found;
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

// Waits until the window's size stays put for a moment; its bounds.
juce::Rectangle<int> settledBounds(const test::XSession& x, unsigned long window) {
    juce::Rectangle<int> last = x.screenBounds(window);
    for (int i = 0; i < 40; ++i) {
        test::pumpFor(0.1);
        const juce::Rectangle<int> now = x.screenBounds(window);
        if (now == last && !now.isEmpty()) return now;
        last = now;
    }
    return last;
}

// The Standalone started on a private display of that scale, its main
// window painted.
struct StandaloneOnItsDisplay {
    explicit StandaloneOnItsDisplay(int scale = 1)
        : server(scale == 1 ? 1280 : 2600, scale == 1 ? 1024 : 2000, scale), standalone(home.path()) {
        window = server.running() && x.isOpen() ? standalone.waitForPaintedWindow(x, "Sonavire LUMO") : 0;
    }
    test::PrivateXServer server;
    test::ScratchDir home;
    StandaloneRun standalone;
    test::XSession x;
    unsigned long window = 0;
};

TEST(HostedStandaloneEditor, ShowsOurEditorAndAnswersItsCommandKeys) {
    if (!builtWithEditor()) GTEST_SKIP() << "the processor offers no editor yet";
    StandaloneOnItsDisplay run;
    ASSERT_NE(run.window, 0u);
    test::XSession& x = run.x;
    StandaloneRun& standalone = run.standalone;
    const unsigned long window = run.window;
    const juce::Rectangle<int> before = settledBounds(x, window);
    keepCapture(x.capture(window), "standalone");
    // One click makes the window the desktop's active one (which hands
    // JUCE's focus to the window itself); the keys still reach the editor.
    x.click(before.getCentreX(), before.getY() + 40);
    x.typeKey("k");
    EXPECT_TRUE(test::pumpUntil([&] { return x.screenBounds(window).getHeight() != before.getHeight(); }, 10.0));
    // Typed right after the window resized itself, with no click between:
    // the editor keeps the keys although the window took the focus.
    x.typeKey("l");
    const unsigned long manager = standalone.waitForWindow(x, "Preset Manager", 10.0);
    EXPECT_NE(manager, 0u);
    EXPECT_EQ(standalone.interrupt(), 0);
}

TEST(HostedStandaloneEditor, AtTwiceTheScreenDensityItIsTwiceTheSize) {
    if (!builtWithEditor()) GTEST_SKIP() << "the processor offers no editor yet";
    juce::Rectangle<int> sizes[2];
    juce::Image shots[2];
    for (int i = 0; i < 2; ++i) {
        StandaloneOnItsDisplay run(i + 1);
        ASSERT_NE(run.window, 0u);
        sizes[i] = settledBounds(run.x, run.window);
        test::pumpFor(0.5);  // the opening lamp's fade
        shots[i] = run.x.capture(run.window);
        keepCapture(shots[i], i == 0 ? "standalone_dpi96" : "standalone_dpi192");
        EXPECT_EQ(run.standalone.interrupt(), 0);
    }
    EXPECT_NEAR(sizes[1].getWidth(), 2 * sizes[0].getWidth(), 4);
    EXPECT_NEAR(sizes[1].getHeight(), 2 * sizes[0].getHeight(), 4);
    // The same picture drawn twice as fine: against the plain one scaled
    // by 2, most pixels agree within a loose tolerance (edges and text are
    // drawn anew at the finer scale).
    const juce::Image doubled = shots[0].rescaled(shots[0].getWidth() * 2, shots[0].getHeight() * 2,
                                                  juce::Graphics::mediumResamplingQuality);
    const juce::Image fine = shots[1].getClippedImage({0, 0, doubled.getWidth(), doubled.getHeight()});
    EXPECT_TRUE(test::imagesMatch(fine, doubled, "hosted_standalone_dpi192_vs_96", {48, 0.15}));
}

}  // namespace
}  // namespace qndl
