// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the GUI tests: JUCE's GUI is started for the whole run.
// Death tests re-run the executable for each case ("threadsafe"), since
// JUCE has threads of its own by then.
// The run counts as a program of its own to JUCE, which then sets up the X
// connection for threads and with error handlers: on a bare virtual display
// (no window manager) Xlib's default handler would end the process at the
// first property a window manager would have defined.
// The X libraries stay mapped for the leak checker (x_library_leaks).
// No test opens a real box or menu: a box that no test answers is modal and
// would take the mouse from every later test. Boxes go to standard error
// and menus are dismissed unless a test installs a presenter of its own.
#include "gui/message_presenter.h"
#include "tests/support/x_library_leaks.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace {

juce::JUCEApplicationBase* noApplication() { return nullptr; }

class PrintingPresenter : public qndl::MessagePresenter {
public:
    void showMessage(qndl::MessageIcon, const juce::String& title, const juce::String& text) override {
        std::fprintf(stderr, "box: %s: %s\n", title.toRawUTF8(), text.toRawUTF8());
    }
    void showMenu(const juce::PopupMenu&, juce::Component*, std::function<void(int)> callback) override {
        if (callback) callback(0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qndl::test::keepXLibrariesMapped();
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI juce;
    PrintingPresenter presenter;
    qndl::setMessagePresenter(&presenter);
    const int status = RUN_ALL_TESTS();
    qndl::setMessagePresenter(nullptr);
    return status;
}
