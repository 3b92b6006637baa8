// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the GUI tests: JUCE's GUI is started for the whole run.
// Death tests re-run the executable for each case ("threadsafe"), since
// JUCE has threads of its own by then.
// The run counts as a program of its own to JUCE, which then sets up the X
// connection for threads and with error handlers: on a bare virtual display
// (no window manager) Xlib's default handler would end the process at the
// first property a window manager would have defined.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

juce::JUCEApplicationBase* noApplication() { return nullptr; }

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
