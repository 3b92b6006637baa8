// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"
#include "params/table/param_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace qndl;

namespace {

// Checks the shared parameter table against expectations written by hand: names and kinds by id,
// descriptors, scale shapes, display names and the counting of holders. The arrays kNamedIds and
// kDescriptors drive loops, and SCOPED_TRACE tells which row failed. Tests on ParamTableTest keep
// the table alive through a ParamTableHolder, which ParamRef needs in order to find a descriptor.
// The lifetime tests use no holder, because they begin with no table at all.
constexpr int kAny = -1000;  // a descriptor fact the table is free to choose

// One expected row, keyed by id. Ids 91 to 96 have no rows: they occur in this document as steps
// below another parameter, such as 91 in {88, 4097, 91}, and 91 is checked separately.
struct NamedId {
    int id;
    const char* name;
    ParamKind kind;
};

// Every parameter id with a name of its own and its kind.
const NamedId kNamedIds[] = {
    {1, "Sustain Pedal", kParamKindFloat}, {2, "Soft Pedal", kParamKindFloat},
    {3, "Sostenuto Pedal", kParamKindFloat}, {4, "Harmonic Pedal", kParamKindFloat},
    {5, "Pitch Bend", kParamKindFloat}, {6, "Volume", kParamKindFloat},
    {7, "Volume Fine", kParamKindCurve}, {8, "Diapason", kParamKindFloat},
    {9, "Temperament", kParamKindInt}, {10, "Microtonal Switch", kParamKindSwitch},
    {11, "Detune", kParamKindCurve}, {12, "Octave Stretching", kParamKindFloat},
    {13, "Unison Width", kParamKindFloat}, {14, "Unison Fine", kParamKindCurve},
    {15, "Direct Sound Duration", kParamKindFloat}, {16, "Direct Sound Fine", kParamKindCurve},
    {17, "Hammer Hardness Piano", kParamKindFloat}, {18, "Hammer Hardness Piano Fine", kParamKindCurve},
    {19, "Hammer Hardness Mezzo", kParamKindFloat}, {20, "Hammer Hardness Mezzo Fine", kParamKindCurve},
    {21, "Hammer Hardness Forte", kParamKindFloat}, {22, "Hammer Hardness Forte Fine", kParamKindCurve},
    {23, "Profile", kParamKindFloatVector}, {24, "Profil Fine", kParamKindNoteProfiles},
    {25, "Hammer Noise", kParamKindFloat}, {26, "Hammer Noise Fine", kParamKindCurve},
    {27, "Strike Point", kParamKindFloat}, {28, "Strike Point Fine", kParamKindCurve},
    {29, "Character", kParamKindFloat}, {30, "Character Fine", kParamKindCurve},
    {31, "Pickup Symmetry", kParamKindFloat}, {32, "Pickup Symmetry Fine", kParamKindCurve},
    {33, "Pickup Distance", kParamKindFloat}, {34, "Pickup Distance Fine", kParamKindCurve},
    {35, "Clavinet Low Mic", kParamKindFloat}, {36, "Clavinet High Mic", kParamKindFloat},
    {37, "Soft Level", kParamKindFloat}, {38, "Impedance", kParamKindFloat},
    {39, "Impedance Fine", kParamKindCurve}, {40, "Cutoff", kParamKindFloat},
    {41, "Cutoff Freq Fine", kParamKindCurve}, {42, "Q Factor", kParamKindFloat},
    {43, "Q Factor Fine", kParamKindCurve}, {44, "String Length", kParamKindFloat},
    {45, "Strings Length Fine", kParamKindCurve}, {46, "Sympathetic Resonance", kParamKindFloat},
    {47, "Note Resonance", kParamKindCurve}, {48, "Duplex Scale Resonance", kParamKindFloat},
    {49, "Quadratic Effect", kParamKindFloat}, {50, "Quadratic Effect Fine", kParamKindCurve},
    {51, "Dynamics", kParamKindFloat}, {52, "Piano Size", kParamKindFloat},
    {53, "Sound Speed", kParamKindFloat}, {54, "Lid Position", kParamKindFloat},
    {55, "Action Noises Switch", kParamKindSwitch}, {56, "Damper Noise", kParamKindFloat},
    {57, "Felt Damper Noise Fine", kParamKindCurve}, {58, "Damper Position", kParamKindFloat},
    {59, "Damper Position Fine", kParamKindCurve}, {60, "Last Damper", kParamKindFloat},
    {61, "Mute", kParamKindFloat}, {62, "Mute Fine", kParamKindCurve},
    {63, "Pedal Noise", kParamKindFloat}, {64, "Key Release Noise", kParamKindFloat},
    {65, "Key Release Noise Fine", kParamKindCurve}, {66, "Damping Duration", kParamKindFloat},
    {67, "Damping Duration Fine", kParamKindCurve}, {68, "Reverb Switch", kParamKindSwitch},
    {69, "Reverb Duration", kParamKindFloat}, {70, "Reverb Weight", kParamKindFloat},
    {71, "Room Dimensions", kParamKindFloat}, {72, "Tremolo Switch", kParamKindSwitch},
    {73, "Tremolo Depth", kParamKindFloat}, {74, "Tremolo Rate", kParamKindFloat},
    {75, "Tremolo Mono Switch", kParamKindSwitch}, {76, "Tremolo Sync", kParamKindInt},
    {77, "Wah Switch", kParamKindSwitch}, {78, "Wah Mix", kParamKindFloat},
    {79, "Wah Pedal", kParamKindFloat}, {80, "Wah Threshold", kParamKindFloat},
    {81, "Wah Rate", kParamKindFloat}, {82, "Wah Depth", kParamKindFloat},
    {83, "Limiter Switch", kParamKindSwitch}, {84, "Limiter Sharpness", kParamKindFloat},
    {85, "Limiter Threshold", kParamKindFloat}, {86, "Limiter Gain", kParamKindFloat},
    {87, "Output Mode", kParamKindInt}, {88, "Mic", kParamKindInvalid},
    {89, "Mic Level Compensation", kParamKindSwitch}, {90, "Mic Delay Compensation", kParamKindSwitch},
    {97, "Head", kParamKindFloatVector}, {98, "Head Diameter", kParamKindFloat},
    {99, "Head Angle", kParamKindFloat}, {100, "Equalizer", kParamKindCurve},
    {101, "Velocity", kParamKindCurve}, {102, "Note-Off Velocity", kParamKindCurve},
    {103, "Sustain Velocity", kParamKindCurve},
};

// One row of facts about a descriptor. A field equal to kAny is skipped, so -1000 can never be
// stated as a real expectation: such a row would pass unchecked.
struct DescriptorCase {
    const char* what;
    ParamRef ref;
    int unit;
    double min;
    double max;
    int decimals;     // kAny: not stated
    double defaultValue;  // kAny: not stated
};

// These two paths are extended by rows below with withChild and withElement. They must be defined
// before kDescriptors, since globals in one file are initialised in order and the rows are built
// from them. They are also built before any test holds the table: making a ParamRef does not need
// it, while looking up its descriptor does.
const ParamRef kMic2{88, 4098};
const ParamRef kEqPoint{100, 4097};

// The descriptor facts stated for the keys.
const DescriptorCase kDescriptors[] = {
    {"sustain", ParamRef(1), kAny, 0, 1, kAny, kAny},
    {"wah pedal", ParamRef(79), kAny, 0, 1, kAny, kAny},
    {"pitch bend", ParamRef(5), kAny, -200, 200, kAny, kAny},
    {"temperament", ParamRef(9), kAny, 0, 6, kAny, kAny},
    {"tremolo sync", ParamRef(76), kAny, 0, 24, kAny, kAny},
    {"output mode", ParamRef(87), kAny, 1, 4, kAny, kAny},
    {"strike point", ParamRef(27), kAny, 1.0 / 64, 0.5, kAny, kAny},
    {"sound speed", ParamRef(53), kParamUnitMetresPerSecond, 20, 4000, kAny, kAny},
    {"lid", ParamRef(54), kAny, 0, 1, kAny, 1},
    {"reverb duration", ParamRef(69), kParamUnitSeconds, kAny, kAny, kAny, 2},
    {"reverb weight", ParamRef(70), kParamUnitDecibels, -50, 50, kAny, 0},
    {"room", ParamRef(71), kParamUnitMetres, 10, 50, kAny, 25},
    {"head diameter", ParamRef(98), kParamUnitCentimetres, 10, 50, kAny, 17},
    {"head angle", ParamRef(99), kParamUnitDegrees, -180, 180, kAny, 0},
    {"head x", ParamRef{97, 92}, kParamUnitMetres, -10, 10, kAny, 0},
    {"head y", ParamRef{97, 93}, kParamUnitMetres, -6, 6, kAny, 0},
    {"head z", ParamRef{97, 94}, kParamUnitMetres, 0, 3.5, kAny, 0.7},
    {"mic x", kMic2.withChild(92), kParamUnitMetres, -10, 10, kAny, 0},
    {"mic z", kMic2.withChild(94), kParamUnitMetres, 0, 3.5, kAny, 0.7},
    {"mic level", kMic2.withChild(95).withElement(1), kParamUnitDecibels, -60, 6, 2, 0},
    {"mic delay", kMic2.withChild(96).withElement(4), kParamUnitSeconds, -0.25, 0.25, 4, 0},
    {"eq key", kEqPoint.withChild(92), kParamUnitHertz, 60, 14000, 0, kAny},
    {"eq value", kEqPoint.withChild(93), kParamUnitDecibels, -25, 25, 1, 0},
    {"velocity key", ParamRef{101, 4097, 92}, kParamUnitNone, 0, 1, 2, 0.5},
    {"note-off value", ParamRef{102, 4097, 93}, kParamUnitNone, 0, 1, 2, 0.5},
    {"sustain velocity value", ParamRef{103, 4099, 93}, kParamUnitNone, 0, 1, 2, 0.5},
    {"spectrum value", ParamRef{24, 4096, 105, 4096, 93}, kParamUnitDecibels, -80, 80, 0, 0},
};

class ParamTableTest : public ::testing::Test {
protected:
    // Held per test: each test gets its own holder, released when the fixture is destroyed, so the
    // lifetime tests can start from a count of zero.
    ParamTableHolder table;
};

TEST_F(ParamTableTest, NamesAndKindsOfEveryNamedId) {
    for (const NamedId& n : kNamedIds) {
        SCOPED_TRACE(n.id);
        const ParamTableEntry* e = table->entry(n.id);
        // Stops the test on a missing id before the entry is dereferenced.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->longName, n.name);
        EXPECT_EQ(ParamRef(static_cast<uint16_t>(n.id)).getKind(), n.kind);
    }
    EXPECT_EQ(table->entry(1)->shortName, "SustP");
    EXPECT_EQ(table->entry(87)->shortName, "Output");
    EXPECT_EQ(table->entry(91)->shortName, "MicOn");
    EXPECT_EQ(table->entry(91)->longName, "Mic Switch");
    ASSERT_NE(table->entry(105), nullptr);
    // Id 0 and id 106 differ: 0 has an entry, marked with shape None, while 106 lies past the last
    // entry and gives null.
    EXPECT_EQ(table->entry(0)->shape, ParamShape::None);
    EXPECT_EQ(table->entry(106), nullptr);
}

TEST_F(ParamTableTest, StatedDescriptors) {
    for (const DescriptorCase& c : kDescriptors) {
        SCOPED_TRACE(c.what);
        const ParamDescriptor* d = c.ref.getDescriptor();
        ASSERT_NE(d, nullptr);
        // The scale is dereferenced below, so a missing one has to end the test here.
        ASSERT_NE(d->first, nullptr);
        // For the rows listed here both scale pointers lead to the same object.
        EXPECT_EQ(d->second, d->first);
        // Each fact is compared only if the row states it. For example, the "reverb duration" row
        // checks the unit and the default of 2 but leaves the range open.
        if (c.unit != kAny) {
            EXPECT_EQ(d->unit, c.unit);
        }
        if (c.min != kAny) {
            EXPECT_DOUBLE_EQ(d->first->minimum(), c.min);
        }
        if (c.max != kAny) {
            EXPECT_DOUBLE_EQ(d->first->maximum(), c.max);
        }
        if (c.decimals != kAny) {
            EXPECT_EQ(d->decimals, c.decimals);
        }
        if (c.defaultValue != kAny) {
            // Compared at float precision, because a decimal such as 0.7 rounds differently in
            // float and double, and a double comparison could reject a default held as float.
            EXPECT_FLOAT_EQ(d->defaultValue, static_cast<float>(c.defaultValue));
        }
        // Every default lies on its scale.
        EXPECT_TRUE(d->first->contains(d->defaultValue));
    }
}

TEST_F(ParamTableTest, StatedScaleShapes) {
    // Spectrum values: unit 0.5 at 0 dB, 0.75 at +10 dB.
    const Param01Interpolator* spectrum = ParamRef{24, 4096, 105, 4096, 93}.getDescriptor()->first;
    EXPECT_NEAR(spectrum->valueToUnitChecked(0.0, true), 0.5, 1e-12);
    // This point shows that the scale is not linear: on a straight line from -80 to 80, +10 dB
    // would lie at 90/160 = 0.5625, not at 0.75.
    EXPECT_NEAR(spectrum->valueToUnitChecked(10.0, true), 0.75, 1e-9);
    // Mic level fill (level + 60) / 66.
    const Param01Interpolator* level = ParamRef{88, 4096, 95, 4096}.getDescriptor()->first;
    // Here the scale is linear: -27 is 33 above the bottom of -60, and 33 of 66 is one half.
    EXPECT_NEAR(level->valueToUnitChecked(-27.0, true), 33.0 / 66.0, 1e-12);
    // The equaliser keys spread evenly in ratios.
    const Param01Interpolator* eq = kEqPoint.withChild(92).getDescriptor()->first;
    // The square root is the geometric mean of 60 and 14000, about 916.5 Hz. It lies halfway when
    // equal ratios take equal distances; on a linear scale it would lie near 0.06.
    EXPECT_NEAR(eq->valueToUnitChecked(std::sqrt(60.0 * 14000.0), true), 0.5, 1e-12);
}

// Long and short names share one set, so a short name may not equal the long name of another
// parameter either. That keeps a single name enough to identify a top-level parameter.
TEST_F(ParamTableTest, NamesAreUsablePathNames) {
    std::set<std::string> topLevel;
    for (int id = 1; id <= ParamTable::kLastTopLevelId; ++id) {
        const ParamTableEntry* e = table->entry(id);
        SCOPED_TRACE(id);
        ASSERT_FALSE(e->longName.empty());
        ASSERT_FALSE(e->shortName.empty());
        for (const std::string* name : {&e->longName, &e->shortName}) {
            // A dot or bracket inside a name would make it unusable as one step of a path.
            EXPECT_EQ(name->find_first_of(".[]"), std::string::npos) << *name;
        }
        // Sub-fields must still have non-empty names without these characters, but they are left
        // out of the uniqueness check.
        if (e->shape == ParamShape::SubField) continue;
        EXPECT_TRUE(topLevel.insert(e->longName).second) << e->longName;
        // Where both names are the same text, it is inserted once; a second insert would count as
        // a clash of the entry with itself.
        if (e->shortName != e->longName) {
            EXPECT_TRUE(topLevel.insert(e->shortName).second) << e->shortName;
        }
    }
}

TEST_F(ParamTableTest, DisplayNames) {
    EXPECT_EQ(table->entry(17)->displayName, "Hammer Hard. Piano");
    EXPECT_EQ(table->entry(23)->displayName, "Spectrum Profile");
    EXPECT_EQ(table->entry(89)->displayName, "Mic Level Comp.");
    // The instrument family can replace a display name. Id 56 has its own text for "clavinet",
    // while "electric" and an empty family fall back to the general one.
    EXPECT_EQ(ParamRef(56).getFamilyDisplayName("clavinet"), "Hammer Stickiness");
    EXPECT_EQ(ParamRef(56).getFamilyDisplayName("electric"), "Damper Noise");
    EXPECT_EQ(ParamRef(56).getFamilyDisplayName(""), "Damper Noise");
    EXPECT_EQ(ParamRef(19).getFamilyDisplayName("default"), "Hammer Hard. Mezzo");
    // For a longer path the last step with a name decides: an element of 23 shows the name of 23,
    // and child 91 below an element of 88 shows "Mic Switch".
    EXPECT_EQ((ParamRef{23, 4097}).getFamilyDisplayName(""), "Spectrum Profile");
    EXPECT_EQ((ParamRef{88, 4097, 91}).getFamilyDisplayName(""), "Mic Switch");
    EXPECT_EQ((ParamRef{100, 4097, 92}).getFamilyDisplayName(""), "Key");
    // Id 6 is a single float, so a path to an element inside it leads nowhere and the name is
    // empty.
    EXPECT_EQ((ParamRef{6, 4097}).getFamilyDisplayName(""), "");
}

// Each id in the two lists is directly followed by its per-note curve, as 13 by 14 or 61 by 62.
// The relative flag in the table has to agree with the list the id stands in, so moving an id
// between lists means changing the flag too.
TEST_F(ParamTableTest, NotePairsAgreeWithRelativeFlags) {
    const int factorMains[] = {13, 15, 17, 19, 21, 25, 27, 31, 33, 38, 40, 42, 44, 49, 58, 66};
    const int offsetMains[] = {61, 56, 64, 6};
    for (int id : factorMains) EXPECT_EQ(table->entry(id)->descriptor.relative, 1) << id;
    for (int id : offsetMains) EXPECT_EQ(table->entry(id)->descriptor.relative, 0) << id;
}

// The first acquire creates the table and the second returns the same pointer with a count of 2.
// One release keeps it alive, and the last one brings get() back to null. A holder left behind by
// an earlier test in the process would fail the first check.
TEST(ParamTableLifetime, ReferenceCounted) {
    EXPECT_EQ(ParamTable::get(), nullptr);
    const ParamTable* first = ParamTable::acquire();
    const ParamTable* second = ParamTable::acquire();
    EXPECT_EQ(first, second);
    EXPECT_EQ(ParamTable::holderCount(), 2);
    ParamTable::release();
    EXPECT_EQ(ParamTable::get(), first);
    ParamTable::release();
    EXPECT_EQ(ParamTable::get(), nullptr);
    EXPECT_EQ(ParamTable::holderCount(), 0);
}

TEST(ParamTableLifetimeDeathTest, ReleaseWithoutHolder) {
    // The pattern accepts any position in the source but fixes the file path and the asserted
    // condition, so renaming sHolders means changing it here. The abort happens in a child process
    // and leaves the count of this one alone.
    EXPECT_DEATH(ParamTable::release(), "params/table/param_table\\.cpp:[0-9]+: failed assertion `sHolders > 0'");
}

TEST(ParamTableLifetimeDeathTest, DescriptorNeedsTable) {
    // No holder exists in this test. Constructing the ParamRef is fine; the descriptor lookup has
    // to abort instead of returning null.
    EXPECT_DEATH(ParamRef(6).getDescriptor(), "failed assertion");
}

}  // namespace
