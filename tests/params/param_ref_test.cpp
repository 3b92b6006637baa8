// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/engine/engine_event.h"
#include "params/table/param_ref.h"
#include "params/table/param_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace qndl;

namespace {

// Exercises the keys that address parameters: a row of 16-bit components holding a top-level id,
// then field ids or element numbers stored as 4096 plus the index. The kKeys table drives kind
// lookup, path printing and parsing back to the same key, while separate lists hold keys and paths
// that must be refused. The last tests check id classification and the conversion of bare keys
// into engine events. Tests that look parameters up run on this fixture, which holds a parameter
// table; the pure key tests do without it.
class ParamRefTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the holder exists before the test body
    // starts and until after it ends.
    ParamTableHolder table;
};

TEST(ParamRefBasics, ComponentsEndAtTheFirstZero) {
    // The 95 after the zero is dropped: depth is 2 and component(3) reads 0.
    const ParamRef r{88, 4097, 0, 95};
    EXPECT_EQ(r.depth(), 2);
    EXPECT_EQ(r.component(2), 0);
    EXPECT_EQ(r.component(3), 0);
    EXPECT_TRUE(ParamRef(27).isBare());
    EXPECT_FALSE(r.isBare());
    EXPECT_TRUE(ParamRef().isEmpty());
    const ParamRef full = ParamRef{24, 4096, 105, 4096}.withChild(93).withChild(7);
    EXPECT_EQ(full.depth(), 6);
    // withElement stores 4096 plus the index, so 3 becomes 4099.
    EXPECT_EQ(ParamRef(88).withElement(3), (ParamRef{88, 4099}));
}

TEST(ParamRefBasicsDeathTest, WithChildOnAFullKey) {
    // Six components leave no free slot, so a seventh must abort rather than be lost silently.
    const ParamRef full{1, 2, 3, 4, 5, 6};
    EXPECT_DEATH(full.withChild(7), "params/table/param_ref\\.cpp:[0-9]+: failed assertion `n < kComponentCount'");
}

TEST(ParamRefBasics, ComparesUnsignedComponentByComponent) {
    // A key that is a prefix of another sorts first, so {88} comes before {88, 4096}.
    struct Case {
        ParamRef a, b;
        int expected;
    } cases[] = {
        {ParamRef(5), ParamRef(5), 0},
        {ParamRef(5), ParamRef(6), -1},
        {ParamRef(88), ParamRef{88, 4096}, -1},
        {ParamRef{88, 0xffff}, ParamRef{88, 4096}, 1},  // unsigned, not signed
        {ParamRef{100, 4097, 93}, ParamRef{100, 4097, 92}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParamRef::compare(c.a, c.b), c.expected);
        // Swapping the arguments must negate the result, which needs compare to return exactly -1,
        // 0 or 1.
        EXPECT_EQ(ParamRef::compare(c.b, c.a), -c.expected);
        EXPECT_EQ(c.a == c.b, c.expected == 0);
        EXPECT_EQ(c.a < c.b, c.expected < 0);
    }
    // The set sorts with operator<, so the smallest id comes first although it is inserted last.
    std::set<ParamRef> ordered{ParamRef{88, 4097}, ParamRef(88), ParamRef(1)};
    EXPECT_EQ(*ordered.begin(), ParamRef(1));
}

// One well-formed key with its kind and both spellings of its path. kParamKindInvalid here marks a
// node that can be named but has no value kind, such as Mic[4]; it does not mean that the key is
// malformed.
struct KeyCase {
    const char* what;
    ParamRef ref;
    ParamKind kind;
    const char* longPath;
    const char* shortPath;
};

