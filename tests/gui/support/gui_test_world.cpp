// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/gui/support/gui_test_world.h"

#include "gui/animation_timer_manager.h"
#include "gui/look_and_feel.h"
#include "gui/ui_res.h"

namespace juce {
// JUCE's own one-message step of its event loop (not in its headers).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace qndl::test {

// Brings up the shared GUI objects a test needs and supplies small makers for mouse events,
// pictures and colour entries. The world creates the picture cache first, gives it the in-memory
// source and stores the window-button pictures in it, and then retains the look and feel and the
// timer as the options ask. The destructor goes backwards and deletes the cache last.
juce::MouseEvent mouseEventOn(juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, at, now, 1, false);
}

// The limit of 1000 ends the loop even when handled messages keep posting new ones.
void runPendingMessages() {
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
    }
}


GuiTestWorld::GuiTestWorld(GuiTestWorldOptions options) : options_(options) {
    UIRes::createInstance();
    auto source = std::make_unique<MemoryResourceSource>();
    // The raw pointer is taken before the move, which leaves source empty. It is valid as long as
    // the cache keeps the source.
    resources_ = source.get();
    UIRes::getInstance()->setResourceSource(std::move(source));
    // The window-button pictures the look and feel asks for.
    for (const char* name : {"bt_close_black.png", "bt_minimise_black.png", "bt_attach_black.png"}) {
        resources_->add(std::string("ui/default/") + name, pngBytes(solidImage(12, 12, juce::Colours::black)));
    }
    if (options_.lookAndFeel) {
        SnvLookAndFeel::retainInstance();
        useTestTypeface(*SnvLookAndFeel::getInstance());
    }
    if (options_.animationTimer) AnimationTimerManager::retainInstance(40);
}

GuiTestWorld::~GuiTestWorld() {
    // The stored options decide here too, so the releases match the retains made by the
    // constructor.
    if (options_.animationTimer) AnimationTimerManager::releaseInstance();
    if (options_.lookAndFeel) SnvLookAndFeel::releaseInstance();
    delete UIRes::getInstance();
}

std::string lookAndFeelColourEntries() {
    std::string entries;
    for (const char* name :
         {"menu_bg", "menu_fg", "menu_hl_bg", "menu_hl_fg", "basic_widgets_tint", "clear_window_background"}) {
        entries += std::string("<color name='") + name + "' rgb='#808080'/>";
    }
    return entries;
}

void useTestTypeface(juce::LookAndFeel& lookAndFeel) { lookAndFeel.setDefaultSansSerifTypefaceName("DejaVu Sans"); }

std::string pngBytes(const juce::Image& picture) {
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(picture, out);
    // The size is passed along because PNG bytes contain zeros, at which a plain C string would
    // end.
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

juce::Image solidImage(int width, int height, juce::Colour colour) {
    juce::Image picture(juce::Image::ARGB, width, height, true);
    picture.clear(picture.getBounds(), colour);
    return picture;
}

}  // namespace qndl::test
