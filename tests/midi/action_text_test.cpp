// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_action_data.h"

#include "params/table/param_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace qndl {
namespace {

using Action = MidiMappingActionData;

// The tests here pin the text form of a mapping action: name, decimal flags, then the fields those
// flags call for, split by bars inside braces. One group writes actions and compares the exact
// text, another reads texts back, and a parameterised group sorts texts into readable and refused.
// The fixture keeps a parameter table alive for the length of each test, while names such as SustP
// are turned into references and back.
class ActionText : public testing::Test {
protected:
    ParamTableHolder table_;
};

TEST_F(ActionText, WritesOnlyTheUsedFields) {
    EXPECT_EQ(Action::makeNamed("Undo").toString(), "{Undo|0}");
    // Flags 3 bring the parameter and its range, flags 12 the two strings, so the low four bits
    // decide which fields are written.
    EXPECT_EQ(Action::makeSetParameter(ParamRef(1), 0, 1).toString(), "{SetParameter|3|SustP|0:1}");
    EXPECT_EQ(Action::makeLoadPreset("Bank", "Grand").toString(), "{LoadPreset|12|Bank|Grand}");
    Action negative = Action::makeNamed("X");
    // Clearing the low four bits of -1 leaves -16: no field is written, yet the unknown bits
    // survive as a signed number.
    negative.flags = -1 & ~15;  // unknown bits only
    EXPECT_EQ(negative.toString(), "{X|-16}");
}

TEST_F(ActionText, RangeNumbersUseSixSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    for (Case c : {Case{0.0f, "0"}, Case{1.0f, "1"}, Case{0.5f, "0.5"}, Case{1.0f / 3, "0.333333"},
                   Case{0.00001f, "1e-05"}, Case{0.1f, "0.1"}}) {
        Action a = Action::makeSetParameter(ParamRef(2), c.value, 1);
        EXPECT_EQ(a.toString(), std::string("{SetParameter|3|SoftP|") + c.text + ":1}");
    }
    Action back = Action::fromString("{SetParameter|3|SoftP|0.1:0.333333}");
    EXPECT_EQ(back.min, 0.1f);
    // Six digits do not restore 1.0f / 3 exactly; the value read is the float nearest 0.333333,
    // which prints as the same text again.
    EXPECT_EQ(back.max, 0.333333f);
    // Read-back text is stable from then on.
    EXPECT_EQ(back.toString(), "{SetParameter|3|SoftP|0.1:0.333333}");
}

TEST_F(ActionText, FieldsAreEscapedAndReadBack) {
    Action preset = Action::makeLoadPreset("50% | soft", "a|b%");
    // A percent sign doubles and a bar becomes "%:", so no bare bar is left inside a field to be
    // taken for a separator.
    EXPECT_EQ(preset.toString(), "{LoadPreset|12|50%% %: soft|a%:b%%}");
    Action back = Action::fromString(preset.toString());
    EXPECT_EQ(back.name, "LoadPreset");
    EXPECT_EQ(back.flags, 12);
    EXPECT_EQ(back.s1, "50% | soft");
    EXPECT_EQ(back.s2, "a|b%");
    EXPECT_EQ(Action::compare(back, preset, true), 0);

    std::string rest = "x%qy|z";
    std::string field;
    // Reading takes the field and its bar off the front of `rest`, so repeated calls walk through
    // the text.
    EXPECT_TRUE(readActionField(rest, field));
    EXPECT_EQ(field, "xy");  // an unknown escape reads as nothing
    EXPECT_EQ(rest, "z");
    rest = "end%";
    readActionField(rest, field);
    EXPECT_EQ(field, "end%");  // a last "%" is kept
    EXPECT_EQ(rest, "");
    EXPECT_EQ(escapeActionField("%|%:"), "%%%:%%:");
}

TEST_F(ActionText, NamesAreNotEscaped) {
    Action odd = Action::makeNamed("Un|do");
    EXPECT_EQ(odd.toString(), "{Un|do|0}");
    // The bare bar ends the name at "Un", "do" falls in the flags' place and "0" is left over as a
    // surplus field, so the text is refused.
    EXPECT_TRUE(Action::fromString(odd.toString()).isCleared());
}

struct ParseCase {
    const char* text;
    bool readable;
};

class ActionParse : public testing::TestWithParam<ParseCase> {
protected:
    ParamTableHolder table_;
};

TEST_P(ActionParse, AcceptsOnlyWellFormedTexts) {
    const ParseCase& c = GetParam();
    Action a = Action::fromString(c.text);
    EXPECT_EQ(!a.isCleared(), c.readable) << c.text;
    // A refused text must leave no half-read flags, parameter or strings behind.
    if (!c.readable) {
        EXPECT_EQ(a.flags, 0);
        EXPECT_EQ(a.param, ParamRef());
        EXPECT_TRUE(a.s1.empty() && a.s2.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ActionParse,
    testing::Values(ParseCase{"{Undo|0}", true}, ParseCase{"{Undo}", true}, ParseCase{"{Undo|16}", true},
                    ParseCase{"{Undo| 0}", true}, ParseCase{"{SetParameter|3|SustP|0:1}", true},
                    ParseCase{"{SetParameter|3|Sustain Pedal|0:1}", true},
                    ParseCase{"{SetParameter|3|SustP|-1e-05:2.5}", true},
                    ParseCase{"{LoadPreset|12||}", true}, ParseCase{"{MidiPlay|0}", true},
                    ParseCase{"{Undo|0|x}", false}, ParseCase{"Undo|0", false}, ParseCase{"{Undo|0", false},
                    ParseCase{"{}", false}, ParseCase{"{", false}, ParseCase{"", false},
                    ParseCase{"{|3|SustP|0:1}", false}, ParseCase{"{SetParameter|3|Temp|0:1}", false},
                    ParseCase{"{SetParameter|3|VolF|0:1}", false}, ParseCase{"{SetParameter|3|Nope|0:1}", false},
                    ParseCase{"{SetParameter|3|SustP|01}", false}, ParseCase{"{SetParameter|3|SustP|0:x}", false},
                    ParseCase{"{SetParameter|3|SustP|nan:1}", false},
                    ParseCase{"{SetParameter|3|SustP|0:inf}", false},
                    ParseCase{"{SetParameter|3|SustP}", false}, ParseCase{"{LoadPreset|12|a|b|c}", false}));

TEST_F(ActionText, ParsesParameterRangeAndFlags) {
    Action a = Action::fromString("{SetParameter|3|SustP|0:1}");
    EXPECT_EQ(a.param, ParamRef(1));
    EXPECT_EQ(a.min, 0.0f);
    EXPECT_EQ(a.max, 1.0f);
    // Leading blanks are skipped and the number ends at the first non-digit. Flags 12 without
    // their two strings are still accepted, unlike flags 3 without a range.
    Action flagsWithBlanks = Action::fromString("{Undo|  12abc}");
    EXPECT_EQ(flagsWithBlanks.flags, 12);
    EXPECT_EQ(Action::fromString("{Zzz|x}").flags, 0);
    // Out-of-range flag texts saturate instead of being undefined.
    EXPECT_EQ(Action::fromString("{Zzz|99999999999|SustP|0:1|a|b}").flags, INT32_MAX);
    // INT32_MIN has its low four bits clear and needs no fields; INT32_MAX has them all set, hence
    // the four fields in the text above.
    EXPECT_EQ(Action::fromString("{Zzz|-99999999999}").flags, INT32_MIN);
}

}  // namespace
}  // namespace qndl
