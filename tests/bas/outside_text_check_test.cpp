// SPDX-License-Identifier: GPL-3.0-or-later
// Outside text and outside XML as the checks see them: one table each.
#include "bas/utf8_text.h"
#include "bas/xml_check.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl {
namespace {

using namespace std::string_literals;

TEST(OutsideText, WellFormedUtf8WithoutNulPassesAndEverythingElseIsNamed) {
    struct Case {
        std::string bytes;
        TextProblem problem;
    };
    const Case cases[] = {
        {"", TextProblem::none},
        {"plain <ascii>\r\n", TextProblem::none},
        {"Fl\xC3\xBCgel \xE2\x82\xAC \xF0\x9F\x8E\xB9", TextProblem::none},  // 2, 3 and 4 bytes
        {"\xF4\x8F\xBF\xBF", TextProblem::none},                            // U+10FFFF
        {"a\0b"s, TextProblem::nul},
        {"\xD9", TextProblem::invalidUtf8},                         // a lead byte alone
        {"caf\xC3", TextProblem::invalidUtf8},                      // cut in the middle
        {"\xE2\x82", TextProblem::invalidUtf8},                     // cut in the middle
        {"caf\xE9", TextProblem::invalidUtf8},                      // Latin-1
        {"\x80", TextProblem::invalidUtf8},                         // a stray continuation
        {"\xC0\xAF", TextProblem::invalidUtf8},                     // overlong
        {"\xE0\x80\xAF", TextProblem::invalidUtf8},                 // overlong
        {"\xED\xA0\x80", TextProblem::invalidUtf8},                 // a surrogate
        {"\xF4\x90\x80\x80", TextProblem::invalidUtf8},             // above U+10FFFF
        {"lastPr\xFE\xFF\xFF\xFF", TextProblem::invalidUtf8},
        // Past the first eight bytes, between and inside runs of plain ASCII.
        {"<preset name=\"Fl\xC3\xBCgel\"/> and more plain text", TextProblem::none},
        {"0123456789abcdefghij\0klm"s, TextProblem::nul},
        {"01234567\0"s, TextProblem::nul},
        {"0123456789abc\xFF" "defghijklmnop", TextProblem::invalidUtf8},
        {"01234567\x80" "abcdefgh", TextProblem::invalidUtf8},
        {"0123456\xC3\xA9" "abcdefgh", TextProblem::none},
    };
    for (const Case& c : cases) EXPECT_EQ(checkOutsideText(c.bytes, 64), c.problem) << testing::PrintToString(c.bytes);
    EXPECT_EQ(checkOutsideText(std::string(65, 'a'), 64), TextProblem::tooLarge);
    EXPECT_EQ(repairedUtf8("caf\xE9 \xC3\xA9\0!"s), "caf\xEF\xBF\xBD \xC3\xA9!");
}

TEST(OutsideXml, OnlyWellFormedDocumentsWithinTheBoundsPass) {
    struct Case {
        std::string bytes;
        bool passes;
    };
    const std::string deep = [] {
        std::string text;
        for (int i = 0; i < 50000; ++i) text += "<a>";
        return text;
    }();
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A x=\"&lt;&#233;\"><B/><!-- c --><![CDATA[<]]></A>", true},
        {"\xEF\xBB\xBF<A/>", true},
        {"<A><B><C/></B></A>", true},
        {"", false},
        {"<A>", false},
        {"<A></B>", false},
        {"<A/><B/>", false},
        {"<??>\r\n\r\n<QROPEIT><??>\r\n\r\nR", false},  // loops JUCE's reader forever
        {"<?<?xml vxersml ver", false},
        {"\xD9", false},
        {"<A x=\"\xC3\"/>", false},
        {"<A>\0</A>"s, false},
        {"<A>&#0;</A>", false},
        {"<A>&undeclared;</A>", false},
        {"<!DOCTYPE A [<!ENTITY e \"e\">]><A>&e;</A>", false},
        {"<!DOCTYPE A><A/>", false},
        {"<A><?target data?></A>", false},
        {"<A><B><C><D/></C></B></A>", false},  // deeper than the bound of 3
        {deep, false},
    };
    const XmlLimits limits{1u << 20, 3};
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(checkXmlDocument(c.bytes, limits, &reason), c.passes) << testing::PrintToString(c.bytes.substr(0, 60));
        EXPECT_EQ(reason.empty(), c.passes) << reason;
    }
    EXPECT_FALSE(checkXmlDocument("<A>" + std::string(100, ' ') + "</A>", XmlLimits{64, 3}));
}

}  // namespace
}  // namespace qndl
