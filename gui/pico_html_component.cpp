// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/pico_html_component.h"

#include "bas/notices.h"
#include "bas/open_url.h"
#include "gui/colour_parse.h"
#include "gui/pico_parser.h"

#include <algorithm>

namespace qndl {
namespace {

// Turns short markup into positioned words, paints them, and lays invisible mouse areas over the
// link words. layout() empties the last result and runs a PicoLayoutContext over the text; its
// parser callbacks append to the component's styles_, links_ and words_. paint() lays out first if
// the result is stale, and the mouse areas report hover and clicks back to the component. Words
// hold plain pointers to styles and links, and areas to links, so these lists are emptied and
// rebuilt together.
inline constexpr const char* kAssertSource = "plugin/pico_html_component";
inline constexpr juce::juce_wchar kNoBreakSpace = 0xa0;

}  // namespace

// The invisible area over one link word: hand cursor, tooltip, hover and
// click reports to its view.
class URLComponent : public juce::Component, public juce::SettableTooltipClient {
public:
    // The link is borrowed from the owner's links_, so an area must go before the link it points
    // to; layout() clears the areas first for that reason.
    URLComponent(PicoLink* link, PicoHtmlComponent* owner) : link_(link), owner_(owner) {
        if (owner_ == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 392, 0);
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        setTooltip(link_->label);
    }
    void mouseEnter(const juce::MouseEvent&) override { owner_->linkHovered(link_, true); }
    void mouseExit(const juce::MouseEvent&) override { owner_->linkHovered(link_, false); }
    void mouseUp(const juce::MouseEvent&) override { owner_->linkClicked(link_->url); }

private:
    PicoLink* link_;
    PicoHtmlComponent* owner_;
};

// Turns the parser's reports into positioned words; lives for one layout.
class PicoLayoutContext : public PicoParser {
public:
    // The base style lies at the bottom of the stack and is shared, not copied. It stays unchanged
    // because tags write only through editableStyle(), which copies first.
    explicit PicoLayoutContext(PicoHtmlComponent& owner)
        : left_(owner.marginLeft_),
          right_(owner.marginRight_),
          y_(owner.marginTop_),
          width_(static_cast<float>(owner.getWidth())),
          owner_(owner) {
        styleStack_.push_back(&owner.baseStyle_);
    }

    // Each tag, known or not, pushes one entry that at first shares its parent's style, and
    // closeTag() pops one, so an unknown tag changes nothing yet keeps the stack balanced. The
    // push comes before the branches so that a style change replaces the tag's own entry and not
    // its parent's.
    void openTag(const juce::String& name, const juce::StringPairArray& attributes) override {
        styleStack_.push_back(styleStack_.empty() ? &owner_.baseStyle_ : styleStack_.back());
        if (name.equalsIgnoreCase("br")) {
            finishLine(true);
        } else if (name.equalsIgnoreCase("p")) {
            openParagraph(attributes);
        } else if (name.equalsIgnoreCase("b") || name.equalsIgnoreCase("strong")) {
            editableStyle().font.setBold(true);
        } else if (name.equalsIgnoreCase("i") || name.equalsIgnoreCase("em")) {
            editableStyle().font.setItalic(true);
        } else if (name.equalsIgnoreCase("u")) {
            editableStyle().underlined = true;
        } else if (name.equalsIgnoreCase("tt")) {
            PicoStyle& style = editableStyle();
            const float height = style.font.getHeight();
            style.font.setTypefaceName(juce::Font::getDefaultMonospacedFontName());
            if (style.font.getHeight() != height) QNDL_SPEC_ASSERT(kAssertSource, 344, 0);
        } else if (name.equalsIgnoreCase("font")) {
            openFont(attributes);
        } else if (name.equalsIgnoreCase("a")) {
            openLink(attributes);
        }
    }