// The same field id can be named differently under different parents: 93 is Value below a curve
// point and Y below the head. The head's axes follow 97 directly, with no element component
// between them.
const KeyCase kKeys[] = {
    {"float", ParamRef(1), kParamKindFloat, "Sustain Pedal", "SustP"},
    {"int", ParamRef(9), kParamKindInt, "Temperament", "Temp"},
    {"switch", ParamRef(68), kParamKindSwitch, "Reverb Switch", "RevOn"},
    {"curve", ParamRef(100), kParamKindCurve, "Equalizer", "EQ"},
    {"curve point", ParamRef{100, 4099}, kParamKindInvalid, "Equalizer[3]", "EQ[3]"},
    {"curve point key", ParamRef{100, 4099, 92}, kParamKindFloat, "Equalizer[3].Key", "EQ[3].Key"},
    {"curve point value", ParamRef{62, 4097, 93}, kParamKindFloat, "Mute Fine[1].Value", "MuteF[1].Val"},
    {"note profiles", ParamRef(24), kParamKindNoteProfiles, "Profil Fine", "ProfF"},
    {"note profile", ParamRef{24, 4098}, kParamKindInvalid, "Profil Fine[2]", "ProfF[2]"},
    {"profile note", ParamRef{24, 4098, 104}, kParamKindFloat, "Profil Fine[2].Note", "ProfF[2].Note"},
    {"profile spectrum", ParamRef{24, 4098, 105}, kParamKindCurve, "Profil Fine[2].Spectrum", "ProfF[2].Spect"},
    {"spectrum value", ParamRef{24, 4096, 105, 4096, 93}, kParamKindFloat,
     "Profil Fine[0].Spectrum[0].Value", "ProfF[0].Spect[0].Val"},
    {"vector", ParamRef(23), kParamKindFloatVector, "Profile", "Prof"},
    {"vector element", ParamRef{23, 4103}, kParamKindFloat, "Profile[7]", "Prof[7]"},
    {"head", ParamRef(97), kParamKindFloatVector, "Head", "Head"},
    {"head axis", ParamRef{97, 93}, kParamKindFloat, "Head.Y", "Head.Y"},
    {"mic list", ParamRef(88), kParamKindInvalid, "Mic", "Mic"},
    {"mic", ParamRef{88, 4100}, kParamKindInvalid, "Mic[4]", "Mic[4]"},
    {"mic switch", ParamRef{88, 4096, 91}, kParamKindInt, "Mic[0].Mic Switch", "Mic[0].MicOn"},
    {"mic position", ParamRef{88, 4097, 94}, kParamKindFloat, "Mic[1].Z", "Mic[1].Z"},
    {"mic levels", ParamRef{88, 4097, 95}, kParamKindFloatVector, "Mic[1].Level", "Mic[1].Lvl"},
    {"mic level", ParamRef{88, 4097, 95, 4099}, kParamKindFloat, "Mic[1].Level[3]", "Mic[1].Lvl[3]"},
    {"mic delay", ParamRef{88, 4098, 96, 4096}, kParamKindFloat, "Mic[2].Delay[0]", "Mic[2].Dly[0]"},
    {"compensation", ParamRef(89), kParamKindSwitch, "Mic Level Compensation", "MicLvlC"},
};

TEST_F(ParamRefTest, KindsAndPathsOfEveryKeyForm) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.ref.getKind(), c.kind);
        EXPECT_EQ(c.ref.getPathName(255), c.longPath);
        EXPECT_EQ(c.ref.getPathName(0), c.shortPath);
        const std::string longText = c.longPath;
        // The argument is a length limit, and a path that fits exactly keeps its long form.
        // Equalizer[3].Key has 16 characters, so 16 gives the long form and 15 gives EQ[3].Key.
        // The whole path switches at once, and a limit of 0 still yields the short form uncut.
        EXPECT_EQ(c.ref.getPathName(static_cast<unsigned>(longText.size())), longText);
        // Paths such as Head or Mic[4] are spelled alike in both forms, so the switch cannot be
        // seen there.
        if (longText != c.shortPath) {
            EXPECT_EQ(c.ref.getPathName(static_cast<unsigned>(longText.size() - 1)), c.shortPath);
        }
        for (const char* text : {c.longPath, c.shortPath}) {
            ParamRef parsed;
            ASSERT_TRUE(ParamRef::parsePath(parsed, text)) << text;
            EXPECT_EQ(parsed, c.ref) << text;
        }
    }
}

TEST_F(ParamRefTest, EveryTopLevelIdRoundTrips) {
    for (uint16_t id = 1; id <= ParamTable::kLastTopLevelId; ++id) {
        const ParamRef ref(id);
        // Sub-field entries share the id range with real parameters but mean something only below
        // a parent, so alone they have neither kind nor path.
        if (table->entry(id)->shape == ParamShape::SubField) {
            EXPECT_EQ(ref.getKind(), kParamKindInvalid) << id;
            EXPECT_EQ(ref.getPathName(255), "") << id;
            continue;
        }
        ParamRef parsed;
        ASSERT_TRUE(ParamRef::parsePath(parsed, ref.getPathName(255))) << id;
        EXPECT_EQ(parsed, ref);
        ASSERT_TRUE(ParamRef::parsePath(parsed, ref.getPathName(0))) << id;
        EXPECT_EQ(parsed, ref);
    }
}

TEST_F(ParamRefTest, MalformedKeysAddressNothing) {
    const ParamRef bad[] = {
        ParamRef(),                       // no parameter
        ParamRef(104),                    // a field without its parent
        ParamRef{6, 4096},                // a scalar has no elements
        ParamRef{100, 92},                // a curve point needs its id
        ParamRef{100, 4097, 94},          // a curve point has no z
        ParamRef{100, 4097, 93, 4096},    // nothing below a point value
        ParamRef{97, 4096},               // the head is addressed by axis
        ParamRef{88, 4096, 97},           // no such microphone field
        ParamRef{88, 95},                 // a microphone needs its index
        ParamRef{24, 4096, 93},           // profile fields are 104 and 105
        ParamRef{23, 4096, 92},
    };
    // The empty path is what separates these keys from valid nodes like Mic[4], which also report
    // kParamKindInvalid.
    for (const ParamRef& r : bad) {
        SCOPED_TRACE(r.getPathName(255));
        EXPECT_EQ(r.getKind(), kParamKindInvalid);
        EXPECT_EQ(r.getDescriptor(), nullptr);
        EXPECT_EQ(r.getPathName(255), "");
    }
    EXPECT_EQ(ParamRef(106).getKind(), kParamKindInvalid);
    EXPECT_EQ(ParamRef(0xffff).getKind(), kParamKindInvalid);
}

