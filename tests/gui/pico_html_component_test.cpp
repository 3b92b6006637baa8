// SPDX-License-Identifier: GPL-3.0-or-later
// Small HTML view: parse errors as words, entities, tags, wrapping and
// alignment, fitting the height, links and their handler, and escaping.
#include "gui/pico_html_component.h"
#include "tests/gui/support/gui_test_world.h"
#include "tests/support/url_opener_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qndl {
namespace {

// Feeds markup to a view of fixed size and inspects the words it lays out: their text, line,
// position, style and link. The helpers turn that word list into a short string or into the
// extents of the lines, so tests can compare whole layouts at once. Layout has to run after the
// text is set and before the words are read; the tests ask for it directly, or let painting or
// fitting the height do it. Link tests go on to the child components placed over link words and
// send them mouse events.
class PicoTest : public testing::Test {
protected:
    PicoTest() { view_.setSize(400, 200); }
    // The words, one line after another ("|" between lines, " " where
    // whitespace came before a word).
    std::string laidOut(const juce::String& markup) {
        view_.setText(markup);
        view_.layoutIfNeeded();
        std::string out;
        // -1 means no word has been seen, so the first word gets no separator even when whitespace
        // came before it.
        int line = -1;
        for (const PicoWord& w : view_.getWords()) {
            // A line change wins over whitespace: "a <br> b" gives "a|b" with no blank after the
            // bar.
            if (line >= 0 && w.line != line) out += "|";
            if (line >= 0 && w.line == line && w.spaceBefore) out += " ";
            line = w.line;
            out += w.text.toStdString();
        }
        return out;
    }
    // x of each line's first word, and end of each line's last word.
    std::vector<std::pair<float, float>> lineExtents() const {
        std::vector<std::pair<float, float>> out;
        int line = -1;
        for (const PicoWord& w : view_.getWords()) {
            // The 0.0f is a placeholder. The next statement overwrites the end for each word, so
            // the value left at the end belongs to the line's last word. The first word differs
            // from line -1, so back() has an entry to work on.
            if (w.line != line) out.emplace_back(w.x, 0.0f);
            out.back().second = w.x + w.width;
            line = w.line;
        }
        return out;
    }

    test::GuiTestWorld world_;
    PicoHtmlComponent view_;
};

TEST_F(PicoTest, MarkupAndItsErrors) {
    struct Case {
        const char* markup;
        const char* words;
    };
    // Words before an error stay, the message follows them, and the rest is dropped: "<b>x</B> y"
    // loses its "y". That case also shows that a closing tag must match the case of its opening
    // tag, while "<B>x</B>" is fine. "<br>" without a slash counts as an open tag. An ampersand
    // that starts no known entity disappears, but the characters after it remain, so "&copy;"
    // gives "copy;".
    const Case cases[] = {
        {"a <b>bold</b> <i>it</i><u>u</u> <tt>mono</tt> <em>e</em> <strong>s</strong>", "a bold itu mono e s"},
        {"<b>x", "x parse error: unclosed tags"},
        {"a <br> b", "a|b parse error: unclosed tags"},
        {"a<br/>b<br />c", "a|b|c"},
        {"<b>x</B> y", "x parse error: tag mismatch"},
        {"<B>x</B> <b>y</b>", "x y"},
        {"x </b>", "x parse error: tag mismatch"},
        {"a <b", "a parse error: unclosed tag"},
        {"<b>x</b y='1'>", "x parse error: unexpected attributes"},
        {"<a href=x/y>t</a>", "parse error: malformed tag"},
        {"<a href='x/y'>t</a>", "t"},
        {"<>x<unknown attr=1>y</unknown>", "xy"},
        {"a&nbsp;b &amp; &lt;&gt; &quot;q&quot;", "a\xc2\xa0" "b & <> \"q\""},
        {"&copy; &amp x & y", "copy; amp x y"},
        {"one\ttwo\nthree", "one two three"},
    };
    for (const Case& c : cases) EXPECT_EQ(laidOut(c.markup), c.words) << c.markup;
}

TEST_F(PicoTest, StylesFromTags) {
    // No whitespace separates the runs, yet a change of style still starts a new word, hence four
    // words.
    laidOut("p<b>b</b><font size='20px' color='#ff0000'>big</font><font color='red' size='1000'>same</font>");
    const auto& words = view_.getWords();
    ASSERT_EQ(words.size(), 4u);
    EXPECT_FLOAT_EQ(words[1].x, words[0].x + words[0].width);  // glued: no whitespace between the runs
    laidOut("p <b>b</b> <font size='20px' color='#ff0000'>big</font> <font color='red' size='1000'>same</font>");
    ASSERT_EQ(words.size(), 4u);
    EXPECT_FALSE(words[0].style->font.isBold());
    EXPECT_TRUE(words[1].style->font.isBold());
    EXPECT_FLOAT_EQ(words[2].height, 20.0f);
    EXPECT_EQ(words[2].style->colour.getARGB(), 0xffff0000u);
    EXPECT_FLOAT_EQ(words[3].height, 14.0f);  // a named colour and a size out of range are ignored
    EXPECT_EQ(words[3].style->colour.getARGB(), 0xff000000u);
    // y is a word's top and ascent the distance down to its baseline. The tops of a 14 and a 20
    // pixel word differ, so the sums are compared instead.
    EXPECT_FLOAT_EQ(words[0].y + words[0].ascent, words[2].y + words[2].ascent);  // baselines line up
}

TEST_F(PicoTest, WrappingAndAlignment) {
    // The order is left, right, top, bottom. In a view 400 wide the text runs from x 10 to 400 -
    // 15 = 385, the two numbers used below.
    view_.setMargins(10.0f, 15.0f, 5.0f, 7.0f);
    const juce::String many = juce::String::repeatedString("lorem ipsum dolor sit amet consectetur ", 6);

    laidOut("<p align='both'>" + many + "</p>");
    auto lines = lineExtents();
    ASSERT_GE(lines.size(), 3u);
    // Leaves out the last line, which is checked separately because justification does not stretch
    // it.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_FLOAT_EQ(lines[i].first, 10.0f) << i;
        EXPECT_NEAR(lines[i].second, 385.0f, 1e-3) << i;  // ends at the right margin
    }
    EXPECT_FLOAT_EQ(lines.back().first, 10.0f);
    EXPECT_LT(lines.back().second, 380.0f);  // the paragraph's last line is not spread

