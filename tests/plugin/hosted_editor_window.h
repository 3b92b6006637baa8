// SPDX-License-Identifier: GPL-3.0-or-later
// A host's editor window for the hosted editor tests: a top-level window
// on the test's private display that holds the editor JUCE's hosting makes
// for a loaded plug-in (the plug-in's own X window embedded in it) and
// follows the editor's size, as a host's window does when the plug-in asks
// to be resized.
// Threads: message.
//
//     test::HostedEditorWindow window(*plugin);
//     ASSERT_TRUE(window.waitForFirstPaint(x));
//     juce::Image shot = x.capture(window.nativeWindow());
#pragma once

#include "tests/plugin/x11_session.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>

namespace qndl::test {

class HostedEditorWindow : public juce::Component, private juce::ComponentListener {
public:
    explicit HostedEditorWindow(juce::AudioPluginInstance& plugin) {
        editor_.reset(plugin.createEditorIfNeeded());
        if (editor_ == nullptr) return;
        addAndMakeVisible(*editor_);
        editor_->addComponentListener(this);
        setSize(editor_->getWidth(), editor_->getHeight());
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setTopLeftPosition(20, 20);
        setVisible(true);
    }
    ~HostedEditorWindow() override {
        if (editor_ != nullptr) editor_->removeComponentListener(this);
        editor_.reset();
        removeFromDesktop();
    }

    bool hasEditor() const { return editor_ != nullptr; }
    juce::AudioProcessorEditor& editor() { return *editor_; }
    unsigned long nativeWindow() const { return reinterpret_cast<unsigned long>(getWindowHandle()); }

    // Pumps until the server shows the editor painted in the window: most
    // of it neither the window's black nor one colour; at most `seconds`.
    //
    // JUCE 7.0.5's LV2 host embeds the plug-in's window in a window of its
    // own that starts at 1 x 1 and takes the plug-in window's size only
    // from that window's configure events, which it hears once it has seen
    // the window made. When the plug-in's window reached its size first
    // (the two X connections race), the host's window stays 1 x 1 and the
    // editor, painting all along, never shows. Each half second without a
    // picture the test nudges a window clipped that way, as a user's
    // desktop would configure it.
    // With an `area`, only that rectangle of the window has to look painted.
    bool waitForFirstPaint(XSession& x, double seconds = 20.0, juce::Rectangle<int> area = {}) {
        double nextNudge = juce::Time::getMillisecondCounterHiRes() + 500.0;
        return pumpUntil(
            [&] {
                const juce::Image shot = x.capture(nativeWindow());
                if (looksPainted(area.isEmpty() || !shot.isValid() ? shot : shot.getClippedImage(area))) return true;
                if (juce::Time::getMillisecondCounterHiRes() > nextNudge) {
                    x.nudgeClippedChildren(nativeWindow());
                    nextNudge += 500.0;
                }
                return false;
            },
            seconds);
    }
    static bool looksPainted(const juce::Image& shot) {
        if (!shot.isValid()) return false;
        int samples = 0, painted = 0;
        std::set<juce::uint32> colours;
        for (int y = 0; y < shot.getHeight(); y += 5)
            for (int x = 0; x < shot.getWidth(); x += 5) {
                const juce::Colour c = shot.getPixelAt(x, y);
                ++samples;
                painted += c != juce::Colours::black ? 1 : 0;
                if (colours.size() < 16) colours.insert(c.getARGB());
            }
        return colours.size() >= 8 && painted * 10 >= samples * 8;
    }

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override {
        if (wasResized) setSize(editor_->getWidth(), editor_->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor_;
};

}  // namespace qndl::test
