// SPDX-License-Identifier: GPL-3.0-or-later
// The world of the main-window widget tests: a UI manager over the test
// processor (which records keyboard notes and host-automation calls) whose
// layout is a small one of our own, with one-colour pictures, in the six
// themes; a recorder of the window messages the widgets post; and mouse
// events with a press point, for drags.
#pragma once

#include "editor/ui_link.h"
#include "editor/ui_manager.h"
#include "editor/window_messages.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "tests/editor/ui_manager_rig.h"
#include "tests/editor/window_message_rig.h"
#include "tests/support/synthetic_mouse.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qndl::test {

// The colours of the test pictures: each picture is one colour, so that a
// pixel tells which picture was drawn.
namespace colour {
inline const juce::Colour kSliderBack{0xff202020u};
inline const juce::Colour kKnob{0xffe0e0e0u};
inline const juce::Colour kButton[4] = {juce::Colour(0xff400000u), juce::Colour(0xff800000u),
                                        juce::Colour(0xffc00000u), juce::Colour(0xffff0000u)};
inline const juce::Colour kMeterLevel{0xff00c000u};
inline const juce::Colour kMeterLimiter{0xff0000c0u};
inline const juce::Colour kClip{0xffff8000u};
inline const juce::Colour kKeyboardBack{0xff101010u};
// The "keys" strip: the six key pictures in the places the keyboard cuts.
inline const juce::Colour kWhiteKey{0xfff0f0f0u};
inline const juce::Colour kWhiteDown{0xffa0d0ffu};
inline const juce::Colour kWhiteDownAfterDown{0xff80b0ffu};
inline const juce::Colour kBlackKey{0xff000000u};
inline const juce::Colour kBlackDown{0xff3060a0u};
inline const juce::Colour kBlackBesideDown{0xff303030u};
}  // namespace colour

inline const char* kWidgetLayout = R"(
  <section id="main" x="0" y="0" width="640" height="260">
    <slider id="slider" x="0" y="0" width="120" height="20">
      <background img-src="slider_bg.png"/>
      <rail x="10" y="8" width="100" height="4"/>
      <button x="4" y="2" width="12" height="16"><option mode="standard" img-src="knob.png"/></button>
    </slider>
    <slider id="vslider" orientation="vertical" x="130" y="0" width="20" height="120">
      <background img-src="slider_bg.png"/>
      <rail x="8" y="10" width="4" height="100"/>
      <button x="2" y="4" width="16" height="12"><option mode="standard" img-src="knob.png"/></button>
    </slider>
    <button id="two" x="0" y="30" width="10" height="10">
      <state name="off"><option img-src="b0.png"/></state>
      <state name="on"><option img-src="b1.png"/></state>
    </button>
    <button id="three" x="20" y="30" width="10" height="10">
      <state name="a"><option img-src="b0.png"/></state>
      <state name="b"><option img-src="b1.png"/></state>
      <state name="c"><option img-src="b2.png"/></state>
    </button>
    <button id="pedal" x="40" y="30" width="44" height="84">
      <state name="up"><option img-src="b0.png"/></state>
      <state name="light"><option img-src="b1.png"/></state>
      <state name="half"><option img-src="b2.png"/></state>
      <state name="down"><option img-src="b3.png"/></state>
    </button>
    <section id="vumeter" x="200" y="0" width="130" height="12">
      <section id="vumeter_bar" x="2" y="2" width="101" height="8">
        <foreground img-src="level.png" x="0" y="0"/>
        <limiter img-src="limiter.png" x="0" y="0"/>
      </section>
      <section id="vumeter_clip" x="110" y="2" width="10" height="8">
        <foreground img-src="clip.png" x="0" y="0"/>
      </section>
    </section>
    <section id="bounce_info" x="200" y="40" width="300" height="100"/>
  </section>
  <section id="keyboard" x="0" y="260" width="592" height="70">
    <background img-src="keyboard_bg.png"/>
    <image name="keys" img-src="keys.png" x="0" y="0"/>
  </section>)";

inline std::string picture(int width, int height, juce::Colour fill) {
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), fill);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

