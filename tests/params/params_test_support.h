// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the parameter-model tests.
#pragma once

#include "params/records/mapping_set_slot.h"
#include "params/records/user_values.h"
#include "params/sync/param_group.h"
#include "tests/support/group_leaves.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qndl::test {

// A mapping set that is nothing but its name.
class NamedSet : public IMappingSet {
public:
    // Takes the string by value and moves it into place, so a caller passing a temporary pays for
    // no extra copy.
    explicit NamedSet(std::string n) : name(std::move(n)) {}
    // Copies through the copy constructor. The caller owns the result, and renaming either object
    // later leaves the other alone.
    std::unique_ptr<IMappingSet> clone() const override { return std::make_unique<NamedSet>(*this); }
    // Two sets are equal only when the other one is also a NamedSet and the names match exactly,
    // case included.
    bool sameAs(const IMappingSet& other) const override {
        // The cast works on a pointer, so another kind of mapping set gives null here and not an
        // exception.
        auto* o = dynamic_cast<const NamedSet*>(&other);
        // The null test must come first, because o is dereferenced right after it.
        return o && o->name == name;
    }
    std::string name;
};

// A change of one user value and the group it belongs to.
struct FieldCase {
    // Not a unique key: 0, 37 and 67 each have two rows, while 52 to 54 and some later numbers
    // have none. Loop over the rows and do not index the table by group.
    int group;
    // Changes the record in place. Many changes are relative, so applying one twice is not the
    // same as applying it once: a switch written as 1 - x goes 0, 1 and back to 0.
    std::function<void(UserValues&)> change;
};

// Replaces the whole curve by one constant. A curve that is already constant at 0.75 does not
// change, so a second bump of the same record makes no difference.
inline void bump(InterpolatedData& curve) { curve.setConstant(0.75f); }

// One representative field or more of each user-value group.
inline const std::vector<FieldCase>& fieldCases() {
    // A static inside an inline function is a single object for the whole program, built on the
    // first call. Rows that assign a fixed value, such as 415 for the diapason, make a change only
    // if the record holds something else, so start from a record that does not already carry the
    // row's value. The at() calls throw if the lists of the record are too short.
    static const std::vector<FieldCase> cases = {
        {0, [](UserValues& v) { v.instrument.name = "Upright"; }},
        {0, [](UserValues& v) { v.instrument.label = "x"; }},
        {1, [](UserValues& v) { v.diapason = 415.0f; }},
        {2, [](UserValues& v) { v.temperament = 3; }},
        {3, [](UserValues& v) { v.microtonalTuning.enabled = 1; }},
        {4, [](UserValues& v) { bump(v.detune); }},
        {5, [](UserValues& v) { v.octaveStretching += 0.5f; }},
        {6, [](UserValues& v) { bump(v.unisonFine); }},
        {7, [](UserValues& v) { v.unisonExtra += 1.0f; }},
        {8, [](UserValues& v) { v.directSoundDuration += 1.0f; }},
        {9, [](UserValues& v) { bump(v.impedanceFine); }},
        {10, [](UserValues& v) { v.cutoff += 1.0f; }},
        {11, [](UserValues& v) { bump(v.qFactorFine); }},
        {12, [](UserValues& v) { bump(v.noteResonance); }},
        {13, [](UserValues& v) { v.character += 1.0f; }},
        {14, [](UserValues& v) { v.pickupSymmetry += 0.25f; }},
        {15, [](UserValues& v) { bump(v.pickupDistanceFine); }},
        {16, [](UserValues& v) { v.clavinetHighMic = -1.0f; }},
        {17, [](UserValues& v) { bump(v.hammerNoiseFine); }},
        {18, [](UserValues& v) { v.hammerHardnessPiano += 0.5f; }},
        {19, [](UserValues& v) { bump(v.hammerHardnessMezzoFine); }},
        {20, [](UserValues& v) { v.hammerHardnessForte += 0.5f; }},
        {21, [](UserValues& v) { v.softLevel += 0.5f; }},
        {22, [](UserValues& v) { v.spectrumProfile.assign(8, 3.0f); }},
        {23, [](UserValues& v) { v.strikePoint = 0.2f; }},
        {24, [](UserValues& v) { bump(v.strikePointFine); }},
        {25, [](UserValues& v) { v.strikePointRandomRange.enabled = 1; }},
        {26, [](UserValues& v) { v.dynamics += 3.0f; }},
        {27, [](UserValues& v) { v.velocityLaw = 1 - v.velocityLaw; }},
        {28, [](UserValues& v) { v.quadraticEffect += 1.0f; }},
        {29, [](UserValues& v) { v.equalizer.setLine(100.0f, 1000.0f, 3.0f, -3.0f); }},
        {30, [](UserValues& v) { v.sustainVelocity.setLine(0.0f, 1.0f, 0.2f, 0.8f); }},
        {31, [](UserValues& v) { v.stringLength += 0.5f; }},
        {32, [](UserValues& v) { v.reverbSwitch = 1 - v.reverbSwitch; }},
        {33, [](UserValues& v) { v.reverbDuration += 1.0f; }},
        {34, [](UserValues& v) { v.reverbWeight += 1.0f; }},
        {35, [](UserValues& v) { v.roomDimensions += 1.0f; }},
        {36, [](UserValues& v) { v.pianoSize += 0.5f; }},
        {37, [](UserValues& v) { v.soundSpeed += 10.0f; }},
        {37, [](UserValues& v) { v.levelOffsetIndex += 1; }},
        {38, [](UserValues& v) { v.duplexScaleResonance = 0.5f; }},
        {39, [](UserValues& v) { v.lidPosition = 0.25f; }},
        {40, [](UserValues& v) { bump(v.volumeFine); }},
        {41, [](UserValues& v) { v.dampingDuration += 1.0f; }},
        {42, [](UserValues& v) { v.actionNoisesSwitch = 1 - v.actionNoisesSwitch; }},
        {43, [](UserValues& v) { v.damperNoise -= 3.0f; }},
        {44, [](UserValues& v) { bump(v.damperPositionFine); }},
        {45, [](UserValues& v) { v.lastDamper = 80.0f; }},
        {46, [](UserValues& v) { v.mute = 0.5f; }},
        {47, [](UserValues& v) { bump(v.muteFine); }},
        {48, [](UserValues& v) { v.pedalNoise -= 3.0f; }},
        {49, [](UserValues& v) { bump(v.keyReleaseNoiseFine); }},
        {50, [](UserValues& v) { v.sampleGainRandomRange.high += 1.0f; }},
        {51, [](UserValues& v) { v.tremoloSwitch = 1 - v.tremoloSwitch; }},
        {55, [](UserValues& v) { v.tremoloSync = 7; }},
        {58, [](UserValues& v) { v.wahPedal = 0.5f; }},
        {61, [](UserValues& v) { v.wahDepth = 0.1f; }},
        {65, [](UserValues& v) { v.limiterGain += 1.0f; }},
        {66, [](UserValues& v) { v.outputMode = 3; }},
        {67, [](UserValues& v) { v.mics.at(2).levels.at(1) = -3.0f; }},
        {67, [](UserValues& v) { v.micDelayCompensation = 1 - v.micDelayCompensation; }},
        {68, [](UserValues& v) { v.head.at(2) += 0.5f; }},
        {69, [](UserValues& v) { v.controlNotes.push_back(100.0f); }},
    };
    // The reference stays good until the program ends, and the table is shared by its callers,
    // hence const.
    return cases;
}

}  // namespace qndl::test