    // The style is popped before the paragraph's last line is finished, so the minimum height of
    // that line comes from the style around the paragraph. The alignment is unaffected, since
    // finishLine() takes it from the line's first word.
    void closeTag(const juce::String& name) override {
        if (!styleStack_.empty()) styleStack_.pop_back();
        if (name.equalsIgnoreCase("p")) finishLine(true);
        if (name.equalsIgnoreCase("a")) currentLink_ = nullptr;
    }

    void text(const juce::String& run) override { addText(decode(run)); }

    // Splits at characters up to 32 and remembers a space across calls. "a <b>b</b>c" arrives as
    // three runs and gives "a", then "b" with a space before it, then "c" glued to "b". A no-break
    // space is above 32 and stays inside its word.
    void addText(const juce::String& decoded) {
        const int n = decoded.length();
        int i = 0;
        while (i < n) {
            if (decoded[i] <= 32) {
                pendingSpace_ = true;
                ++i;
                continue;
            }
            const int start = i;
            while (i < n && decoded[i] > 32) ++i;
            addWord(decoded.substring(start, i));
            pendingSpace_ = false;
        }
    }

    // The last line as a paragraph end, then the vertical alignment; checks
    // that an error-free text closed everything it opened.
    void finish() {
        finishLine(true);
        // With a height of 100, a bottom margin of 10 and text ending at 50, 40 pixels are free:
        // bottom alignment moves the words by 40, centring by 20. Text that is too tall leaves
        // nothing free and keeps its top position.
        const float free = static_cast<float>(owner_.getHeight()) - owner_.marginBottom_ - y_;
        const int flags = owner_.baseStyle_.justification;
        float shift = 0.0f;
        if (free > 0.0f && (flags & juce::Justification::bottom) != 0) {
            shift = free;
        } else if (free > 0.0f && (flags & juce::Justification::verticallyCentred) != 0) {
            shift = free * 0.5f;
        }
        for (PicoWord& word : owner_.words_) word.y += shift;
        // After a parse error tags may still be open, so the balance is checked only for
        // error-free text. The pop then empties the stack, and no word or line may be added
        // afterwards.
        if (getError().isEmpty()) {
            if (!line_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 186, 0);
            if (styleStack_.size() != 1) QNDL_SPEC_ASSERT(kAssertSource, 187, 0);
            styleStack_.pop_back();
        }
    }

private:
    // Gives the innermost open tag a style of its own to write to. The copy is held by unique_ptr,
    // so its address survives growth of styles_ and words can keep pointing to it. A second call
    // copies the first copy: a paragraph with both indent and align keeps both. The stack must not
    // be empty.
    PicoStyle& editableStyle() {
        owner_.styles_.push_back(std::make_unique<PicoStyle>(*styleStack_.back()));
        styleStack_.back() = owner_.styles_.back().get();
        return *styleStack_.back();
    }

    void openParagraph(const juce::StringPairArray& attributes) {
        const juce::String indent = attributes["indent"];
        if (indent.isNotEmpty()) editableStyle().indent = static_cast<float>(indent.getDoubleValue());
        // Only a line that holds words is ended here, so a paragraph that follows a closed one
        // adds no blank line. The vskip is added afterwards and thus falls between the two.
        if (!line_.empty()) finishLine(true);
        const juce::String vskip = attributes["vskip"];
        if (vskip.isNotEmpty()) y_ += static_cast<float>(vskip.getDoubleValue());
        const juce::String align = attributes["align"];
        // The numbers are JUCE's horizontal justification bits. They replace the whole inherited
        // value, which loses no vertical alignment because finish() reads that from the base
        // style.
        const struct {
            const char* name;
            int flags;
        } kAligns[] = {{"left", 1}, {"right", 2}, {"center", 4}, {"both", 64}};
        for (const auto& a : kAligns) {
            if (align.equalsIgnoreCase(a.name)) editableStyle().justification = a.flags;
        }
    }

