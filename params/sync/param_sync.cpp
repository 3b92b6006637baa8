// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/param_sync.h"

#include "bas/notices.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/same_value.h"

namespace qndl {
namespace {

constexpr const char* kAssertSource = "./param_sync";

// Holds one level of the three copies, real-time first.
class LevelLock {
public:
    LevelLock(const Aup& rt, const Aup& ed, const Aup& last, int mask)
        : a_(rt, mask), b_(ed, mask), c_(last, mask) {}

private:
    AupLock a_, b_, c_;
};

bool samePedals(const PedalValues& a, const PedalValues& b) {
    return a.reserved == b.reserved && sameValue(a.sustainPedal, b.sustainPedal) &&
           sameValue(a.softPedal, b.softPedal) && sameValue(a.sostenutoPedal, b.sostenutoPedal) &&
           sameValue(a.harmonicPedal, b.harmonicPedal) && sameValue(a.pitchBend, b.pitchBend);
}

}  // namespace

ParamSync::ParamSync(Aup* realTime) : realTime_(realTime), last_(std::make_unique<Aup>()) {
    QNDL_ASSERT(realTime_ != nullptr);
}

ParamSync::~ParamSync() = default;

void ParamSync::attachEditor(Aup* editor) {
    QNDL_SPEC_ASSERT(kAssertSource, 39, editor_ == nullptr);
    QNDL_ASSERT(editor != nullptr && editor != realTime_);
    editor_ = editor;
    Aup::copyLevelsFrom(*editor_, *realTime_, aup_level::kAll);
    Aup::copyLevelsFrom(*last_, *editor_, aup_level::kAll);
}

void ParamSync::sync() {
    editorChanges_.clear();
    realTimeChanges_.clear();
    allChanges_.clear();
    if (!editor_) return;
    syncValues();
    syncLists();
    syncPedals();
    syncStatus();
    allChanges_ = editorChanges_;
    allChanges_.uniteWith(realTimeChanges_);
}

// Level 0: the user values (0 to 70), the engine settings (71 to 78) and
// the preset information (80), group by group. Level 2 is held as well: the
// engine front writes the live user values (Strike Point, Mute, Wah Pedal)
// of the real-time copy under that level alone.
void ParamSync::syncValues() {
    Aup& rt = *realTime_;
    Aup& ed = *editor_;
    Aup& last = *last_;
    LevelLock hold(rt, ed, last, aup_level::kValues | aup_level::kPedals);

    ParamGroupMask level;
    level.setGroup(group::kSound, true);
    level.setGroup(group::kPresetInfo, true);

    auto changesAgainstLast = [&level, &last](const Aup& side) {
        ParamGroupMask changed;
        level.compareUserValues(side.userValues(), last.userValues(), changed);
        level.compareEngineSettings(side.engineSettings(), last.engineSettings(), changed);
        level.comparePresetInfo(side.presetInfo(), last.presetInfo(), changed);
        return changed;
    };
    const ParamGroupMask fromRealTime = changesAgainstLast(rt);
    // Groups both sides changed take the real-time value.
    ParamGroupMask fromEditor = changesAgainstLast(ed);
    ParamGroupMask notRealTime = fromRealTime;
    notRealTime.toggleGroup(group::kAll);
    fromEditor.intersectWith(notRealTime);

    auto carry = [](const ParamGroupMask& groups, const Aup& from, Aup& to) {
        groups.copyUserValues(from.userValues(), to.userValues());
        groups.copyEngineSettings(from.engineSettings(), to.engineSettings());
        groups.copyPresetInfo(from.presetInfo(), to.presetInfo());
    };
    carry(fromEditor, ed, rt);
    carry(fromRealTime, rt, ed);
    ParamGroupMask merged = fromEditor;
    merged.uniteWith(fromRealTime);
    carry(merged, rt, last);

    editorChanges_.uniteWith(fromEditor);
    realTimeChanges_.uniteWith(fromRealTime);
}

namespace {

// One part that forms a single group: carried whole from the side that
// changed it, the real-time side when both did.
template <typename T, typename Same>
void mergePart(int g, T& rt, T& ed, T& last, Same same, ParamGroupMask& editorChanges,
               ParamGroupMask& realTimeChanges) {
    if (!same(rt, last)) {
        ed = rt;
        last = rt;
        realTimeChanges.setGroup(g, true);
    } else if (!same(ed, last)) {
        rt = ed;
        last = ed;
        editorChanges.setGroup(g, true);
    }
}

template <typename T>
bool equalParts(const T& a, const T& b) {
    return a == b;
}

}  // namespace

// Level 1: the MIDI-mapping set (81) and the user-parameter list (82).
// A merge leaves the three copies equal, so when no copy's lists were
// written since the last merge there is nothing to compare.
void ParamSync::syncLists() {
    Aup& rt = *realTime_;
    Aup& ed = *editor_;
    Aup& last = *last_;
    LevelLock hold(rt, ed, last, aup_level::kLists);
    auto writes = [&] {
        return std::array<uint64_t, 3>{rt.listWrites(), ed.listWrites(), last.listWrites()};
    };
    if (listsMerged_ && writes() == listWritesAtMerge_) return;
    mergePart(group::kMappingSet, rt.mappingSet(), ed.mappingSet(), last.mappingSet(),
              equalParts<MappingSetSlot>, editorChanges_, realTimeChanges_);
    mergePart(group::kUserParamList, rt.userParams(), ed.userParams(), last.userParams(),
              equalParts<AllUserParams>, editorChanges_, realTimeChanges_);
    listWritesAtMerge_ = writes();
    listsMerged_ = true;
}

// Level 2: the pedal values (79).
void ParamSync::syncPedals() {
    Aup& rt = *realTime_;
    Aup& ed = *editor_;
    Aup& last = *last_;
    LevelLock hold(rt, ed, last, aup_level::kPedals);
    mergePart(group::kPedals, rt.pedalValues(), ed.pedalValues(), last.pedalValues(), samePedals,
              editorChanges_, realTimeChanges_);
}

// Level 3: the engine status, real-time to editor side. The editor side
// receives the engine's load words and hands back the ones it has read and
// cleared, so the engine starts gathering afresh.
void ParamSync::syncStatus() {
    Aup& rt = *realTime_;
    Aup& ed = *editor_;
    Aup& last = *last_;
    LevelLock hold(rt, ed, last, aup_level::kStatus);
    EngineStatus& engine = rt.engineStatus();
    EngineStatus& shown = ed.engineStatus();
    EngineStatus& before = last.engineStatus();

    // The editor's words are set aside in a record of their own (no strings
    // or tables, so nothing is allocated); copy assignment reuses the
    // editor side's storage.
    EngineStatus handedBack;
    handedBack.exchangeLoadWords(shown);
    shown = engine;
    engine.exchangeLoadWords(handedBack);  // the engine gets the editor's words

    if (!shown.sameKeyData(before)) realTimeChanges_.setGroup(group::kStatusKeyData, true);
    if (!shown.sameFigures(before)) realTimeChanges_.setGroup(group::kStatusFigures, true);
    before = shown;
}

}  // namespace qndl
