// SPDX-License-Identifier: GPL-3.0-or-later
// The small HTML view (PicoHtmlComponent): shows a short rich text with
// bold ("b", "strong"), italic ("i", "em"), underlined ("u") and monospaced
// ("tt") runs, "font" size and "color", paragraphs ("p" with "indent",
// "vskip" and "align" left/right/center/both), "br" breaks, the entities
// nbsp, amp, quot, lt and gt, and "a" links. Words wrap to the width and
// align; links show the hand cursor and their label as tooltip, and a click
// goes to the owner's handler, else to the desktop's opener (openUrl).
// Plain texts (names, paths, messages) go through escapeText before they
// are put into markup. The layout is made at the first paint after a change.
// Pixels; font sizes in points (0, 1000).
// Threads: message
// Failure: bad markup lays out what was read and then the words "parse
// error: " and the reason; a broken internal invariant ends the process.
//     PicoHtmlComponent view; view.setMargins(10, 10, 10, 10);
//     view.setText("<b>" + PicoHtmlComponent::escapeText(name) + "</b>");
//     view.setSize(300, 10); view.resizeToFitText();
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qndl {

struct PicoStyle {
    juce::Font font{14.0f, juce::Font::plain};
    juce::Colour colour{0xff000000u};
    int justification = juce::Justification::topLeft;
    bool underlined = false;
    float indent = 0.0f;
};

struct PicoLink {
    juce::URL url;
    juce::String label;  // the title, else the href text
};

struct PicoWord {
    PicoStyle* style = nullptr;
    juce::String text;
    bool spaceBefore = false;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, ascent = 0.0f;
    int line = 0;
    PicoLink* link = nullptr;
};

class PicoHtmlComponent : public juce::Component {
public:
    class URLHandler {
    public:
        // True when the handler took the link.
        virtual bool handleURL(const juce::URL& url) = 0;
        virtual ~URLHandler() = default;
    };

    PicoHtmlComponent();
    ~PicoHtmlComponent() override;
    PicoHtmlComponent(const PicoHtmlComponent&) = delete;
    PicoHtmlComponent& operator=(const PicoHtmlComponent&) = delete;

    void setText(const juce::String& text);
    const juce::String& getText() const { return text_; }
    void setMargins(float left, float right, float top, float bottom);
    void setFont(const juce::Font& font) { baseStyle_.font = font; }
    void setTextColour(juce::Colour colour) { baseStyle_.colour = colour; }
    void setJustification(int flags) { baseStyle_.justification = flags; }
    void setURLHandler(URLHandler* handler) { urlHandler_ = handler; }
    // Lays out and takes the height of the text plus the bottom margin.
    void resizeToFitText();
    static juce::String escapeText(const juce::String& text);

    void paint(juce::Graphics& g) override;
    void resized() override;
    virtual void linkClicked(const juce::URL& url);
    virtual void linkHovered(PicoLink* link, bool entered);

    // The last layout, for owners and tests.
    void layoutIfNeeded();
    bool isLayoutValid() const { return layoutValid_; }
    const std::vector<PicoWord>& getWords() const { return words_; }
    const std::vector<std::unique_ptr<PicoLink>>& getLinks() const { return links_; }
    std::vector<juce::Component*> getLinkComponents() const;
    PicoLink* getHoveredLink() const { return hoveredLink_; }
    juce::Colour wordColour(const PicoWord& word) const;

private:
    friend class PicoLayoutContext;
    void layout();

    juce::String text_;
    std::vector<std::unique_ptr<PicoLink>> links_;
    std::vector<std::unique_ptr<PicoStyle>> styles_;
    std::vector<PicoWord> words_;
    std::vector<std::unique_ptr<juce::Component>> linkComponents_;
    PicoLink* hoveredLink_ = nullptr;
    float marginLeft_ = 0.0f, marginRight_ = 0.0f, marginTop_ = 0.0f, marginBottom_ = 0.0f;
    PicoStyle baseStyle_;
    bool layoutValid_ = false;
    URLHandler* urlHandler_ = nullptr;
};

}  // namespace qndl
