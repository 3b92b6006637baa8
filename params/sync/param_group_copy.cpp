// SPDX-License-Identifier: GPL-3.0-or-later
// Group-wise comparison and copy of the user values, the engine settings
// and the preset information. The field-to-group map is in one place:
// forEachUserValue. params/DESIGN-groups.md explains the choices.
#include "params/sync/all_user_params_record.h"
#include "params/engine/engine_settings.h"
#include "params/sync/param_group.h"
#include "params/records/preset_info.h"
#include "params/sync/same_value.h"
#include "params/records/user_values.h"

#include <type_traits>

namespace qndl {
namespace {

// Calls op(group, field of a, field of b) for every user value but the
// pending-defaults flag. A and B are UserValues, const or not.
template <typename A, typename B, typename Op>
void forEachUserValue(A& a, B& b, Op&& op) {
    // Fields that share a number form one group and travel together: a change of the name alone
    // marks group 0, and the copy then carries name, variant and label. A field added to the
    // records but not listed here is neither compared nor copied.
    op(0, a.instrument.name, b.instrument.name);
    op(0, a.instrument.variant, b.instrument.variant);
    op(0, a.instrument.label, b.instrument.label);
    op(1, a.diapason, b.diapason);
    op(2, a.temperament, b.temperament);
    op(3, a.microtonalTuning, b.microtonalTuning);
    op(4, a.detune, b.detune);
    op(5, a.octaveStretching, b.octaveStretching);
    op(6, a.unisonWidth, b.unisonWidth);
    op(6, a.unisonFine, b.unisonFine);
    op(7, a.unisonExtra, b.unisonExtra);
    op(8, a.directSoundDuration, b.directSoundDuration);
    op(8, a.directSoundFine, b.directSoundFine);
    op(9, a.impedance, b.impedance);
    op(9, a.impedanceFine, b.impedanceFine);
    op(10, a.cutoff, b.cutoff);
    op(10, a.cutoffFreqFine, b.cutoffFreqFine);
    op(11, a.qFactor, b.qFactor);
    op(11, a.qFactorFine, b.qFactorFine);
    op(12, a.sympatheticResonance, b.sympatheticResonance);
    op(12, a.noteResonance, b.noteResonance);
    op(13, a.character, b.character);
    op(13, a.characterFine, b.characterFine);
    op(14, a.pickupSymmetry, b.pickupSymmetry);
    op(14, a.pickupSymmetryFine, b.pickupSymmetryFine);
    op(15, a.pickupDistance, b.pickupDistance);
    op(15, a.pickupDistanceFine, b.pickupDistanceFine);
    op(16, a.clavinetLowMic, b.clavinetLowMic);
    op(16, a.clavinetHighMic, b.clavinetHighMic);
    op(17, a.hammerNoise, b.hammerNoise);
    op(17, a.hammerNoiseFine, b.hammerNoiseFine);
    op(18, a.hammerHardnessPiano, b.hammerHardnessPiano);
    op(18, a.hammerHardnessPianoFine, b.hammerHardnessPianoFine);
    op(19, a.hammerHardnessMezzo, b.hammerHardnessMezzo);
    op(19, a.hammerHardnessMezzoFine, b.hammerHardnessMezzoFine);
    op(20, a.hammerHardnessForte, b.hammerHardnessForte);
    op(20, a.hammerHardnessForteFine, b.hammerHardnessForteFine);
    op(21, a.softLevel, b.softLevel);
    op(22, a.spectrumProfile, b.spectrumProfile);
    op(22, a.profilFine, b.profilFine);
    // Most coarse values share a group with their fine curve, but this one does not: 23 holds the
    // strike point and 24 its fine values, so either can be carried without the other. Mute (46
    // and 47) is split in the same way.
    op(23, a.strikePoint, b.strikePoint);
    op(24, a.strikePointFine, b.strikePointFine);
    op(25, a.strikePointRandomRange, b.strikePointRandomRange);
    op(26, a.dynamics, b.dynamics);
    op(27, a.velocityLaw, b.velocityLaw);
    op(28, a.quadraticEffect, b.quadraticEffect);
    op(28, a.quadraticEffectFine, b.quadraticEffectFine);
    op(29, a.equalizer, b.equalizer);
    op(30, a.velocity, b.velocity);
    op(30, a.noteOffVelocity, b.noteOffVelocity);
    op(30, a.sustainVelocity, b.sustainVelocity);
    op(31, a.stringLength, b.stringLength);
    op(31, a.stringsLengthFine, b.stringsLengthFine);
    op(32, a.reverbSwitch, b.reverbSwitch);
    op(33, a.reverbDuration, b.reverbDuration);
    op(34, a.reverbWeight, b.reverbWeight);
    op(35, a.roomDimensions, b.roomDimensions);
    op(36, a.pianoSize, b.pianoSize);
    op(37, a.soundSpeed, b.soundSpeed);
    op(37, a.levelOffsetIndex, b.levelOffsetIndex);
    op(38, a.duplexScaleResonance, b.duplexScaleResonance);
    op(39, a.lidPosition, b.lidPosition);
    op(40, a.volume, b.volume);
    op(40, a.volumeFine, b.volumeFine);
    op(41, a.dampingDuration, b.dampingDuration);
    op(41, a.dampingDurationFine, b.dampingDurationFine);
    op(42, a.actionNoisesSwitch, b.actionNoisesSwitch);
    op(43, a.damperNoise, b.damperNoise);
    op(43, a.feltDamperNoiseFine, b.feltDamperNoiseFine);
    op(44, a.damperPosition, b.damperPosition);
    op(44, a.damperPositionFine, b.damperPositionFine);
    op(45, a.lastDamper, b.lastDamper);
    op(46, a.mute, b.mute);
    op(47, a.muteFine, b.muteFine);
    op(48, a.pedalNoise, b.pedalNoise);
    op(49, a.keyReleaseNoise, b.keyReleaseNoise);
    op(49, a.keyReleaseNoiseFine, b.keyReleaseNoiseFine);
    op(50, a.sampleGainRandomRange, b.sampleGainRandomRange);
    op(51, a.tremoloSwitch, b.tremoloSwitch);
    op(52, a.tremoloDepth, b.tremoloDepth);
    op(53, a.tremoloRate, b.tremoloRate);
    op(54, a.tremoloMonoSwitch, b.tremoloMonoSwitch);
    op(55, a.tremoloSync, b.tremoloSync);
    op(56, a.wahSwitch, b.wahSwitch);
    op(57, a.wahMix, b.wahMix);
    op(58, a.wahPedal, b.wahPedal);
    op(59, a.wahThreshold, b.wahThreshold);
    op(60, a.wahRate, b.wahRate);
    op(61, a.wahDepth, b.wahDepth);
    op(62, a.limiterSwitch, b.limiterSwitch);
    op(63, a.limiterSharpness, b.limiterSharpness);
    op(64, a.limiterThreshold, b.limiterThreshold);
    op(65, a.limiterGain, b.limiterGain);
    op(66, a.outputMode, b.outputMode);
    op(67, a.mics, b.mics);
    op(67, a.micLevelCompensation, b.micLevelCompensation);
    op(67, a.micDelayCompensation, b.micDelayCompensation);
    op(68, a.head, b.head);
    op(68, a.headDiameter, b.headDiameter);
    op(68, a.headAngle, b.headAngle);
    op(69, a.controlNotes, b.controlNotes);
}

// The counterpart of forEachUserValue for the engine settings, groups 71 to 78. Object a supplies
// the first field of each call and b the second, so a copy must pass its target as a.
template <typename A, typename B, typename Op>
void forEachEngineSetting(A& a, B& b, Op&& op) {
    op(71, a.requestedEngineRate, b.requestedEngineRate);
    op(72, a.hostOutputChannels, b.hostOutputChannels);
    op(73, a.polyphony, b.polyphony);
    op(74, a.hostSampleRate, b.hostSampleRate);
    op(75, a.cpuOverloadDetection, b.cpuOverloadDetection);
    op(76, a.groupRendering, b.groupRendering);
    op(77, a.blockSize, b.blockSize);
    op(78, a.multicore, b.multicore);
    op(78, a.text, b.text);
}

// The groups of the values completed from instrument defaults.
constexpr int kPendingGroups[] = {23, 38, 44};

// Marks each selected group whose fields differ.
struct CompareOp {
    // Both masks are held by reference, so they have to outlive the traversal; the compare methods
    // keep the object on their own stack for just that long.
    const ParamGroupMask& selection;
    // Groups are only ever added here, never cleared. That lets ParamSync::syncValues collect the
    // results of three comparisons in one mask, and it means a caller who wants a fresh result
    // must pass an empty mask.
    ParamGroupMask& differences;
    // Turns false at the first difference, yet the traversal goes on, since the later groups that
    // differ must be marked too.
    bool equal = true;
    template <typename T>
    void operator()(int g, const T& x, const T& y) {
        // The selection is tested first, so a group left out costs no value comparison, and a
        // difference in it affects neither the mask nor the result.
        if (!selection.leaf(g) || sameValue(x, y)) return;
        differences.setGroup(g, true);
        equal = false;
    }
};

// Assigns every field of a selected group without comparing it first. The target is the first
// argument, the reverse of the from, to order of the copy methods.
struct CopyOp {
    const ParamGroupMask& selection;
    // T is deduced from both arguments, so passing a const source as the target gives conflicting
    // types and does not compile. This guards against swapped records.
    template <typename T>
    void operator()(int g, T& to, const T& from) const {
        if (selection.leaf(g)) to = from;
    }
};

}  // namespace

// Returns true when no selected group differs, which includes an empty selection. The
// pending-defaults flag is outside the traversal, so two records that differ in that flag alone
// count as equal.
bool ParamGroupMask::compareUserValues(const UserValues& a, const UserValues& b,
                                       ParamGroupMask& differences) const {
    // The object needs a name: forEachUserValue binds to it by reference, and the result is read
    // from it afterwards.
    CompareOp op{*this, differences};
    forEachUserValue(a, b, op);
    return op.equal;
}

// Copies the selected groups and decides separately what becomes of the pending-defaults flag,
// which belongs to three groups at once and so cannot follow any single one.
void ParamGroupMask::copyUserValues(const UserValues& from, UserValues& to) const {
    // Without a user-value group nothing is copied, the pending flag neither
    // (parameter sync carries empty selections at most ticks).
    if (&from == &to || !testGroup(group::kAllUserValues)) return;
    // Counts how many of groups 23, 38 and 44 are selected. With all 3 the target takes the
    // source's flag, whether set or clear. With 1 or 2, say 23 and 44, a pending source sets the
    // flag, but a clear one leaves it alone, because the target's group 38 was not replaced and
    // may still be waiting for its default. With 0 the flag stays as it was.
    int selected = 0;
    for (int g : kPendingGroups) selected += leaf(g) ? 1 : 0;
    if (selected == static_cast<int>(std::size(kPendingGroups)))
        to.defaultsPending = from.defaultsPending;
    else if (selected > 0 && from.defaultsPending)
        to.defaultsPending = true;
    // The target goes first, because CopyOp writes to its first argument.
    forEachUserValue(to, from, CopyOp{*this});
}

// Adds to the same kind of mask as compareUserValues; the group numbers do not overlap, so one
// mask can serve both.
bool ParamGroupMask::compareEngineSettings(const EngineSettings& a, const EngineSettings& b,
                                           ParamGroupMask& differences) const {
    CompareOp op{*this, differences};
    forEachEngineSetting(a, b, op);
    return op.equal;
}

void ParamGroupMask::copyEngineSettings(const EngineSettings& from, EngineSettings& to) const {
    if (!testGroup(group::kAllEngineSettings)) return;
    forEachEngineSetting(to, from, CopyOp{*this});
}

// The preset information is a single group, so the records are compared whole. When that group is
// not selected the result is true even if they differ, and the mask is left untouched.
bool ParamGroupMask::comparePresetInfo(const PresetInfo& a, const PresetInfo& b,
                                       ParamGroupMask& differences) const {
    if (!leaf(group::kPresetInfo) || a == b) return true;
    differences.setGroup(group::kPresetInfo, true);
    return false;
}

void ParamGroupMask::copyPresetInfo(const PresetInfo& from, PresetInfo& to) const {
    if (leaf(group::kPresetInfo)) to = from;
}

// Unwraps the user values of a whole record. No level lock is taken in this body, whereas
// ParamSync::syncValues holds the value level around its copies of the same records.
void ParamGroupMask::copyUserValues(const UserValues& from, Aup& to) const {
    copyUserValues(from, to.userValues());
}

void ParamGroupMask::copyPresetInfo(const PresetInfo& from, Aup& to) const {
    copyPresetInfo(from, to.presetInfo());
}

}  // namespace qndl
