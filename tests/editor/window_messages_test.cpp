// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages: posted to the open editor in order with their own copies
// of the payload, or dropped at once without one.
#include "editor/notifications.h"
#include "tests/editor/window_message_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qndl {
namespace {

using test::runPendingMessages;

// Writes one line per handled message: its kind, mode and payload.
class RecordingEditor : public juce::MessageListener {
public:
    void handleMessage(const juce::Message& m) override {
        std::string line;
        // The base class supplies the mode as a prefix, so this assignment has to come before the
        // lines that append. A MIDI learn message is not a window message and gets no number: "2
        // keyboard" but "learn LoadPreset Jazz/Warm".
        if (const auto* w = dynamic_cast<const ShowWindowMsg*>(&m)) line = std::to_string(w->mode) + " ";
        if (dynamic_cast<const ShowSoundRecordingWindowMsg*>(&m)) line += "recording";
        if (dynamic_cast<const ShowPresetsManagerWindowMsg*>(&m)) line += "presets";
        if (dynamic_cast<const ShowFreezeFilterWindowMsg*>(&m)) line += "freeze";
        if (dynamic_cast<const ShowKeyboardComponentMsg*>(&m)) line += "keyboard";
        if (const auto* o = dynamic_cast<const ShowOptionsDialogMsg*>(&m)) line += "options " + o->page.toStdString();
        if (const auto* p = dynamic_cast<const ShowParamEditPopupMsg*>(&m)) {
            // The anchor is looked up at delivery and not at posting, so a component deleted in
            // between reads as null and the line says "at editor".
            line += "popup " + p->request.title.toStdString() + (p->request.anchor.get() ? " anchored" : " at editor");
            // An entry is written as its label, both parameter ids and a letter for each offer,
            // for example "[Hardness 17/18 r]" when randomising is offered and MIDI learn is not.
            for (const ParamEditPopupEntry& e : p->request.entries)
                line += " [" + e.label.toStdString() + " " + std::to_string(e.key.id()) + "/" +
                        std::to_string(e.secondKey.id()) + (e.offerRandomise ? " r" : "") +
                        (e.offerMidiLearn ? " m" : "") + "]";
        }
        if (const auto* f = dynamic_cast<const ShowFineTuneWindowMsg*>(&m))
            line += "note edit " + std::to_string(f->pair.curveRef.id()) + (f->window() ? " reuse" : " new");
        if (const auto* l = dynamic_cast<const MidiLearnMessage*>(&m))
            line += "learn " + l->action.name + " " + l->action.s1 + "/" + l->action.s2;
        // Added even when no kind matched, so an unexpected message still shows up as an extra
        // line.
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

// Inheriting the rig gives the tests poster, panel and services by plain name. The base is also
// built before the editor and destroyed after it, so the message loop is there for the editor's
// whole life.
class WindowMessagesTest : public ::testing::Test, protected test::WindowMessageRig {
protected:
    RecordingEditor editor;
};

TEST_F(WindowMessagesTest, EveryKindReachesTheOpenEditorInPostingOrder) {
    // Has to come before the first post, because messages posted without an editor are dropped and
    // not kept for later.
    poster.setEditor(&editor);
    juce::Component anchor;
    ParamEditPopupRequest request{"Hammer", {{"Hardness", ParamRef(17), ParamRef(18), true, false}}, SafeComponentPtr(&anchor)};
    // The same request twice in a row must arrive twice. Merging equal messages would turn two
    // toggles into one.
    panel.showKeyboard(window_mode::kToggle);
    panel.showKeyboard(window_mode::kToggle);
    panel.showSoundRecordingWindow(window_mode::kShow);
    panel.showPresetManagerWindow(window_mode::kHide);
    panel.showFreezeFilterWindow(window_mode::kToggle);
    panel.showOptionsDialog(window_mode::kShow, "MIDI");
    panel.showParamEditPopup(request);
    panel.postMidiLearnMessage(MidiMappingActionData::makeLoadPreset("Jazz", "Warm"));
    // The caller's copies change after posting: the messages keep theirs.
    request.title = "Changed";
    // If the message shared the caller's request, the expected line would lose the "Hammer" title
    // and the entry with 17/18.
    request.entries.clear();
    EXPECT_TRUE(editor.lines.empty());  // delivered on a later turn of the loop
    runPendingMessages();
    // The leading numbers are the modes: 0 for show, 1 for hide and 2 for toggle.
    EXPECT_EQ(editor.lines, (std::vector<std::string>{
                                "2 keyboard", "2 keyboard", "0 recording", "1 presets", "2 freeze", "0 options MIDI",
                                "0 popup Hammer anchored [Hardness 17/18 r]", "learn LoadPreset Jazz/Warm"}));
}

TEST_F(WindowMessagesTest, APopupWhoseAnchorWentOpensAtTheEditorAndAWindowGoneReadsNull) {
    poster.setEditor(&editor);
    // Held by pointer so that both components can be destroyed after posting and before delivery.
    auto anchor = std::make_unique<juce::Component>();
    auto window = std::make_unique<juce::Component>();
    panel.showParamEditPopup(ParamEditPopupRequest{"Pedal", {}, SafeComponentPtr(anchor.get())});
    // The message is created with new and handed over without a delete, because JUCE messages are
    // reference counted.
    poster.post(new ShowFineTuneWindowMsg(window_mode::kShow, NoteEditParam{ParamRef(), ParamRef(11), false},
                                          window.get()));
    anchor.reset();
    window.reset();
    runPendingMessages();
    EXPECT_EQ(editor.lines, (std::vector<std::string>{"0 popup Pedal at editor", "0 note edit 11 new"}));
}

TEST_F(WindowMessagesTest, WithoutAnEditorMessagesAreDeletedAtOnceAndNeverDelivered) {
    // This reference keeps the message alive after the poster lets go of it, so its count can be
    // read and the same message can be posted again.
    const juce::Message::Ptr watched(new ShowKeyboardComponentMsg(window_mode::kShow));
    poster.post(watched.get());
    EXPECT_EQ(watched->getReferenceCount(), 1);  // the poster kept nothing
    panel.showKeyboard(window_mode::kShow);
    // A link without a parent has no services to reach, so its request has to end quietly without
    // a poster.
    test::PanelLink orphan(nullptr);  // no services at all
    orphan.showOptionsDialog(window_mode::kShow, "Audio");
    // Opening an editor now must not bring back the three earlier requests.
    poster.setEditor(&editor);
    runPendingMessages();
    EXPECT_TRUE(editor.lines.empty());

    // Posted with the editor open, its delivery holds the message until handled.
    poster.post(watched.get());
    // One reference is the test's own and the other belongs to the pending delivery, which gives
    // it up once the message is handled.
    EXPECT_EQ(watched->getReferenceCount(), 2);
    runPendingMessages();
    EXPECT_EQ(watched->getReferenceCount(), 1);
    // A single line, although this message was posted twice: the first post was dropped for good.
    EXPECT_EQ(editor.lines, (std::vector<std::string>{"0 keyboard"}));
}

TEST_F(WindowMessagesTest, NotificationsGoToTheBackendOfTheServices) {
    NotificationBackend backend;
    services.notifications = &backend;
    EXPECT_TRUE(panel.postNotification(Notification{10, 5, "Loaded", 3}));
    // An equal notification is refused while the first is still held, so the backend lists one
    // entry below.
    EXPECT_FALSE(panel.postNotification(Notification{10, 5, "Loaded", 3}));
    backend.update();
    panel.hideNotifications(3);
    ASSERT_EQ(backend.entries().size(), 1u);
    EXPECT_EQ(backend.entries()[0].state, NotificationBackend::kShown);
}

}  // namespace
}  // namespace qndl
