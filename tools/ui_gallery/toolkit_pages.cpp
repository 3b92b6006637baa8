// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/toolkit_pages.h"

#include "gui/balloon_component.h"
#include "gui/custom_slider.h"
#include "gui/detach_button.h"
#include "gui/detachable_window_manager.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/pico_html_component.h"

#include <vector>

namespace qndl {
namespace {

// Builds still pages of toolkit widgets and writes them as PNG files. makeToolkitPage picks a
// builder by name; the builder lays out its widgets with made-up values and, where a widget
// animates, calls its tick by hand so that the final look is there at once. A page keeps its parts
// and the pictures they point at, so deleting the page deletes what it shows. writeToolkitShots
// makes the pages one after another, takes a snapshot of each and drops it before the next.
const juce::Colour kPageColour(0xffd8dde3u);
const juce::Colour kInk(0xff27313bu);

// A page that owns its parts; they go in reverse order, before the page.
class Page : public juce::Component {
public:
    explicit Page(int w, int h) {
        setSize(w, h);
        setOpaque(true);
        getProperties().set("IsBalloonContainer", true);
    }
    ~Page() override {
        // Later parts may point at earlier ones, as a balloon does at its target, so the last goes
        // first. Done by hand because a vector promises no such order for its elements.
        for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) it->reset();
    }
    // Takes ownership only; the caller still adds the part as a child. The reference stays good as
    // the vector grows, since the part itself lies on the heap and does not move.
    template <typename T>
    T& own(std::unique_ptr<T> part) {
        T& made = *part;
        parts_.push_back(std::move(part));
        return made;
    }
    // Each image has its own allocation, so the address a slider keeps stays valid when further
    // pictures are added.
    juce::Image& picture(juce::Image image) {
        images_.push_back(std::make_unique<juce::Image>(image));
        return *images_.back();
    }
    void paint(juce::Graphics& g) override { g.fillAll(kPageColour); }

private:
    std::vector<std::unique_ptr<juce::Image>> images_;  // before the parts: sliders point at them
    std::vector<std::unique_ptr<juce::Component>> parts_;
};

// Starts from a transparent image, so the corners outside the rounded plate let the page show
// through. The rail is drawn exactly where the caller says the knob travels.
juce::Image railPicture(int w, int h, juce::Rectangle<int> rail) {
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.setColour(juce::Colour(0xffb9c2ccu));
    g.fillRoundedRectangle(image.getBounds().toFloat().reduced(0.5f), 6.0f);
    g.setColour(juce::Colour(0xff4a5866u));
    g.fillRoundedRectangle(rail.toFloat(), 2.0f);
    return image;
}

juce::Image knobPicture(int size, juce::Colour colour) {
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    g.setColour(colour);
    // The half-pixel inset keeps the smoothed edge inside the picture: a size of 16 gives a disc
    // 15 wide, running from 0.5 to 15.5, with a light ring 12 wide inside it.
    g.fillEllipse(0.5f, 0.5f, size - 1.0f, size - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.drawEllipse(2.0f, 2.0f, size - 4.0f, size - 4.0f, 1.5f);
    return image;
}

std::unique_ptr<juce::Component> slidersPage() {
    auto page = std::make_unique<Page>(360, 200);
    const auto add = [&page](juce::Rectangle<int> bounds, int orientation, double value, juce::Colour knob) {
        auto slider = std::make_unique<CustomSlider>();
        slider->setBounds(bounds);
        slider->orientation = orientation;
        // The rail is 4 thick, centred across the slider and 12 short of each end. A horizontal
        // 220 by 32 slider gets (12, 14, 196, 4), an upright 40 by 160 one (18, 12, 4, 136).
        slider->railArea = orientation == 0 ? juce::Rectangle<int>(12, bounds.getHeight() / 2 - 2,
                                                                   bounds.getWidth() - 24, 4)
                                            : juce::Rectangle<int>(bounds.getWidth() / 2 - 2, 12, 4,
                                                                   bounds.getHeight() - 24);
        // Half of the 16-pixel knob picture made below; change the two together.
        slider->knobOffset = {8, 8};
        // Comes after railArea is set, because the background is painted from it.
        slider->backgroundImage = &page->picture(railPicture(bounds.getWidth(), bounds.getHeight(), slider->railArea));
        slider->knobImage = &page->picture(knobPicture(16, knob));
        slider->setValue(value, false);
        page->addAndMakeVisible(*slider);
        // Gives back a plain pointer for further calls; the page owns the slider from here on.
        return &page->own(std::move(slider));
    };
    add({20, 30, 220, 32}, 0, 0.25, juce::Colour(0xff2f80c0u));
    // Kept by name because this slider shows the value popup once all three are in place.
    CustomSlider* shown = add({20, 120, 220, 32}, 0, 0.7, juce::Colour(0xffd0702fu));
    add({280, 20, 40, 160}, 1, 0.6, juce::Colour(0xff3c9a5au));
    shown->showValuePopup(0);  // as while the mouse button is held
    return page;
}

std::unique_ptr<juce::Component> balloonsPage() {
    auto page = std::make_unique<Page>(420, 300);
    struct Spot {
        juce::Rectangle<int> target;
        int sides;
        const char* text;
    };
    // Four targets around the middle allow one side each. The last two touch the edges of the
    // 420-wide page: one starts at 0, the other ends at 372 + 48 = 420, so a centred balloon wider
    // than its target would stick out.
    const Spot spots[] = {
        {{180, 70, 60, 24}, BalloonComponent::kAllowAbove, "above"},
        {{180, 200, 60, 24}, BalloonComponent::kAllowBelow, "below"},
        {{70, 135, 60, 24}, BalloonComponent::kAllowLeft, "left"},
        {{260, 135, 60, 24}, BalloonComponent::kAllowRight, "right"},
        {{0, 268, 50, 24}, BalloonComponent::kAllowAbove, "at the left edge"},
        {{372, 10, 48, 24}, BalloonComponent::kAllowBelow, "at the right edge"},
    };
    struct Target : juce::Component {
        void paint(juce::Graphics& g) override {
            g.setColour(juce::Colour(0xff8d99a6u));
            g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);
        }
    };
    for (const Spot& spot : spots) {
        // Owned before its balloon, so it is destroyed after the balloon that points at it.
        auto& target = page->own(std::make_unique<Target>());
        target.setBounds(spot.target);
        page->addAndMakeVisible(target);
        auto balloon = std::make_unique<BalloonComponent>();
        auto* label = new juce::Label({}, spot.text);
        label->setFont(juce::Font(14.0f, juce::Font::bold));
        label->setColour(juce::Label::textColourId, kInk);
        // The measured width is cut to a whole number, and the 10 added pixels leave room for the
        // lost fraction and a small margin.
        label->setSize(static_cast<int>(label->getFont().getStringWidthFloat(spot.text)) + 10, 18);
        balloon->setContentComponent(label, 3);
        balloon->setAllowedSides(spot.sides);
        BalloonComponent::addToBalloonContainer(balloon.get(), &target);
        // Pointing comes last, once the balloon has its content, its allowed sides and its place
        // in the container.
        balloon->pointAtComponent(&target);
        page->own(std::move(balloon));
    }
    return page;
}

// Two views share the page from top to bottom: 250 pixels for the markup sample and 70 for the
// faulty text, together the page's 320.
std::unique_ptr<juce::Component> htmlPage() {
    auto page = std::make_unique<Page>(420, 320);
    const auto add = [&page](juce::Rectangle<int> bounds, const juce::String& markup, int justification) {
        auto view = std::make_unique<PicoHtmlComponent>();
        view->setBounds(bounds);
        view->setMargins(10.0f, 10.0f, 8.0f, 8.0f);
        view->setTextColour(kInk);
        view->setJustification(justification);
        view->setText(markup);
        page->addAndMakeVisible(*view);
        page->own(std::move(view));
    };
    // The pieces join into one string. Single quotes around the attributes save escaping, and the
    // entities stand for characters that would otherwise be read as markup or as an ordinary
    // space.
    add({0, 0, 420, 250},
        "<b>Bold</b>, <strong>strong</strong>, <i>italic</i>, <em>emphasis</em>, <u>underlined words</u> and "
        "<tt>monospaced</tt>; <font size='20' color='#a0306c'>large and red</font><br/>"
        "<p align='both'>A justified paragraph spreads its words so that every line but the last ends at the right "
        "margin, while the last line of the paragraph stays at the left as it is.</p>"
        "<p indent='20px' vskip='4'>An indented paragraph: each of its lines starts twenty pixels further in, "
        "here with &lt;tags&gt; &amp; joined&nbsp;words.</p>"
        "<p align='center'>See <a href='https://example.org/manual' title='The manual'>the manual</a> or "
        "<a href='folder:fxp'>the presets folder</a>.</p><p align='right'>right aligned</p>",
        juce::Justification::topLeft);
    // The closing i tag has no opening one; this is the parse error the page is meant to show.
    add({0, 250, 420, 70}, "Text before <b>an error</b></i> is kept", juce::Justification::centredLeft);
    return page;
}

std::unique_ptr<juce::Component> holderPage() {
    auto page = std::make_unique<Page>(360, 220);
    struct Panel : juce::Component {
        void paint(juce::Graphics& g) override {
            g.fillAll(juce::Colour(0xfff3f5f7u));
            g.setColour(kInk);
            g.setFont(juce::Font(15.0f, juce::Font::bold));
            g.drawText("Preset panel", 12, 8, 200, 20, juce::Justification::left);
            for (int i = 0; i < 5; ++i) {
                g.setColour(i % 2 == 0 ? juce::Colour(0xff5b8fc7u) : juce::Colour(0xffc7875bu));
                // Bars 60 wide every 68 pixels leave gaps of 8. The fifth starts at 12 + 4 * 68 =
                // 284 and ends at 344, inside the 360-wide panel.
                g.fillRoundedRectangle(12.0f + i * 68.0f, 40.0f, 60.0f, 160.0f, 4.0f);
            }
        }
    };
    struct Dialog : juce::Component {
        void paint(juce::Graphics& g) override {
            g.setColour(juce::Colour(0xfffbfbfbu));
            g.fillRoundedRectangle(getLocalBounds().toFloat(), 6.0f);
            g.setColour(kInk);
            g.setFont(juce::Font(14.0f));
            g.drawText("Save as...", getLocalBounds(), juce::Justification::centred);
        }
    };
    // Handed to the page before the holder, so that the reverse clean-up deletes the holder while
    // the panel it covers still exists.
    auto& panel = page->own(std::make_unique<Panel>());
    panel.setBounds(page->getLocalBounds());
    page->addAndMakeVisible(panel);
    auto* dialog = new Dialog;
    dialog->setSize(160, 70);
    auto* holder = new FakeModalWindowHolder(&panel, dialog, false, true, false);
    // setCentreRelative measures against the parent, so it comes after the dialog is given to the
    // holder.
    dialog->setCentreRelative(0.5f, 0.5f);
    for (int tick = 0; tick < 4; ++tick) holder->animationTick();  // the full veil
    page->own(std::unique_ptr<juce::Component>(holder));           // goes before the panel, with the dialog
    return page;
}

// A detachable panel with its strip's hint shown in full, as under the mouse.
std::unique_ptr<juce::Component> detachablePage() {
    struct DetachablePage : Page {
        DetachablePage() : Page(360, 200) {}
        ~DetachablePage() override {
            // The strip was made with pointers to the panel and the window manager, so it goes
            // before both. All this happens while the base page, the panel's surroundings, is
            // still alive.
            strip.reset();
            windows.reset();  // deletes the panel
        }
        std::unique_ptr<DetachableWindowManager> windows = std::make_unique<DetachableWindowManager>();
        std::unique_ptr<DetachButton> strip;
    };
    struct Panel : juce::Component {
        void paint(juce::Graphics& g) override {
            g.fillAll(juce::Colour(0xff34414eu));
            g.setColour(juce::Colour(0xffe6ebf0u));
            g.setFont(juce::Font(14.0f, juce::Font::bold));
            g.drawText("Sound recording", 12, 24, 200, 20, juce::Justification::left);
            g.setColour(juce::Colour(0xff56789au));
            g.fillRoundedRectangle(12.0f, 56.0f, 316.0f, 100.0f, 4.0f);
        }
    };
    auto page = std::make_unique<DetachablePage>();
    auto* panel = new Panel;
    panel->setName("recorder");
    panel->setBounds(10, 10, 340, 180);
    page->windows->addComponent(panel, page.get(), -1, "main_slot", nullptr);
    page->strip = std::make_unique<DetachButton>(panel, page->windows.get());
    panel->addAndMakeVisible(*page->strip);
    // A made-up event takes the place of a real pointer, so the page looks the same wherever the
    // mouse is. The ticks that follow bring the hint to its full size without waiting for a timer.
    page->strip->mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                             0.0f, 0.0f, 0.0f, page->strip.get(), page->strip.get(),
                                             juce::Time(), {}, juce::Time(), 0, false));
    for (int tick = 0; tick < 20; ++tick) page->strip->animationTick();
    return page;
}

}  // namespace

