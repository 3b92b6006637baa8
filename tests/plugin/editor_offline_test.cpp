// SPDX-License-Identifier: GPL-3.0-or-later
// Offline rendering (a host's bounce) with the editor open: the notice
// over the main window, the output unchanged by the editor, and a render
// that ends while the message thread waits for it.
#include "editor/main_window/main_window.h"
#include "editor/main_window/offline_notice.h"
#include "gui/animation_timer_manager.h"
#include "tests/plugin/plugin_editor_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace qndl {
namespace {

using test::PluginEditorRig;

// An offline render of that many seconds on a thread of its own (a few
// notes at the start), both channels one after the other. The first block
// is rendered before the thread starts.
class OfflineRender {
public:
    OfflineRender(SonavireJucePlugin& p, double seconds)
        : p_(p), blocks_(static_cast<int>(seconds * test::kHostRate / test::kHostBlock)) {
        p_.setNonRealtime(true);
        p_.prepareToPlay(test::kHostRate, test::kHostBlock);
        renderBlock(true);
    }
    void start() {
        thread_ = std::thread([this] {
            for (int b = 1; b < blocks_; ++b) renderBlock(false);
            done_.store(true);
        });
    }
    // Pumps the message loop (timers, animation) until the render is done.
    void pumpUntilDone() {
        while (!done_.load()) {
            test::runPendingMessages();
            juce::Thread::sleep(1);
        }
        thread_.join();
    }
    void join() { thread_.join(); }
    std::vector<float> output;

private:
    void renderBlock(bool first) {
        juce::AudioBuffer<float> buffer(2, test::kHostBlock);
        juce::MidiBuffer midi;
        if (first)
            for (const int note : {48, 60, 64, 67})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(90)), 10);
        p_.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            output.insert(output.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + test::kHostBlock);
    }

    SonavireJucePlugin& p_;
    const int blocks_;
    std::thread thread_;
    std::atomic<bool> done_{false};
};

TEST(PluginEditorOffline, ANoticeShowsTheSecondsAndTheOutputIsTheSameWithoutTheEditor) {
    std::vector<float> withEditor;
    {
        PluginEditorRig rig;
        OfflineRender render(rig.p(), 12.7);
        SonavireJuceGUI* gui = rig.openGui();
        ASSERT_NE(gui, nullptr);
        rig.show();
        BounceInfoComponent& notice = *gui->mainWindow()->bounceInfo();
        rig.tick();
        AnimationTimerManager::runOneTick();  // the notice's clock starts
        render.start();
        render.pumpUntilDone();
        rig.tick();
        AnimationTimerManager::runOneTick();
        EXPECT_TRUE(notice.isVisible());
        // 12.7 s rendered. On a loaded machine the render thread's last
        // tries for the message lock can be refused; their work waits for
        // the next block, so the notice may still show a second or two less.
        const juce::String shown = notice.getText();
        EXPECT_TRUE(shown == "... 12 sec ..." || shown == "... 11 sec ..." || shown == "... 10 sec ...")
            << shown;

        rig.p().setNonRealtime(false);
        juce::AudioBuffer<float> buffer(2, test::kHostBlock);
        juce::MidiBuffer midi;
        rig.p().processBlock(buffer, midi);
        rig.tick();
        AnimationTimerManager::runOneTick();
        EXPECT_FALSE(notice.isVisible());
        withEditor = std::move(render.output);
    }
    PluginEditorRig rig;
    OfflineRender render(rig.p(), 12.7);
    render.start();
    render.pumpUntilDone();
    ASSERT_EQ(render.output.size(), withEditor.size());
    EXPECT_EQ(std::memcmp(render.output.data(), withEditor.data(), withEditor.size() * sizeof(float)), 0);
    float peak = 0.0f;
    for (const float v : withEditor) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.0f);
}

TEST(PluginEditorOffline, ARenderEndsWhileTheMessageThreadWaitsForIt) {
    PluginEditorRig rig;
    OfflineRender render(rig.p(), 0.5);
    ASSERT_NE(rig.openGui(), nullptr);
    rig.show();
    render.start();
    render.join();  // the message thread pumps nothing meanwhile
    rig.tick();
    EXPECT_GT(render.output.size(), 0u);
}

}  // namespace
}  // namespace qndl