    laidOut("<p indent='20px'>" + many + "</p>");
    // The left margin of 10 plus the indent of 20, on wrapped lines as well as the first.
    for (const auto& extent : lineExtents()) EXPECT_FLOAT_EQ(extent.first, 30.0f);

    laidOut("<p align='right'>short</p>");
    EXPECT_NEAR(lineExtents()[0].second, 385.0f, 1e-3);
    laidOut("<p align='center'>short</p>");
    const auto centred = lineExtents()[0];
    // The free space on both sides must be equal, whatever width the font gives the word.
    EXPECT_NEAR(centred.first - 10.0f, 385.0f - centred.second, 1e-3);

    // Leaves 100 - 10 - 15 = 75 pixels for text, less than the long word needs. It gets a line of
    // its own, and right alignment must not push its start out past the left margin.
    view_.setSize(100, 200);
    EXPECT_EQ(laidOut("<p align='right'>a averyveryverylongwordindeed b</p>"), "a|averyveryverylongwordindeed|b");
    EXPECT_FLOAT_EQ(lineExtents()[1].first, 10.0f);  // alone and overfull: not moved
}

TEST_F(PicoTest, VerticalAlignmentAndFitting) {
    view_.setMargins(0.0f, 0.0f, 4.0f, 6.0f);
    view_.setJustification(juce::Justification::left | juce::Justification::bottom);
    laidOut("x");
    const PicoWord word = view_.getWords()[0];
    // The word's bottom edge rests on the bottom margin of 6 in a view 200 high.
    EXPECT_FLOAT_EQ(word.y, 200.0f - 6.0f - word.height);

    view_.setJustification(juce::Justification::topLeft);
    view_.setText("a<br/><br/>b");
    view_.resizeToFitText();
    // Two breaks make three lines, and the empty one still takes the default 14 pixels: 4 + 42 + 6
    // = 52.
    EXPECT_EQ(view_.getHeight(), static_cast<int>(4.0f + 3.0f * 14.0f + 6.0f));  // a blank line between
    view_.setText("");
    view_.resizeToFitText();
    // With no lines the result is the 6 of the bottom margin alone; the top margin of 4 is not
    // added.
    EXPECT_EQ(view_.getHeight(), 6);
}

