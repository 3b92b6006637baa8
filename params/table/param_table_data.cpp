// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of the parameter table. Names, units and scales of every
// parameter id; the choices where the documentation of the model leaves a
// value open are listed in params/DESIGN-table.md.
#include "params/engine/engine_event.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_table.h"

#include <cmath>

namespace qndl {

namespace {

// Turns a constant list of rows into the entries of the parameter table. A row describes its
// values by ValueSpec and ScaleSpec, which are plain numbers; buildParamTableEntries() copies the
// row into the slot of its id, and makeDescriptor() creates the interpolators that convert between
// unit values and real ones. The interpolators belong to the vector handed in, while the
// descriptors only point at them, so the vector has to live as long as the entries. Family
// wordings are added in a second pass, after the rows.
enum class Scale { Linear, Centred, Log, SignedPow };

// The mapping between the unit range 0 to 1 and a parameter's values. The meaning of the three
// numbers changes with the type, so the specs are written through the helpers below, which put
// each number in its slot.
struct ScaleSpec {
    Scale type;
    double a;  // Linear/Centred/Log: minimum   SignedPow: mid
    double b;  // Linear/Log: maximum  Centred: value at unit 0.5   SignedPow: max
    double c;  // Centred: maximum   SignedPow: slope
};

constexpr ScaleSpec lin(double min, double max) { return {Scale::Linear, min, max, 0.0}; }
// Here the second argument is the middle and the maximum comes third, unlike in lin(). With
// centred(0, 1, 5) the lower half of the unit range covers 0 to 1 and the upper half 1 to 5.
constexpr ScaleSpec centred(double min, double mid, double max) { return {Scale::Centred, min, mid, max}; }
// Both ends must be above 0, as a logarithm needs. The middle is the geometric mean, so
// logScale(0.1, 10) has 1 at unit 0.5, the neutral value of a factor.
constexpr ScaleSpec logScale(double min, double max) { return {Scale::Log, min, max, 0.0}; }
// Takes no minimum: the first argument is the mid value, so a range cannot be copied over from
// lin() as it stands.
constexpr ScaleSpec signedPow(double mid, double max, double slope) {
    return {Scale::SignedPow, mid, max, slope};
}

// What makeDescriptor() needs to know about one number. Keeping it free of pointers and allocation
// lets the specs be compile-time constants that many rows share.
struct ValueSpec {
    int unit;
    ScaleSpec scale;
    int decimals;
    // In the parameter's own units and not as a unit value: 440 for the Diapason, not its place
    // between 380 and 480.
    float defaultValue;
    // Copied unchanged into the descriptor. Factors and the main values they multiply set it to 1,
    // as do a few values with a unit, such as Sound Speed; the decibel and cent rows leave it at
    // 0.
    unsigned char relative;
};

// Fills a column that the row's shape does not use. The builder never makes a descriptor from it:
// rows with it as value are lists or positions, and rows with it as key are no curves.
constexpr ValueSpec kNone{kParamUnitNone, lin(0, 1), 0, 0.0f, 0};
constexpr ValueSpec kUnit01{kParamUnitNone, lin(0, 1), 2, 0.0f, 0};
// Has the range of kUnit01 but no decimals, as a switch is either 0 or 1.
constexpr ValueSpec kSwitch{kParamUnitNone, lin(0, 1), 0, 0.0f, 0};
// For switches that start switched on, such as the reverb and the limiter.
constexpr ValueSpec kSwitchOn{kParamUnitNone, lin(0, 1), 0, 1.0f, 0};
// Keys of the per-note curves: MIDI note numbers.
constexpr ValueSpec kNoteKey{kParamUnitNone, lin(0, 127), 0, 60.0f, 0};
// Values of the per-note factor curves: a ratio around 1.
constexpr ValueSpec kFactorCurve{kParamUnitNone, logScale(0.1, 10.0), 2, 1.0f, 1};
// A main value that per-note factors multiply: 0 at the bottom, 1 mid-scale.
constexpr ValueSpec factorMain(double max, int decimals = 2) {
    return {kParamUnitNone, centred(0, 1, max), decimals, 1.0f, 1};
}
// Symmetric around 0 dB, so the middle of the unit range means no change: a range of 20 runs from
// -20 to 20 dB.
constexpr ValueSpec decibelOffsetCurve(double range) {
    return {kParamUnitDecibels, lin(-range, range), 1, 0.0f, 0};
}
// Partial levels of the spectrum profiles, in dB.
constexpr ValueSpec kSpectrumValue{kParamUnitDecibels, signedPow(10, 80, 19), 0, 0.0f, 0};
// Velocity curves map 0..1 onto 0..1.
constexpr ValueSpec kVelocityAxis{kParamUnitNone, lin(0, 1), 2, 0.5f, 0};

// One line of the list below. The rows are initialised by position, so a member added or moved
// here shifts the columns of every row.
struct ParamRow {
    // Picks the slot the row fills, so it must lie below kEntryCount, and no two rows may share
    // it: the later one would overwrite the earlier. The order of the rows themselves does not
    // matter to the builder.
    int id;
    const char* longName;
    const char* shortName;
    const char* displayName;  // null: the long name
    ParamShape shape;
    ParamKind kind;
    ValueSpec value;  // scalar, element or curve point value
    // Read only for curves and for id 105; other rows put kNone here.
    ValueSpec key;    // curve point key
    unsigned flags;
    // The event type that toEngineEvent() sends for the bare key. A negative number means that the
    // parameter has none and reaches the engine some other way than as a direct control.
    int event;
};

// Shorthands that keep a row on one line: S, C and SUB fill the shape column, F, I, SW and CV the
// kind, U, LIVE and PN the flags, and NO the event.
constexpr ParamShape S = ParamShape::Scalar;
constexpr ParamShape C = ParamShape::Curve;
constexpr ParamShape SUB = ParamShape::SubField;
constexpr ParamKind F = kParamKindFloat;
constexpr ParamKind I = kParamKindInt;
constexpr ParamKind SW = kParamKindSwitch;
constexpr ParamKind CV = kParamKindCurve;
constexpr unsigned U = kParamFlagUserParam;
// Includes the user flag, so the pedal rows 1 to 5 count among the host-automatable parameters
// without naming U as well.
constexpr unsigned LIVE = kParamFlagLive | kParamFlagUserParam;
constexpr unsigned PN = kParamFlagPerNoteCurve;
// Must stay negative, since toEngineEvent() tests for a type below 0.
constexpr int NO = -1;

// clang-format off
const ParamRow kRows[] = {
    {1, "Sustain Pedal", "SustP", nullptr, S, F, kUnit01, kNone, LIVE, kEngineEventSustain},
    {2, "Soft Pedal", "SoftP", nullptr, S, F, kUnit01, kNone, LIVE, kEngineEventSoft},
    {3, "Sostenuto Pedal", "SostP", nullptr, S, F, kUnit01, kNone, LIVE, kEngineEventSostenuto},
    {4, "Harmonic Pedal", "HarmP", nullptr, S, F, kUnit01, kNone, LIVE, kEngineEventHarmonic},
    {5, "Pitch Bend", "PBend", nullptr, S, F, {kParamUnitCents, lin(-200, 200), 0, 0.0f, 0}, kNone, LIVE, kEngineEventPitchBend},
    {6, "Volume", "Vol", nullptr, S, F, {kParamUnitDecibels, lin(-60, 12), 1, 0.0f, 0}, kNone, U, NO},
    {7, "Volume Fine", "VolF", nullptr, C, CV, decibelOffsetCurve(20), kNoteKey, PN, NO},
    {8, "Diapason", "Diap", nullptr, S, F, {kParamUnitHertz, lin(380, 480), 1, 440.0f, 0}, kNone, U, NO},
    {9, "Temperament", "Temp", nullptr, S, I, {kParamUnitNone, lin(0, 6), 0, 0.0f, 0}, kNone, 0, NO},
    {10, "Microtonal Switch", "MicroT", nullptr, S, SW, kSwitch, kNone, 0, NO},
    {11, "Detune", "Detune", nullptr, C, CV, {kParamUnitCents, signedPow(10, 100, 2), 1, 0.0f, 0}, kNoteKey, PN, NO},
    {12, "Octave Stretching", "OctStr", nullptr, S, F, {kParamUnitNone, lin(0, 3), 2, 1.0f, 0}, kNone, 0, NO},
    {13, "Unison Width", "UniW", nullptr, S, F, factorMain(5), kNone, 0, NO},
    {14, "Unison Fine", "UniF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {15, "Direct Sound Duration", "DirDur", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {16, "Direct Sound Fine", "DirF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {17, "Hammer Hardness Piano", "HHardP", "Hammer Hard. Piano", S, F, {kParamUnitNone, lin(0, 2), 2, 1.0f, 1}, kNone, 0, NO},
    {18, "Hammer Hardness Piano Fine", "HHardPF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {19, "Hammer Hardness Mezzo", "HHardM", "Hammer Hard. Mezzo", S, F, {kParamUnitNone, lin(0, 2), 2, 1.0f, 1}, kNone, 0, NO},
    {20, "Hammer Hardness Mezzo Fine", "HHardMF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {21, "Hammer Hardness Forte", "HHardF", "Hammer Hard. Forte", S, F, {kParamUnitNone, lin(0, 2), 2, 1.0f, 1}, kNone, 0, NO},
    {22, "Hammer Hardness Forte Fine", "HHardFF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {23, "Profile", "Prof", "Spectrum Profile", ParamShape::FloatVector, kParamKindFloatVector, kSpectrumValue, kNone, 0, NO},
    {24, "Profil Fine", "ProfF", nullptr, ParamShape::NoteProfiles, kParamKindNoteProfiles, kNone, kNone, 0, NO},
    {25, "Hammer Noise", "HNoise", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {26, "Hammer Noise Fine", "HNoiseF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {27, "Strike Point", "StrikeP", nullptr, S, F, {kParamUnitNone, logScale(1.0 / 64, 0.5), 4, 0.125f, 1}, kNone, kParamFlagRandomRange, kEngineEventStrikePoint},
    {28, "Strike Point Fine", "StrikePF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {29, "Character", "Char", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {30, "Character Fine", "CharF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {31, "Pickup Symmetry", "PkSym", nullptr, S, F, {kParamUnitNone, lin(0, 1), 2, 1.0f, 1}, kNone, 0, NO},
    {32, "Pickup Symmetry Fine", "PkSymF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {33, "Pickup Distance", "PkDist", nullptr, S, F, {kParamUnitNone, lin(0.2, 2), 2, 1.0f, 1}, kNone, 0, NO},
    {34, "Pickup Distance Fine", "PkDistF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {35, "Clavinet Low Mic", "ClavLo", nullptr, S, F, {kParamUnitNone, lin(-1, 1), 2, 1.0f, 0}, kNone, U, NO},
    {36, "Clavinet High Mic", "ClavHi", nullptr, S, F, {kParamUnitNone, lin(-1, 1), 2, 1.0f, 0}, kNone, U, NO},
    {37, "Soft Level", "SoftLvl", nullptr, S, F, {kParamUnitNone, lin(0, 1.25), 2, 1.0f, 0}, kNone, 0, NO},
    {38, "Impedance", "Imped", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {39, "Impedance Fine", "ImpedF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {40, "Cutoff", "Cutoff", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {41, "Cutoff Freq Fine", "CutoffF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {42, "Q Factor", "QFact", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {43, "Q Factor Fine", "QFactF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {44, "String Length", "StrLen", nullptr, S, F, factorMain(4), kNone, 0, NO},
    {45, "Strings Length Fine", "StrLenF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {46, "Sympathetic Resonance", "SympRes", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {47, "Note Resonance", "NoteRes", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {48, "Duplex Scale Resonance", "DuplexR", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {49, "Quadratic Effect", "QuadEff", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {50, "Quadratic Effect Fine", "QuadEffF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {51, "Dynamics", "Dyn", nullptr, S, F, {kParamUnitDecibels, lin(0, 60), 1, 40.0f, 0}, kNone, U, NO},
    {52, "Piano Size", "PSize", nullptr, S, F, factorMain(4), kNone, 0, NO},
    {53, "Sound Speed", "SndSpd", nullptr, S, F, {kParamUnitMetresPerSecond, logScale(20, 4000), 0, 340.0f, 1}, kNone, 0, NO},
    {54, "Lid Position", "Lid", nullptr, S, F, {kParamUnitNone, lin(0, 1), 2, 1.0f, 0}, kNone, 0, NO},
    {55, "Action Noises Switch", "ActNoise", nullptr, S, SW, kSwitchOn, kNone, U, NO},
    {56, "Damper Noise", "DampN", nullptr, S, F, {kParamUnitDecibels, lin(-90, 24), 1, 0.0f, 0}, kNone, U, NO},
    {57, "Felt Damper Noise Fine", "DampNF", nullptr, C, CV, decibelOffsetCurve(40), kNoteKey, PN, NO},
    {58, "Damper Position", "DampPos", nullptr, S, F, {kParamUnitNone, centred(0, 1, 4), 2, 0.0f, 1}, kNone, 0, NO},
    {59, "Damper Position Fine", "DampPosF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {60, "Last Damper", "LastDamp", nullptr, S, F, {kParamUnitNone, lin(-1, 127), 0, -1.0f, 0}, kNone, 0, NO},
    {61, "Mute", "Mute", nullptr, S, F, kUnit01, kNone, U, kEngineEventMute},
    {62, "Mute Fine", "MuteF", nullptr, C, CV, {kParamUnitNone, lin(-1, 1), 2, 0.0f, 0}, kNoteKey, PN, NO},
    {63, "Pedal Noise", "PedNoise", nullptr, S, F, {kParamUnitDecibels, lin(-90, 24), 1, 0.0f, 0}, kNone, U, NO},
    {64, "Key Release Noise", "RelNoise", nullptr, S, F, {kParamUnitDecibels, lin(-90, 32), 1, 0.0f, 0}, kNone, U, NO},
    {65, "Key Release Noise Fine", "RelNoiseF", nullptr, C, CV, decibelOffsetCurve(40), kNoteKey, PN, NO},
    {66, "Damping Duration", "DampDur", nullptr, S, F, factorMain(10), kNone, 0, NO},
    {67, "Damping Duration Fine", "DampDurF", nullptr, C, CV, kFactorCurve, kNoteKey, PN, NO},
    {68, "Reverb Switch", "RevOn", nullptr, S, SW, kSwitchOn, kNone, U, NO},
    {69, "Reverb Duration", "RevDur", nullptr, S, F, {kParamUnitSeconds, logScale(0.1, 20), 2, 2.0f, 1}, kNone, U, NO},
    {70, "Reverb Weight", "RevW", nullptr, S, F, {kParamUnitDecibels, lin(-50, 50), 1, 0.0f, 0}, kNone, U, NO},
    {71, "Room Dimensions", "RoomDim", nullptr, S, F, {kParamUnitMetres, lin(10, 50), 1, 25.0f, 0}, kNone, U, NO},
    {72, "Tremolo Switch", "TremOn", nullptr, S, SW, kSwitch, kNone, U, NO},
    {73, "Tremolo Depth", "TremDep", nullptr, S, F, {kParamUnitDecibels, lin(0, 20), 1, 5.0f, 0}, kNone, U, NO},
    {74, "Tremolo Rate", "TremRate", nullptr, S, F, {kParamUnitHertz, logScale(0.1, 20), 2, 2.5f, 1}, kNone, U, NO},
    {75, "Tremolo Mono Switch", "TremMono", nullptr, S, SW, kSwitch, kNone, U, NO},
    {76, "Tremolo Sync", "TremSync", nullptr, S, I, {kParamUnitNone, lin(0, 24), 0, 0.0f, 0}, kNone, U, NO},
    {77, "Wah Switch", "WahOn", nullptr, S, SW, kSwitch, kNone, U, NO},
    {78, "Wah Mix", "WahMix", nullptr, S, F, {kParamUnitNone, lin(0, 1), 2, 1.0f, 0}, kNone, U, NO},
    {79, "Wah Pedal", "WahPed", nullptr, S, F, kUnit01, kNone, U, kEngineEventWahPedal},
    {80, "Wah Threshold", "WahThr", nullptr, S, F, {kParamUnitDecibels, lin(-60, 0), 1, -15.0f, 0}, kNone, U, NO},
    {81, "Wah Rate", "WahRate", nullptr, S, F, {kParamUnitHertz, lin(0, 10), 2, 2.0f, 0}, kNone, U, NO},
    {82, "Wah Depth", "WahDep", nullptr, S, F, {kParamUnitNone, lin(0, 1), 2, 0.8f, 0}, kNone, U, NO},
    {83, "Limiter Switch", "LimOn", nullptr, S, SW, kSwitchOn, kNone, U, NO},
    {84, "Limiter Sharpness", "LimShp", nullptr, S, F, {kParamUnitNone, lin(0, 3), 2, 0.60206f, 0}, kNone, U, NO},
    {85, "Limiter Threshold", "LimThr", nullptr, S, F, {kParamUnitDecibels, lin(-40, 0), 1, -6.0f, 0}, kNone, U, NO},
    {86, "Limiter Gain", "LimGain", nullptr, S, F, {kParamUnitDecibels, lin(-12, 9), 1, 0.0f, 0}, kNone, U, NO},
    {87, "Output Mode", "Output", nullptr, S, I, {kParamUnitNone, lin(1, 4), 0, 1.0f, 0}, kNone, U, NO},
    {88, "Mic", "Mic", nullptr, ParamShape::MicList, kParamKindInvalid, kNone, kNone, 0, NO},
    {89, "Mic Level Compensation", "MicLvlC", "Mic Level Comp.", S, SW, kSwitchOn, kNone, 0, NO},
    {90, "Mic Delay Compensation", "MicDlyC", "Mic Delay Comp.", S, SW, kSwitch, kNone, 0, NO},
    {91, "Mic Switch", "MicOn", nullptr, SUB, I, kSwitch, kNone, 0, NO},
    {92, "X", "X", nullptr, SUB, F, {kParamUnitMetres, lin(-10, 10), 2, 0.0f, 0}, kNone, 0, NO},
    {93, "Y", "Y", nullptr, SUB, F, {kParamUnitMetres, lin(-6, 6), 2, 0.0f, 0}, kNone, 0, NO},
    {94, "Z", "Z", nullptr, SUB, F, {kParamUnitMetres, lin(0, 3.5), 2, 0.7f, 0}, kNone, 0, NO},
    {95, "Level", "Lvl", nullptr, SUB, kParamKindFloatVector, {kParamUnitDecibels, lin(-60, 6), 2, 0.0f, 0}, kNone, 0, NO},
    {96, "Delay", "Dly", nullptr, SUB, kParamKindFloatVector, {kParamUnitSeconds, signedPow(0.025, 0.25, 0.01), 4, 0.0f, 0}, kNone, 0, NO},
    {97, "Head", "Head", nullptr, ParamShape::Position, kParamKindFloatVector, kNone, kNone, 0, NO},
    {98, "Head Diameter", "HeadDiam", nullptr, S, F, {kParamUnitCentimetres, lin(10, 50), 1, 17.0f, 0}, kNone, 0, NO},
    {99, "Head Angle", "HeadAng", nullptr, S, F, {kParamUnitDegrees, lin(-180, 180), 1, 0.0f, 0}, kNone, 0, NO},
    {100, "Equalizer", "EQ", nullptr, C, CV, {kParamUnitDecibels, lin(-25, 25), 1, 0.0f, 0}, {kParamUnitHertz, logScale(60, 14000), 0, 1000.0f, 0}, 0, NO},
    {101, "Velocity", "Vel", nullptr, C, CV, kVelocityAxis, kVelocityAxis, 0, NO},
    {102, "Note-Off Velocity", "OffVel", nullptr, C, CV, kVelocityAxis, kVelocityAxis, 0, NO},
    {103, "Sustain Velocity", "SustVel", nullptr, C, CV, kVelocityAxis, kVelocityAxis, 0, NO},
    {104, "Note", "Note", nullptr, SUB, F, kNoteKey, kNone, 0, NO},
    {105, "Spectrum", "Spect", nullptr, SUB, CV, kSpectrumValue, {kParamUnitNone, lin(0, 63), 0, 0.0f, 0}, 0, NO},
};
// clang-format on

struct FamilyName {
    int id;
    // Compared exactly, including case, with the family a caller passes to familyDisplayName().
    const char* family;
    const char* name;
};

// Replaces only the display name. Key {56} is shown as "Hammer Stickiness" in the clavinet family
// and as "Damper Noise" in others, while path texts keep using the long and short names.
const FamilyName kFamilyNames[] = {
    {56, "clavinet", "Hammer Stickiness"},
};

// Creates a new interpolator for each call and hands its ownership to the caller. The numbers are
// passed on in the order that the type gives them, with c used by the centred and signed power
// scales alone.
std::unique_ptr<Param01Interpolator> makeInterpolator(const ScaleSpec& s) {
    switch (s.type) {
        case Scale::Linear: return ParamPowInterpolator::createLinear(s.a, s.b);
        case Scale::Centred: return ParamPowInterpolator::createCentred(s.a, s.b, s.c);
        case Scale::Log: return ParamLogInterpolator::create(s.a, s.b);
        case Scale::SignedPow: return ParamSignedPowInterpolator::create(s.a, s.b, s.c);
    }
    // Reached only if type holds none of the listed values. A new scale needs its own case above,
    // or its descriptors would end up with a null interpolator.
    return nullptr;
}

// Creates the interpolator, stores it in owner and returns a descriptor that refers to it. Rows
// that share a spec still get an interpolator each.
ParamDescriptor makeDescriptor(const ValueSpec& v,
                               std::vector<std::unique_ptr<Param01Interpolator>>& owner) {
    owner.push_back(makeInterpolator(v.scale));
    ParamDescriptor d;
    d.unit = v.unit;
    // Points at the interpolator object and not at the vector's slot. When the vector grows, the
    // unique_ptrs move but the objects stay where they are, so descriptors made earlier remain
    // valid.
    d.first = owner.back().get();
    // Both members refer to the same object, which owner alone deletes; nothing may free it
    // through the descriptor.
    d.second = d.first;
    d.decimals = v.decimals;
    d.defaultValue = v.defaultValue;
    d.relative = v.relative;
    return d;
}

}  // namespace

// Expects fresh entries and an empty vector, as the ParamTable constructor passes them. A second
// run over the same arrays would add the family names again and pile up interpolators that no
// descriptor uses.
void buildParamTableEntries(std::array<ParamTableEntry, ParamTable::kEntryCount>& entries,
                            std::vector<std::unique_ptr<Param01Interpolator>>& interpolators) {
    // Numbers every slot, including slot 0, for which there is no row: it keeps the shape None and
    // the event type -1, so lookups treat it as no parameter.
    for (int id = 0; id < ParamTable::kEntryCount; ++id) entries[id].id = id;
    for (const ParamRow& row : kRows) {
        ParamTableEntry& e = entries[row.id];
        e.longName = row.longName;
        e.shortName = row.shortName;
        // A null display name falls back to the long name. Id 17 has its own, so it is shown as
        // "Hammer Hard. Piano" while its path name stays "Hammer Hardness Piano".
        e.displayName = row.displayName ? row.displayName : row.longName;
        e.shape = row.shape;
        e.kind = row.kind;
        e.flags = row.flags;
        e.engineEventType = row.event;
        // Id 105 is a sub-field by shape but addresses a whole curve, so it needs descriptors for
        // point keys and point values. In the next branch it would get a single one and lose its
        // key range of 0 to 63.
        if (row.shape == ParamShape::Curve || row.id == 105) {
            // Keys and values have separate scales. For the Equalizer the keys run from 60 to
            // 14000 Hz on a logarithmic scale and the values from -25 to 25 dB on a linear one.
            e.keyDescriptor = makeDescriptor(row.key, interpolators);
            e.valueDescriptor = makeDescriptor(row.value, interpolators);
        } else if (row.shape == ParamShape::Scalar || row.shape == ParamShape::FloatVector ||
                   row.shape == ParamShape::SubField) {
            // One descriptor serves every element of a float list. Note profiles, the mic list and
            // positions match neither branch and keep an empty descriptor, because their numbers
            // are described by the sub-field entries, such as 92 to 94 for x, y and z.
            e.descriptor = makeDescriptor(row.value, interpolators);
        }
    }
    // Appended in list order, and familyDisplayName() returns the first match, so a second wording
    // for the same id and family would never be shown.
    for (const FamilyName& f : kFamilyNames) entries[f.id].familyNames.emplace_back(f.family, f.name);
}

}  // namespace qndl
