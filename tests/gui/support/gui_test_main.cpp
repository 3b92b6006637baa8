// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the GUI tests: JUCE's GUI is started for the whole run.
// Death tests re-run the executable for each case ("threadsafe"), since
// JUCE has threads of its own by then.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
