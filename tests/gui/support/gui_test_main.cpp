// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the GUI tests: JUCE's GUI is started for the whole run.
// Death tests re-run the executable for each case ("threadsafe"), since
// JUCE has threads of its own by then.
// The run counts as a program of its own to JUCE, which then sets up the X
// connection for threads and with error handlers: on a bare virtual display
// (no window manager) Xlib's default handler would end the process at the
// first property a window manager would have defined.
// The X libraries that JUCE loads stay mapped after JUCE lets them go, so
// that the leak checker can name them: what they keep for the process
// (display and screen data) is theirs, not a leak of ours.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\nleak:libXext.so\nleak:libXcursor.so\nleak:libXinerama.so\nleak:libXrender.so\n"
           "leak:libXrandr.so\nleak:libxcb.so\n";
}

namespace {

juce::JUCEApplicationBase* noApplication() { return nullptr; }

void keepXLibrariesMapped() {
    for (const char* name : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1",
                             "libXrandr.so.2"}) {
        (void)dlopen(name, RTLD_LAZY | RTLD_NODELETE);
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    keepXLibrariesMapped();
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
