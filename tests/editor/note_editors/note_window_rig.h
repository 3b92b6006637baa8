// SPDX-License-Identifier: GPL-3.0-or-later
// The world of the note window tests: the open editor over the project's
// layout with an 88-key instrument (keys 21 to 108, the reference key at
// index 39) in the engine status, the pairs by their main or curve key,
// and the window the editor shows for a pair.
// Threads: message
#pragma once

#include "editor/note_editors/note_bar_graph.h"
#include "editor/note_editors/note_graph_viewport.h"
#include "editor/note_editors/note_param_window.h"
#include "gui/detachable_window_manager.h"
#include "params/records/interpolated_data.h"
#include "params/sync/all_user_params_record.h"
#include "tests/editor/editor_world.h"
#include "tests/editor/main_window/widget_rig.h"
#include "tools/ui_gallery/note_edit_shots.h"

#include <gtest/gtest.h>

namespace qndl::test {

// Opens an editor with a known instrument and gives the note window tests short ways to change
// parameters, announce the changes and find the resulting window. The setters write into the
// shared parameter record and then broadcast a group mask, which is what makes open windows
// rebuild. Opening a pair goes through the manager and the message queue, and the window is then
// found by its title. Code that writes to the record directly has to call announce itself.
inline const ParamRef kStrikePoint(27);
inline const ParamRef kStrikeCurve(28);
inline const ParamRef kDetuneCurve(11);

// Each test makes its own world, so parameter changes and windows do not carry over from one to
// the next.
class NoteWindowWorld {
public:
    // The editor is opened first, so the setters below already reach it. Strike point 0.125 with a
    // constant curve of 1 gives bars of 0.125; a curve of 2 would give 0.25.
    NoteWindowWorld() {
        EXPECT_NE(world.openEditor(), nullptr);
        setKeys(88, 21, 12, 39);
        setMain(kStrikePoint, 0.125f);
        setCurve(kStrikeCurve, 1.0f);
    }

    void setKeys(int count, float firstNote, int perOctave, int reference) {
        fillEngineKeys(world.aup(), count, firstNote, perOctave, reference);
        // Announces the key data group alone, where the parameter setters announce everything
        // except the status figures.
        announce(group::kStatusKeyData);
    }
    void setMain(const ParamRef& key, float value) {
        EXPECT_TRUE(ParamRef::setFloat(key, &world.aup(), value));
        announce(group::kAllButStatusFigures);
    }
    void setCurve(const ParamRef& key, float constant) {
        InterpolatedData curve;
        curve.setConstant(constant);
        EXPECT_TRUE(ParamRef::setCurve(key, &world.aup(), curve));
        announce(group::kAllButStatusFigures);
    }
    void setControlNotes(std::vector<float> notes) {
        {
            // The lock ends with the inner block, before the broadcast, so listeners do not run
            // while it is held.
            const AupLock lock(world.aup(), aup_level::kValues);
            world.aup().userValues().controlNotes = std::move(notes);
        }
        announce(group::kAllButStatusFigures);
    }
    std::vector<float> controlNotes() {
        const AupLock lock(world.aup(), aup_level::kValues);
        // The copy is made before the lock is released, so the caller gets a list that later
        // changes do not touch.
        return world.aup().userValues().controlNotes;
    }
    // Titles can be checked straight after this call, without running pending messages.
    void announce(int code) {
        ParamGroupMask groups;
        groups.setGroup(code);
        world.manager->broadcastParamChanges(groups);
    }
    double value(const ParamRef& key) {
        // A start value that stands out if the read fails and leaves v untouched.
        double v = -99.0;
        EXPECT_TRUE(ParamRef::getValueAsDouble(key, &world.aup(), &v));
        return v;
    }
    InterpolatedData curve(const ParamRef& key) {
        InterpolatedData c;
        EXPECT_TRUE(ParamRef::getCurve(key, &world.aup(), &c));
        return c;
    }

    // Accepts the main or the curve key of a pair: 6 and 7 both lead to the same one.
    static NoteEditParam pairOf(int key) { return findNoteEditParam(ParamRef(static_cast<std::uint16_t>(key))); }
    // This is also the name under which the window manager lists the window, so shown depends on
    // it.
    static juce::String title(const NoteEditParam& pair) {
        return juce::String(NoteEditParam::getDisplayName(pair, "default"));
    }
    DetachableWindowManager& windows() { return *world.manager->windowManager(); }
    // Shows the pair's window as the editor does and returns it.
    NoteParamFineTuneComponent* open(const NoteEditParam& pair, juce::Component* reuse = nullptr) {
        world.manager->showNoteEditWindow(pair, window_mode::kShow, reuse, 0);
        // The window is not certain to be in place until the queued messages have run.
        runPendingMessages();
        return shown(pair);
    }
    // Returns null when no entry has the pair's title, and also when the content is of another
    // type, as with the spectrum pair's window.
    NoteParamFineTuneComponent* shown(const NoteEditParam& pair) {
        DetachableWindowManager::Entry* entry = windows().findEntryByName(title(pair));
        return entry != nullptr ? dynamic_cast<NoteParamFineTuneComponent*>(entry->content.get()) : nullptr;
    }
    // A reference to the live record, so a test can clear it between steps.
    std::vector<std::string>& hostCalls() { return world.world.processor.hostAutomation->calls; }

    EditorWorld world;
};

// The bar of a note in the graph.
inline FTBarGraph::Bar& barOf(FTBarGraph& graph, float note) {
    // Compares floats exactly, so the note must be given just as the graph stores it.
    for (FTBarGraph::Bar& bar : graph.bars)
        if (bar.key == note) return bar;
    // The failure is recorded but the test goes on with the first bar, so the graph must have at
    // least one.
    ADD_FAILURE() << "no bar for " << note;
    return graph.bars.front();
}
inline int centreOf(const FTBarGraph::Bar& bar) { return (bar.x0 + bar.x1) / 2; }

}  // namespace qndl::test