    void openFont(const juce::StringPairArray& attributes) {
        const juce::String size = attributes["size"];
        const double height = size.getDoubleValue();
        // A missing or non-numeric size reads as 0 and falls outside the range, so the inherited
        // height stays.
        if (height > 0.0 && height < 1000.0) editableStyle().font.setHeight(static_cast<float>(height));
        juce::Colour colour;
        if (attributes.containsKey("color") && parseColour(attributes["color"], colour))
            editableStyle().colour = colour;
    }

    void openLink(const juce::StringPairArray& attributes) {
        const juce::String href = attributes["href"];
        // A link inside a link, or one without href, adds no link and leaves the style as it was.
        if (currentLink_ != nullptr || href.isEmpty()) return;
        auto link = std::make_unique<PicoLink>();
        link->url = juce::URL(href);
        link->label = attributes["title"].isNotEmpty() ? attributes["title"] : href;
        currentLink_ = link.get();
        owner_.links_.push_back(std::move(link));
        PicoStyle& style = editableStyle();
        style.colour = juce::Colour(0xff000080u);
        style.underlined = true;
    }

    // Works in one pass and does not read its output again, so "&amp;lt;" becomes the visible text
    // "&lt;" and not "<". The semicolon is required. Line breaks and tabs become spaces, at which
    // addText() then splits.
    static juce::String decode(const juce::String& run) {
        static const struct {
            const char* name;
            juce::juce_wchar character;
        } kEntities[] = {{"nbsp", kNoBreakSpace}, {"amp", '&'}, {"quot", '"'}, {"lt", '<'}, {"gt", '>'}};
        juce::String out;
        const int n = run.length();
        for (int i = 0; i < n; ++i) {
            const juce::juce_wchar c = run[i];
            if (c <= 32) {
                out << ' ';
                continue;
            }
            if (c != '&') {
                out << juce::String::charToString(c);
                continue;
            }
            for (const auto& e : kEntities) {
                const juce::String name(e.name);
                if (run.substring(i + 1, i + 1 + name.length()) == name && i + 1 + name.length() < n &&
                    run[i + 1 + name.length()] == ';') {
                    out << juce::String::charToString(e.character);
                    // Moves to the semicolon; the loop's own step passes it. For "&lt;" that is 3
                    // characters on from the "&".
                    i += name.length() + 1;
                    break;
                }
            }
            // Any other "&" is dropped; what follows stays text.
        }
        return out;
    }

    // Places a word to the right of the last one, as if left-aligned; finishLine() sets y and the
    // final x. The stack must hold a style.
    void addWord(const juce::String& text) {
        if (styleStack_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 193, 0);
        PicoStyle* style = styleStack_.back();
        PicoWord word;
        word.style = style;
        word.text = text;
        word.width = style->font.getStringWidthFloat(text);
        word.height = style->font.getHeight();
        word.ascent = style->font.getAscent();
        const float space = pendingSpace_ ? style->font.getStringWidthFloat(" ") : 0.0f;
        if (!line_.empty()) {
            const PicoWord& last = line_.back();
            // With a width of 200 and a right margin of 10, a word of 20 after one ending at 170
            // and a space of 4 would reach 194, past 190, and wraps. The first word of a line is
            // not tested, so one that is too wide stays whole and sticks out.
            if (last.x + last.width + space + word.width > width_ - right_) finishLine(false);
        }
        // The line is looked at again because the wrap may just have emptied it. A first word
        // drops its space and takes the indent, so the indent applies to wrapped lines too.
        word.x = line_.empty() ? left_ + style->indent : line_.back().x + line_.back().width + space;
        word.line = lineIndex_;
        word.link = currentLink_;
        word.spaceBefore = pendingSpace_;
        line_.push_back(word);
    }