TEST_F(PicoTest, WidthZeroLaysOutNothing) {
    view_.setSize(0, 50);
    view_.setText("words");
    juce::Image canvas(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(canvas);
    // Painting triggers the layout here. At width zero the layout stays invalid instead of being
    // stored as an empty result, so the paint after the resize still finds work to do.
    view_.paint(g);
    EXPECT_FALSE(view_.isLayoutValid());
    EXPECT_TRUE(view_.getWords().empty());
    view_.setSize(100, 50);
    view_.paint(g);
    EXPECT_TRUE(view_.isLayoutValid());
    EXPECT_EQ(view_.getWords().size(), 1u);
}

TEST_F(PicoTest, LinksLabelsAndColours) {
    view_.setColour(juce::HyperlinkButton::textColourId, juce::Colour(0xff2050a0u));
    // The words are see, the, page, and, x, y, z. Labels come from the title where there is one,
    // otherwise from the href.
    laidOut("see <a href='https://example.org/a' title='Example'>the page</a> and "
            "<a href='folder:fxp'>x <a href='inner'>y</a> z</a>");
    const auto& links = view_.getLinks();
    ASSERT_EQ(links.size(), 2u);  // a link inside a link adds none
    EXPECT_EQ(links[0]->label, "Example");
    EXPECT_EQ(links[1]->label, "folder:fxp");
    const auto& words = view_.getWords();
    ASSERT_EQ(words.size(), 7u);
    EXPECT_EQ(words[1].link, links[0].get());
    EXPECT_EQ(words[5].link, links[1].get());  // "y" stays in the outer link
    EXPECT_EQ(words[6].link, nullptr);         // the first closing tag ended it
    EXPECT_EQ(view_.wordColour(words[0]).getARGB(), 0xff000000u);
    EXPECT_EQ(view_.wordColour(words[1]).getARGB(), 0xff2050a0u);

    const auto areas = view_.getLinkComponents();
    ASSERT_EQ(areas.size(), 4u);  // one per link word
    EXPECT_EQ(areas[0]->getX(), static_cast<int>(words[1].x));
    // The width runs to the start of the next word and not to the end of this one, so the gap
    // inside a link belongs to it too.
    EXPECT_EQ(areas[0]->getWidth(), static_cast<int>(words[2].x - words[1].x));  // reaches the next word
    EXPECT_EQ(dynamic_cast<juce::TooltipClient*>(areas[0])->getTooltip(), "Example");

    const juce::MouseEvent e = test::mouseEventOn(*areas[0]);
    areas[0]->mouseEnter(e);
    EXPECT_EQ(view_.getHoveredLink(), links[0].get());
    // Hovering changes the colour computed for a word, so no new layout is needed between these
    // checks.
    EXPECT_EQ(view_.wordColour(words[1]).getARGB(), juce::Colour(0xff2050a0u).darker(1.5f).getARGB());
    EXPECT_EQ(view_.wordColour(words[4]).getARGB(), 0xff2050a0u);  // another link stays as it is
    areas[0]->mouseExit(e);
    EXPECT_EQ(view_.getHoveredLink(), nullptr);
}

TEST_F(PicoTest, HandlerTakesOrDeclinesLinks) {
    struct Handler : PicoHtmlComponent::URLHandler {
        bool handleURL(const juce::URL& url) override {
            // Passing true keeps the query part, without which "?q=1" would be missing from the
            // record.
            seen.push_back(url.toString(true).toStdString());
            return take;
        }
        bool take = true;
        std::vector<std::string> seen;
    };
    test::UrlOpenerRecorder opener;
    Handler handler;
    view_.setURLHandler(&handler);
    laidOut("<a href='buff-help'>help</a> <a href='https://example.org/?q=1'>web</a>");
    const auto areas = view_.getLinkComponents();
    ASSERT_EQ(areas.size(), 2u);
    const auto click = [](juce::Component* c) { c->mouseUp(test::mouseEventOn(*c)); };
    // The handler is asked first and its true ends the matter. After a false the view opens the
    // address itself, unless it is empty.
    click(areas[0]);  // taken: nothing opens
    handler.take = false;
    view_.linkClicked(juce::URL());  // declined but empty: nothing opens
    click(areas[1]);
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"buff-help", "", "https://example.org/?q=1"}));
    EXPECT_EQ(opener.waitForLines(1), "1|https://example.org/?q=1\n");
    // An unwanted launch could be recorded late, so the record is read again after a pause and
    // must still hold the one line.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(opener.waitForLines(1), "1|https://example.org/?q=1\n");
}

TEST_F(PicoTest, EscapedTextShowsLiterally) {
    struct Case {
        const char* plain;
        const char* escaped;
    };
    // Angle brackets and ampersands become entities, and quotes stay as they are. Tabs and line
    // ends are removed without a blank in their place, so the words around them join up.
    const Case cases[] = {
        {"a<b>c", "a&lt;b&gt;c"},
        {"x & y", "x &amp; y"},
        {"tab\there\r\nline", "tabhereline"},
        {"caf\xc3\xa9 \"q\" 'a'", "caf\xc3\xa9 \"q\" 'a'"},
    };
    for (const Case& c : cases) {
        // The é is two bytes of UTF-8, so the bytes need the explicit conversion to juce::String.
        EXPECT_EQ(PicoHtmlComponent::escapeText(juce::String::fromUTF8(c.plain)).toStdString(), c.escaped);
    }
    // The text already holds an entity. Escaping turns its "&amp;" into "&amp;amp;", which the
    // parser reads back as the original five characters.
    const juce::String hostile = "<a href='file:/etc/passwd'>open</a> &amp;";
    EXPECT_EQ(laidOut("<b>" + PicoHtmlComponent::escapeText(hostile) + "</b>"),
              "<a href='file:/etc/passwd'>open</a> &amp;");
    EXPECT_TRUE(view_.getLinks().empty());
    EXPECT_TRUE(view_.getLinkComponents().empty());
}

}  // namespace
}  // namespace qndl