// The pictures are written in this order. Each name needs its branch in makeToolkitPage, since
// writeToolkitShots uses the page it gets straight away.
juce::StringArray toolkitPageNames() { return {"sliders", "balloons", "html", "holder", "detachable"}; }

std::unique_ptr<juce::Component> makeToolkitPage(const juce::String& name) {
    if (name == "sliders") return slidersPage();
    if (name == "balloons") return balloonsPage();
    if (name == "html") return htmlPage();
    if (name == "holder") return holderPage();
    if (name == "detachable") return detachablePage();
    return nullptr;
}

bool writeToolkitShots(const std::string& outFolder, std::string& error) {
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    // Succeeds as well when the folder is already there.
    if (!folder.createDirectory()) {
        error = "cannot make " + outFolder;
        return false;
    }
    for (const juce::String& name : toolkitPageNames()) {
        // Lives for one turn of the loop, so the widgets of one page are gone before the next is
        // built.
        const std::unique_ptr<juce::Component> page = makeToolkitPage(name);
        const juce::File file = folder.getChildFile("toolkit_" + name + ".png");
        (void)file.deleteFile();
        // Opened after the old file is deleted, because this stream would otherwise write on from
        // its end.
        juce::FileOutputStream out(file);
        // Scale 1 makes one picture pixel per page unit: the sliders page gives 360 by 200.
        const juce::Image shot = page->createComponentSnapshot(page->getLocalBounds(), true, 1.0f);
        // The first failure ends the run; pictures already written stay in the folder.
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(shot, out)) {
            error = "cannot write " + file.getFullPathName().toStdString();
            return false;
        }
    }
    return true;
}

}  // namespace qndl