    // Aligns the collected words, hands them to the owner and moves down. A line without words
    // still advances by the current font's height, which is how repeated breaks make blank lines.
    void finishLine(bool paragraphEnd) {
        if (styleStack_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 237, 0);
        float lineHeight = styleStack_.back()->font.getHeight();
        if (!line_.empty()) {
            float maxAscent = 0.0f, maxDescent = 0.0f;
            int gaps = 0;
            // Ascent and descent are gathered separately so that mixed sizes share a baseline.
            // Words with ascents 11 and 20 and heights 14 and 25 give a line of 20 + 5 = 25, with
            // the smaller word 9 lower.
            for (size_t i = 0; i < line_.size(); ++i) {
                maxAscent = std::max(maxAscent, line_[i].ascent);
                maxDescent = std::max(maxDescent, line_[i].height - line_[i].ascent);
                if (i > 0 && line_[i].spaceBefore) ++gaps;
            }
            const PicoWord& last = line_.back();
            const float free = width_ - right_ - (last.x + last.width);
            for (PicoWord& word : line_) word.y = y_ + maxAscent - word.ascent;
            lineHeight = std::max(lineHeight, maxAscent + maxDescent);
            // The first word's style decides for the whole line, even if later words carry another
            // alignment.
            const int flags = line_.front().style->justification;
            if (free > 0.0f) {
                float shift = 0.0f;
                if ((flags & juce::Justification::right) != 0) {
                    shift = free;
                } else if ((flags & juce::Justification::horizontallyCentred) != 0) {
                    shift = free * 0.5f;
                }
                const bool spread = !paragraphEnd && (flags & juce::Justification::horizontallyJustified) != 0;
                for (size_t i = 0; i < line_.size(); ++i) {
                    // The shift adds up along the line. With 20 free and two gaps, the word after
                    // the first gap moves by 10 and the one after the second by 20, while glued
                    // words move with their neighbour. The division is reached only at a counted
                    // gap, so gaps is at least 1.
                    if (spread && i > 0 && line_[i].spaceBefore) shift += free / static_cast<float>(gaps);
                    line_[i].x += shift;
                }
            }
            owner_.words_.insert(owner_.words_.end(), line_.begin(), line_.end());
            line_.clear();
            if (!line_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 269, 0);
        }
        y_ += lineHeight;
        ++lineIndex_;
    }

    std::vector<PicoStyle*> styleStack_;
    PicoLink* currentLink_ = nullptr;
    std::vector<PicoWord> line_;
    bool pendingSpace_ = false;
    float left_, right_;
    float y_;
    float width_;
    int lineIndex_ = 0;
    PicoHtmlComponent& owner_;
};

PicoHtmlComponent::PicoHtmlComponent() = default;

PicoHtmlComponent::~PicoHtmlComponent() = default;

// Only marks the layout stale; getWords() returns the old words until the next layout.
void PicoHtmlComponent::setText(const juce::String& text) {
    if (text == text_) return;
    text_ = text;
    layoutValid_ = false;
}

void PicoHtmlComponent::setMargins(float left, float right, float top, float bottom) {
    marginLeft_ = left;
    marginRight_ = right;
    marginTop_ = top;
    marginBottom_ = bottom;
}

// Control characters, line breaks included, are dropped and not turned into spaces: "a", a newline
// and "b" give "ab". Quotes pass unchanged.
juce::String PicoHtmlComponent::escapeText(const juce::String& text) {
    juce::String out;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p) {
        const juce::juce_wchar c = *p;
        if (c == '<') {
            out << "&lt;";
        } else if (c == '>') {
            out << "&gt;";
        } else if (c == '&') {
            out << "&amp;";
        } else if (c >= 32) {
            out << juce::String::charToString(c);
        }
    }
    return out;
}

