// SPDX-License-Identifier: GPL-3.0-or-later
// The two mapping sets that exist without a file, "Minimalistic" and
// "Full-featured" (MidiMappingSet::makeBuiltIn).
#include "midi/mapping_set.h"

#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"

namespace qndl {

namespace {

// Fills a mapping set from fixed tables, discarding what it held before. The pedal rows and the
// pitch bend go into both sets; the larger set then adds volume, further controllers and transport
// commands. Controller rows pass through addControllerMapping, which filters them, while the rest
// are appended directly. Sorting and the digest come last, once the list is complete.
constexpr int kSustainPedal = 1;
constexpr int kSoftPedal = 2;
constexpr int kSostenutoPedal = 3;
constexpr int kHarmonicPedal = 4;
constexpr int kPitchBend = 5;
constexpr int kVolume = 6;
constexpr int kPitchWheelCents = 200;
constexpr int kPitchWheelCentre = 8192;

struct ControllerRow {
    int controller;
    int param;
};

// Rows 1 to 4: the pedals, in both sets.
constexpr ControllerRow kPedalRows[] = {
    {64, kSustainPedal},
    {66, kSostenutoPedal},
    {67, kSoftPedal},
    {69, kHarmonicPedal},
};

// The controller rows of "Full-featured" after volume, in the order they are
// added; only those on user parameters enter the set.
constexpr ControllerRow kFullRows[] = {
    {93, 13}, {79, 12}, {73, 15}, {72, 38}, {70, 40}, {12, 42}, {13, 44}, {16, 46},
    {17, 48}, {18, 49}, {75, 19}, {74, 17}, {76, 21}, {77, 25}, {78, 29}, {94, 37},
    {80, 69}, {85, 51}, {86, 53}, {1, 74},  {92, 73}, {4, 79},  {11, 61},
};

struct TransportRow {
    int command;  // MMC command number
    const char* action;
};

// These names must be known actions without fields: makeNamed leaves the flags at 0, and comparing
// two actions of one name asserts that their flags agree.
constexpr TransportRow kTransportRows[] = {
    {4, "MidiRewind"}, {0, "MidiStop"}, {5, "MidiRecord"}, {8, "MidiPause"}, {1, "MidiPlay"},
};

// The position of a parameter value on the parameter's 0..1 user scale.
float userPosition(int param, double value) {
    // The parameter must have a descriptor, since the result is used without a null test.
    const ParamDescriptor* d = ParamRef(static_cast<std::uint16_t>(param)).getDescriptor();
    return static_cast<float>(d->first->valueToUnitChecked(value, true));
}

MidiMsg controllerPattern(int controller) {
    return MidiMsg(MidiMsg::Controller, controller, 0, 7, MidiMsg::kAnyChannel);
}

}  // namespace

void MidiMappingSet::addControllerMapping(int controller, const ParamRef& ref) {
    // A row whose parameter is not a user parameter is skipped silently, so a set may hold fewer
    // mappings than its tables have rows.
    if (!ref.isUserParam()) return;
    appendMapping(MidiMapping(controllerPattern(controller), MidiMappingActionData::makeSetParameter(ref, 0.0f, 1.0f)));
}

// Any other value of which leaves a nameless, empty set that is still sorted and digested.
void MidiMappingSet::makeBuiltIn(int which) {
    name_.clear();
    channel_ = -1;
    transpose_ = 0;
    digestValid_ = false;
    mappings_.clear();
    if (which == kMinimalisticSet || which == kFullFeaturedSet) {
        // Provisional for the larger set, which runs through this block too and overwrites the
        // name below.
        name_ = kMinimalisticName;
        for (const ControllerRow& row : kPedalRows)
            addControllerMapping(row.controller, ParamRef(static_cast<std::uint16_t>(row.param)));
        // The action range is stored as positions, not cents, so both ends are converted first. If
        // they came out as 0.4 and 0.6, a bend value of 0.5 would set position 0.5, and the
        // extremes would stop at 200 cents either way.
        const float top = userPosition(kPitchBend, kPitchWheelCents);
        const float bottom = userPosition(kPitchBend, -kPitchWheelCents);
        appendMapping(MidiMapping(MidiMsg(MidiMsg::PitchBend, 0, kPitchWheelCentre, 14, MidiMsg::kAnyChannel),
                                  MidiMappingActionData::makeSetParameter(ParamRef(kPitchBend), bottom, top)));
    }
    if (which == kFullFeaturedSet) {
        name_ = kFullFeaturedName;
        // Controller 7 ends at the position of volume value 0.0 instead of at position 1, so its
        // full travel covers only that part of the scale.
        const float unityVolume = userPosition(kVolume, 0.0);
        appendMapping(MidiMapping(controllerPattern(7),
                                  MidiMappingActionData::makeSetParameter(ParamRef(kVolume), 0.0f, unityVolume)));
        for (const ControllerRow& row : kFullRows)
            addControllerMapping(row.controller, ParamRef(static_cast<std::uint16_t>(row.param)));
        for (const TransportRow& row : kTransportRows) {
            appendMapping(MidiMapping(MidiMsg(MidiMsg::Mmc, row.command, 0, 0, MidiMsg::kAnyChannel),
                                      MidiMappingActionData::makeNamed(row.action)));
        }
    }
    sortAndUpdateDigest();
}

}  // namespace qndl
