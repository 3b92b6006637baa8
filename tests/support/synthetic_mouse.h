// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesised mouse events: one handed to a component (mouseAt), or a
// pointer driven through a window's peer (SyntheticMouse).
// Threads: message
//     test::SyntheticMouse mouse(editor, editor.getWidth(), editor.getHeight());
//     mouse.click(button, {4, 4});
#pragma once

#include "tests/support/message_pump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qndl::test {

// A mouse event on the component at a point of its own, pressed at `down`
// (the press point of a drag; the event's own point when not given).
inline juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> at,
                                juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                std::optional<juce::Point<float>> down = std::nullopt) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, down.value_or(at), now, 1, down.has_value());
}

// The pointer as the window system drives it: events go through the peer of
// a window on the (virtual) display, so JUCE finds the component under the
// pointer and tracks the press point. They come from a pen, whose position
// JUCE's buttons take from the events themselves: the display's own mouse
// pointer is shared by every test running on it, so it is neither moved
// nor read. Keys (ctrl, alt) are set
// as JUCE's record of the keyboard; presses are a second apart, so none
// makes a double click.
class SyntheticMouse {
public:
    SyntheticMouse(juce::Component& window, int width, int height) : window_(window) {
        window_.setBounds(0, 0, width, height);
        window_.addToDesktop(0);
        window_.setVisible(true);
        // Until the window system shows the window, JUCE finds no
        // component under a point of it.
        for (int i = 0; i < 200 && !window_.getPeer()->contains({5, 5}, true); ++i) {
            runPendingMessages();
            juce::Thread::sleep(5);
        }
        // JUCE takes the pen's first event to bring it over the window.
        send(window_, {width - 1, height - 1}, 0);
    }
    ~SyntheticMouse() {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        window_.removeFromDesktop();
    }

    void down(juce::Component& c, juce::Point<int> at, int mods = 0) {
        send(c, at, juce::ModifierKeys::leftButtonModifier | mods);
    }
    void rightDown(juce::Component& c, juce::Point<int> at) { send(c, at, juce::ModifierKeys::rightButtonModifier); }
    void drag(juce::Component& c, juce::Point<int> at, int mods = 0) {
        send(c, at, juce::ModifierKeys::leftButtonModifier | mods);
    }
    void up(juce::Component& c, juce::Point<int> at) { send(c, at, 0); }
    void click(juce::Component& c, juce::Point<int> at, int mods = 0) {
        down(c, at, mods);
        up(c, at);
    }

private:
    void send(juce::Component& c, juce::Point<int> at, int mods) {
        time_ += 1000;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(mods).withoutMouseButtons();
        const juce::Point<int> inWindow = window_.getLocalPoint(&c, at);
        window_.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::pen, inWindow.toFloat(),
                                            juce::ModifierKeys(mods), juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time_);
    }

    juce::Component& window_;
    juce::int64 time_ = juce::Time::currentTimeMillis();
};

}  // namespace qndl::test
