// SPDX-License-Identifier: GPL-3.0-or-later
// The note-edit pairs: the fixed list, its lookups and names, and the one
// way of opening, closing and stepping the note edit window.
#include "editor/note_edit_pairs.h"
#include "params/table/param_table.h"
#include "tests/editor/window_message_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qndl {
namespace {

TEST(NoteEditPairsTest, TheListHoldsTheTwentyThreePairsInMenuOrder) {
    ParamTableHolder table;
    std::vector<NoteEditParam> pairs{{ParamRef(1), ParamRef(2), true}};  // emptied first
    getNoteEditParams(pairs);
    ASSERT_EQ(pairs.size(), kNoteEditPairCount);
    std::string ids;
    for (const NoteEditParam& p : pairs)
        ids += std::to_string(p.mainRef.id()) + "/" + std::to_string(p.curveRef.id()) + (p.isFactor ? "x " : "+ ");
    EXPECT_EQ(ids,
              "0/11+ 13/14x 15/16x 17/18x 19/20x 21/22x 0/24+ 25/26x 27/28x 31/32x 33/34x 38/39x 40/41x 42/43x "
              "44/45x 0/47x 49/50x 58/59x 66/67x 61/62+ 56/57+ 64/65+ 6/7+ ");
    EXPECT_EQ(NoteEditParam::getDisplayName(pairs[0], ""), "Detune");
    EXPECT_EQ(NoteEditParam::getDisplayName(pairs[6], ""), "Spectrum Profile");
    EXPECT_EQ(NoteEditParam::getDisplayName(pairs[22], ""), "Volume");
    EXPECT_EQ(NoteEditParam::getKeyName(pairs[22]), "Volume");  // the main key's path
    EXPECT_EQ(NoteEditParam::getKeyName(pairs[0]), "Detune");   // the curve key's without one
}

TEST(NoteEditPairsTest, LookupsByKeyAndByKeyName) {
    ParamTableHolder table;
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    struct Case {
        ParamRef key;
        int pair;  // index into the list; -1: the empty pair
    };
    const Case cases[] = {
        {ParamRef(13), 1}, {ParamRef(14), 1}, {ParamRef(24), 6}, {ParamRef{23, 4098}, 6},
        {ParamRef{23, 4096}, 6}, {ParamRef{23, 4103}, 6}, {ParamRef(11), 0}, {ParamRef(7), 22},
        {ParamRef(), -1},  // no key: no pair, not Detune for its missing main key
    };
    for (const Case& c : cases) {
        const NoteEditParam found = findNoteEditParam(c.key);
        if (c.pair < 0)
            EXPECT_TRUE(found.isEmpty());
        else
            EXPECT_TRUE(found == pairs[static_cast<std::size_t>(c.pair)]) << c.key.id();
    }
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_TRUE(findNoteEditParamByKeyName(NoteEditParam::getKeyName(pairs[i])) == pairs[i]) << i;
    EXPECT_TRUE(findNoteEditParamByKeyName("Nothing").isEmpty());
    EXPECT_TRUE(findNoteEditParamByKeyName("").isEmpty());

    // Only the list's pairs are offered: not the empty pair, nor a listed
    // main key with another curve or flag.
    for (const NoteEditParam& pair : pairs) EXPECT_TRUE(isNoteEditPairOffered(pair));
    EXPECT_FALSE(isNoteEditPairOffered(NoteEditParam{}));
    NoteEditParam mixed = pairs[1];
    mixed.curveRef = pairs[6].curveRef;
    EXPECT_FALSE(isNoteEditPairOffered(mixed));
}

TEST(NoteEditPairsDeathTest, AKeyOfNoPairIsABrokenInvariant) {
    ParamTableHolder table;
    EXPECT_DEATH(findNoteEditParam(ParamRef(29)), "plugin/sonavire_ui_manager:76");  // Character
    EXPECT_DEATH(findNoteEditParam(ParamRef{23, 4104}), "plugin/sonavire_ui_manager:76");
}

class RecordingEditor : public juce::MessageListener {
public:
    void handleMessage(const juce::Message& m) override {
        const auto* f = dynamic_cast<const ShowFineTuneWindowMsg*>(&m);
        ASSERT_NE(f, nullptr);
        received.push_back({f->mode, f->pair.curveRef.id(), f->window()});
    }
    struct Received {
        int32_t mode;
        int curveId;
        juce::Component* window;
    };
    std::vector<Received> received;
};

class ShowNoteEditWindowTest : public ::testing::Test, protected test::WindowMessageRig {
protected:
    ShowNoteEditWindowTest() {
        services.preferences = &preferences;
        services.activeNoteEditWindow = [this] { return active; };
        poster.setEditor(&editor);
    }
    std::vector<RecordingEditor::Received> deliver() {
        test::runPendingMessages();
        return std::exchange(editor.received, {});
    }

    ParamTableHolder table;
    juce::PropertySet preferences;
    juce::Component* active = nullptr;
    RecordingEditor editor;
};

TEST_F(ShowNoteEditWindowTest, ThePairComesFromTheCallerThePreferenceOrTheFirst) {
    struct Case {
        const char* preference;
        NoteEditParam pair;
        int32_t step;
        int curveId;
    };
    const NoteEditParam volume = findNoteEditParam(ParamRef(6));
    const NoteEditParam detune = findNoteEditParam(ParamRef(11));
    const Case cases[] = {
        {"", {}, 0, 11},                         // nothing stored: Detune
        {"Stale Name", {}, 0, 11},               // a name of no pair: Detune
        {"Unison Width", {}, 0, 14},             // the last one used
        {"Unison Width", volume, 0, 7},          // the caller's pair comes first
        {"", detune, -1, 7},                     // back from the first wraps to Volume
        {"", volume, +1, 11},                    // on from the last wraps to Detune
        {"Volume", {}, +1, 11},
    };
    for (const Case& c : cases) {
        preferences.setValue("note_edit", c.preference);
        panel.showNoteEditWindow(c.pair, window_mode::kToggle, nullptr, c.step);
        const auto got = deliver();
        ASSERT_EQ(got.size(), 1u) << c.preference;
        EXPECT_EQ(got[0].curveId, c.curveId) << c.preference;
        EXPECT_EQ(got[0].mode, window_mode::kToggle);
    }
}

TEST_F(ShowNoteEditWindowTest, SteppingReusesTheActiveWindowAndAPairOutsideTheListPostsNothing) {
    juce::Component detached;  // the active top-level note edit window
    juce::Component own;
    active = &detached;
    const NoteEditParam detune = findNoteEditParam(ParamRef(11));
    panel.showNoteEditWindow(detune, window_mode::kShow, nullptr, +1);  // stepping: reuse
    panel.showNoteEditWindow(detune, window_mode::kShow, nullptr, 0);   // not stepping: a new one
    panel.showNoteEditWindow(detune, window_mode::kHide, &own, -1);     // the caller's window stays
    panel.showNoteEditWindow({ParamRef(13), ParamRef(14), false}, window_mode::kShow, nullptr, 0);  // wrong kind
    const auto got = deliver();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].window, &detached);
    EXPECT_EQ(got[0].curveId, 14);
    EXPECT_EQ(got[1].window, nullptr);
    EXPECT_EQ(got[2].window, &own);
    EXPECT_EQ(got[2].mode, window_mode::kHide);

    poster.setEditor(nullptr);  // no editor: nothing happens
    panel.showNoteEditWindow({}, window_mode::kToggle, nullptr, 0);
    poster.setEditor(&editor);
    EXPECT_TRUE(deliver().empty());
}

}  // namespace
}  // namespace qndl