void PicoHtmlComponent::layout() {
    // The areas go first because they point into links_, and the hovered link is reset because its
    // object is freed here.
    linkComponents_.clear();
    links_.clear();
    words_.clear();
    styles_.clear();
    hoveredLink_ = nullptr;
    layoutValid_ = false;
    // Without a width there is nothing to wrap to. The layout stays empty and invalid, so a later
    // call tries again.
    if (getWidth() == 0) return;

    PicoLayoutContext context(*this);
    context.parse(text_);
    // Set apart from the last word read, which may have been glued to a tag.
    if (context.getError().isNotEmpty()) context.addText(" parse error: " + context.getError());
    context.finish();

    for (size_t i = 0; i < words_.size(); ++i) {
        const PicoWord& word = words_[i];
        if (word.link == nullptr) continue;
        float w = word.width;
        // The area reaches to the next word on the line, leaving no dead gap inside a link: a word
        // at 10 with width 30 and the next at 46 gives 36.
        if (i + 1 < words_.size() && words_[i + 1].line == word.line) w = words_[i + 1].x - word.x;
        auto area = std::make_unique<URLComponent>(word.link, this);
        area->setBounds(static_cast<int>(word.x), static_cast<int>(word.y), static_cast<int>(w),
                        static_cast<int>(word.height));
        addAndMakeVisible(area.get());
        area->toFront(false);
        linkComponents_.push_back(std::move(area));
    }
    layoutValid_ = true;
}

void PicoHtmlComponent::layoutIfNeeded() {
    if (!layoutValid_) layout();
}

// The width must be set beforehand, as it decides the wrapping. With a centred or bottom-aligned
// base style, begin with a small height: finish() shifts words into spare height, and that shift
// would count in the measured bottom.
void PicoHtmlComponent::resizeToFitText() {
    layout();
    float bottom = 0.0f;
    for (const PicoWord& word : words_) bottom = std::max(bottom, word.y + word.height);
    setSize(getWidth(), static_cast<int>(marginBottom_ + bottom));
}

// The pointers are valid only until the next layout, which destroys the areas.
std::vector<juce::Component*> PicoHtmlComponent::getLinkComponents() const {
    std::vector<juce::Component*> out;
    for (const auto& c : linkComponents_) out.push_back(c.get());
    return out;
}

// A link word ignores its style's colour. The hover test compares link pointers, so all words of
// one link darken together.
juce::Colour PicoHtmlComponent::wordColour(const PicoWord& word) const {
    if (word.link == nullptr) return word.style->colour;
    const juce::Colour link = findColour(juce::HyperlinkButton::textColourId);
    return word.link == hoveredLink_ ? link.darker(1.5f) : link;
}

void PicoHtmlComponent::paint(juce::Graphics& g) {
    layoutIfNeeded();
    for (size_t i = 0; i < words_.size(); ++i) {
        const PicoWord& word = words_[i];
        g.setColour(wordColour(word));
        juce::GlyphArrangement glyphs;
        // JUCE expects the baseline here, not the top, hence the added ascent.
        glyphs.addLineOfText(word.style->font, word.text, word.x, word.y + word.ascent);
        glyphs.draw(g);
        if (!word.style->underlined) continue;
        float end = word.x + word.width;
        // The underline bridges the gap only if the next word on the same line is underlined too.
        if (i + 1 < words_.size() && words_[i + 1].line == word.line && words_[i + 1].style->underlined)
            end = words_[i + 1].x;
        const float dashes[] = {2.0f, 2.0f};
        const float lineY = word.y + word.ascent + 1.0f;
        g.drawDashedLine(juce::Line<float>(word.x, lineY, end, lineY), dashes, 2, 1.0f);
    }
}

void PicoHtmlComponent::resized() { layoutValid_ = false; }

void PicoHtmlComponent::linkClicked(const juce::URL& url) {
    // A handler that returns false lets the link go on to the desktop's opener.
    if (urlHandler_ != nullptr && urlHandler_->handleURL(url)) return;
    const juce::String text = url.toString(true);
    if (text.isNotEmpty()) openUrl(text.toStdString());
}

void PicoHtmlComponent::linkHovered(PicoLink* link, bool entered) {
    hoveredLink_ = entered ? link : nullptr;
    repaint();
}

}  // namespace qndl
