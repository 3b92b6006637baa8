// SPDX-License-Identifier: GPL-3.0-or-later
// What a GUI test stands on (GuiTestWorld): a fresh picture cache reading
// from an in-memory resource source, the shared look and feel with DejaVu
// Sans as its typeface, the shared 40 ms animation timer, and a presenter
// that records every box instead of showing it. Everything goes when the
// world goes, so each test starts clean.
//     GuiTestWorld world;
//     world.resources().add("ui/interface.build.xml", layoutText);
//     XUIDescription description;
#pragma once

#include "gui/memory_resource_source.h"
#include "gui/message_presenter.h"
#include "tests/support/recording_presenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace qndl::test {

// Which parts a world brings up (the look and feel needs the cache).
struct GuiTestWorldOptions {
    bool lookAndFeel = true;
    bool animationTimer = true;
};

class GuiTestWorld {
public:
    explicit GuiTestWorld(GuiTestWorldOptions options = {});
    ~GuiTestWorld();
    GuiTestWorld(const GuiTestWorld&) = delete;
    GuiTestWorld& operator=(const GuiTestWorld&) = delete;

    MemoryResourceSource& resources() { return *resources_; }
    RecordingPresenter& boxes() { return boxes_; }

private:
    RecordingPresenter boxes_;
    MemoryResourceSource* resources_;  // owned by the picture cache
    GuiTestWorldOptions options_;
};

// "color" entries for the six colours the look and feel takes from a theme,
// so that a layout's first theme leaves no colour missing.
std::string lookAndFeelColourEntries();

// The typeface every test and tool draws text in.
void useTestTypeface(juce::LookAndFeel& lookAndFeel);

// Delivers every message already waiting on the message loop (async
// calls, posted commands) and returns; tests only, never the program.
void runPendingMessages();

// A mouse event on the component at a point in its own coordinates, by the
// main mouse source at this moment.
juce::MouseEvent mouseEventOn(juce::Component& component, juce::Point<float> at = {},
                              juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));

// PNG bytes of a picture (for resources and registered pictures).
std::string pngBytes(const juce::Image& picture);
// A picture filled with one colour.
juce::Image solidImage(int width, int height, juce::Colour colour);

}  // namespace qndl::test