inline std::string keysStrip() {
    juce::Image strip(juce::Image::ARGB, 90, 70, true);
    const auto cut = [&strip](int x, int height, juce::Colour fill) { strip.clear({x, 0, 11, height}, fill); };
    cut(15, 70, colour::kWhiteKey);
    cut(26, 70, colour::kWhiteDown);
    cut(37, 70, colour::kWhiteDownAfterDown);
    cut(55, 45, colour::kBlackKey);
    cut(66, 45, colour::kBlackDown);
    cut(77, 45, colour::kBlackBesideDown);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(strip, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

// The layout and pictures, in the picture cache's own source, so that the
// manager reads them instead of the processor's store.
inline void addWidgetLayout(MemoryResourceSource& store) {
    std::string themes;
    for (const char* theme : kEditorThemes) {
        themes += std::string("<theme path='") + theme + "'" +
                  (std::string(theme) == "default" ? "" : " fallback='default'") + "/>";
        store.add(std::string("ui/") + theme + "/colors.xml", "<colors>" + lookAndFeelColours() + "</colors>");
    }
    store.add("ui/interface.build.xml", "<sonavire-ui width='640' height='330'><defs><themes>" + themes +
                                            "</themes><interface/></defs>" + kWidgetLayout + "</sonavire-ui>");
    const auto add = [&store](const char* name, int width, int height, juce::Colour fill) {
        store.add(std::string("ui/default/") + name, picture(width, height, fill));
    };
    add("slider_bg.png", 120, 20, colour::kSliderBack);
    add("knob.png", 12, 16, colour::kKnob);
    for (int i = 0; i < 4; ++i) add(("b" + std::to_string(i) + ".png").c_str(), 10, 10, colour::kButton[i]);
    add("level.png", 101, 8, colour::kMeterLevel);
    add("limiter.png", 101, 4, colour::kMeterLimiter);
    add("clip.png", 10, 8, colour::kClip);
    add("keyboard_bg.png", 592, 70, colour::kKeyboardBack);
    store.add("ui/default/keys.png", keysStrip());
    // The detached windows' buttons, which the manager loads at its start.
    for (const char* name : {"bt_close_black.png", "bt_minimise_black.png", "bt_attach_black.png"})
        add(name, 12, 12, colour::kKnob);
}

// Records the window messages the widgets post, in order.
class MessageRecorder : public juce::MessageListener {
public:
    void handleMessage(const juce::Message& message) override {
        if (const auto* learn = dynamic_cast<const MidiLearnMessage*>(&message)) {
            learnt.push_back(learn->action);
        } else if (const auto* popup = dynamic_cast<const ShowParamEditPopupMsg*>(&message)) {
            popups.push_back(popup->request);
        }
    }
    std::vector<MidiMappingActionData> learnt;
    std::vector<ParamEditPopupRequest> popups;
};

class WidgetParentLink : public UILink {
public:
    explicit WidgetParentLink(UILink* parent) : UILink(parent) {}
    void paramsChanged(const ParamGroupMask&) override {}
};

class WidgetWorld {
public:
    WidgetWorld() {
        addWidgetLayout(*world.pictures.resources);
        manager = world.start();
        manager->windowMessages().setEditor(&messages);
        parent = std::make_unique<WidgetParentLink>(manager.get());
    }
    ~WidgetWorld() {
        manager->windowMessages().setEditor(nullptr);
        parent.reset();
    }

    XUIElement main() { return manager->layout()->getRootElement().findSection("main", false, false); }
    XUIElement keyboard() { return manager->layout()->getRootElement().findSection("keyboard", false, false); }
    Aup& aup() { return manager->aup(); }
    TestHostAutomation& automation() { return *world.processor.hostAutomation; }
    // Delivers the posted window messages to the recorder.
    void deliver() { runPendingMessages(); }

    // A value written elsewhere (the host, MIDI, another window), announced
    // as the processor's parameter sync would.
    void setElsewhere(const ParamRef& key, float value, int code = group::kAllButStatusFigures) {
        EXPECT_TRUE(ParamRef::setFloat(key, &aup(), value));
        announce(code);
    }
    void announce(int code) {
        ParamGroupMask groups;
        groups.setGroup(code);
        manager->broadcastParamChanges(groups);
    }
    // Writes the engine status as the processor's sync would, the change
    // counter moved.
    template <typename Change>
    void status(Change change) {
        const AupLock lock(aup(), aup_level::kStatus);
        EngineStatus& status = aup().engineStatus();
        change(status);
        ++status.changeCounter;
    }

    UIManagerWorld world;
    MessageRecorder messages;
    std::unique_ptr<SonavireUIManager> manager;
    std::unique_ptr<WidgetParentLink> parent;
};

inline juce::ModifierKeys withLeft(int flags) {
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | flags);
}

}  // namespace qndl::test