TEST_F(ParamRefTest, MalformedPathsAreRefused) {
    const char* bad[] = {
        "", ".", "Nothing", "SustP.", ".SustP", "Note", "X", "Mic[", "Mic[]", "Mic[x]", "Mic[-1]",
        "Mic[1]]", "Mic[1][2]", "Mic[1].Key", "Equalizer[1].X", "Equalizer.Key", "Volume[1]",
        "Mic[61440]", "Head.Key", "Profile.Value", "sustp", "Mic[1].Level[2].Level",
        "Profil Fine[0].Spectrum[0].Value.Key",
    };
    for (const char* text : bad) {
        // Starting from a valid key makes a half-written result visible.
        ParamRef r(6);
        EXPECT_FALSE(ParamRef::parsePath(r, text)) << text;
        EXPECT_EQ(r, ParamRef(6)) << text;  // left as it was
    }
    ParamRef r;
    // 61439 + 4096 = 65535, the largest 16-bit component; 61440 in the list above would need
    // 65536.
    EXPECT_TRUE(ParamRef::parsePath(r, "Mic[61439]"));
    EXPECT_EQ(r.component(1), 0xffff);
    // Long and short names may be mixed.
    EXPECT_TRUE(ParamRef::parsePath(r, "Mic[1].Lvl[2]"));
    EXPECT_EQ(r, (ParamRef{88, 4097, 95, 4098}));
    EXPECT_TRUE(ParamRef::parsePath(r, "Profil Fine[0].Spect[3].Value"));
    EXPECT_EQ(r, (ParamRef{24, 4096, 105, 4099, 93}));
}

TEST_F(ParamRefTest, UserParamsAndRandomRange) {
    // Fifteen scattered ids plus the run from 68 to 87 make 35 user parameters.
    std::set<int> expected{1, 2, 3, 4, 5, 6, 8, 35, 36, 51, 55, 56, 61, 63, 64};
    for (int id = 68; id <= 87; ++id) expected.insert(id);
    std::set<int> found;
    for (uint16_t id = 0; id < ParamTable::kEntryCount; ++id) {
        if (ParamRef(id).isUserParam()) found.insert(id);
        EXPECT_EQ(ParamRef(id).hasAutoRandomizeRange(), id == 27) << id;
    }
    EXPECT_EQ(found, expected);
    // Ids 6 and 27 qualify when bare; an added component takes the property away.
    EXPECT_FALSE((ParamRef{6, 4096}).isUserParam());
    EXPECT_FALSE((ParamRef{27, 4096}).hasAutoRandomizeRange());
}

TEST_F(ParamRefTest, DirectControlsBecomeEngineEvents) {
    // unit is the control position and value is what the event must carry in the parameter's own
    // range. Pitch bend fits a linear range from -200 to 200: -200 + 0.75 x 400 = 100.
    struct Case {
        uint16_t id;
        int type;
        float unit;
        float value;
    } cases[] = {
        {1, kEngineEventSustain, 0.75f, 0.75f},   {2, kEngineEventSoft, 1.0f, 1.0f},
        {3, kEngineEventSostenuto, 0.0f, 0.0f},   {4, kEngineEventHarmonic, 0.5f, 0.5f},
        {5, kEngineEventPitchBend, 0.75f, 100.0f}, {79, kEngineEventWahPedal, 0.25f, 0.25f},
        {61, kEngineEventMute, 0.5f, 0.5f},       {27, kEngineEventStrikePoint, 0.6f, 0.125f},
        {5, kEngineEventPitchBend, 2.0f, 200.0f},  // clamped to the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EngineEvent e;
        // Stale channel and note values show that the conversion resets both to 0.
        e.channel = 9;
        e.note = 60;
        ASSERT_TRUE(ParamRef(c.id).toEngineEvent(&e, c.unit, 17));
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.channel, 0);
        EXPECT_EQ(e.note, 0);
        EXPECT_NEAR(e.value, c.value, 1e-5);
        EXPECT_EQ(e.model, nullptr);
        EXPECT_EQ(e.offset, 17);
    }
}

TEST_F(ParamRefTest, OtherKeysMakeNoEvent) {
    // Being a user parameter is not enough: 6 and 87 are in that set and make no event, while 27
    // makes one without being in it. With an element component added, 27 and 1 fail too.
    const ParamRef others[] = {ParamRef(6), ParamRef(87), ParamRef(28), ParamRef(),
                               ParamRef{27, 4096}, ParamRef{1, 4096}, ParamRef(106)};
    for (const ParamRef& r : others) {
        EngineEvent e;
        e.type = 42;
        EXPECT_FALSE(r.toEngineEvent(&e, 0.5f, 3));
        EXPECT_EQ(e.type, 42);  // untouched
    }
}

}  // namespace
