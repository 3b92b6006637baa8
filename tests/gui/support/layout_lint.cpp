// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/gui/support/layout_lint.h"

#include "gui/colour_parse.h"
#include "gui/ui_res.h"
#include "gui/xui_description.h"
#include "tests/gui/support/gui_test_world.h"
#include "tests/support/layout_lookups.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace qndl::test {
namespace {

// Lints a layout in two stages and gathers what it finds as lines of text. The first stage walks
// the plain XML for names, layers, colour literals and theme order, and on the way collects the
// text colours and pictures that the second stage looks up. The second stage builds a GuiTestWorld
// and a real description, and compares them with the editor's look-ups and the sizes it needs. It
// runs only when the first found themes and colour files the description can take. A problem
// seldom stops a check, so one run reports much at once.
const char* const kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};

// checkColours wants these names in the first theme and does not ask for them in the later ones.
const char* const kColours[] = {"menu_bg", "menu_fg", "menu_hl_bg", "menu_hl_fg", "basic_widgets_tint",
                                "clear_window_background", "presets_filter_bg", "presets_sort_bt_bg_hl",
                                "presets_sort_bt_fg_hl", "equalizer_line", "equalizer_fill",
                                "equalizer_tic_hilight", "velocity_line", "velocity_fill", "velocity_tic_hilight",
                                "miniview_mics", "miniview_outline"};

// These are the tags a description handle may be built on, so the searches below ask this before
// they call findChild. The comparison respects case: "Button" is not a layout tag.
bool isLayoutTag(const juce::String& tag) {
    return tag == "section" || tag == "window" || tag == "rail" || tag == "button" || tag == "slider";
}

// The element's place: the names of its two nearest named layout
// elements, outer first ("diapason_menu_button_mini/button_text").
juce::String ownerOf(const juce::XmlElement& element, const juce::XmlElement& root) {
    // An XmlElement does not know its parent, so each step up searches again from the root. The
    // const_cast is there because findParentElementOf is not a const method; nothing is changed
    // through it. The climb ends after two names or above the root.
    juce::StringArray names;
    for (const juce::XmlElement* at = &element; at != nullptr && names.size() < 2;
         at = const_cast<juce::XmlElement&>(root).findParentElementOf(at)) {
        const juce::String id = at->getStringAttribute("id", at->getStringAttribute("name"));
        // Layers and unnamed elements are passed over, so a problem in a background is reported
        // under the element that holds it. Inserting at the front puts the outer name first.
        if (id.isNotEmpty() && isLayoutTag(at->getTagName())) names.insert(0, id);
    }
    return names.isEmpty() ? juce::String("the root") : names.joinIntoString("/");
}

// Made for a single run: the problems, text colours and pictures pile up in the members and are
// not cleared. The files are held by reference, so the caller's map must outlive the object.
class Lint {
public:
    explicit Lint(const LayoutFiles& files) : files_(files) {}

    std::vector<std::string> run() {
        const auto layout = files_.find("ui/interface.build.xml");
        // Without a parsed layout there is nothing for the other checks to walk, so these two
        // problems are returned alone.
        if (layout == files_.end()) return {"no ui/interface.build.xml"};
        document_ = juce::XmlDocument::parse(juce::String::fromUTF8(layout->second.data(),
                                                                    static_cast<int>(layout->second.size())));
        if (document_ == nullptr) return {"the layout does not parse"};
        // The XML passes come first because checkLayers fills the lists that checkColours and
        // checkPictures read later.
        checkNames(*document_);
        checkLayers(*document_);
        // The description ends the process on a theme or colour file it
        // cannot take, so it is built only from sound ones.
        const bool colourFilesSound = checkColourLiterals();
        // checkThemes stands on the left of the && so that it runs, and reports, even when a
        // colour file has already failed.
        if (checkThemes() && colourFilesSound) checkWithDescription();
        return problems_;
    }

private:
    // Records the problem and returns, so the caller has to leave by itself when it cannot go on.
    void fail(const juce::String& text) { problems_.push_back(text.toStdString()); }

    // Visits the whole tree, the definitions included, and tests the tag, the attribute names and
    // then the values that serve as names.
    void checkNames(const juce::XmlElement& element) {
        if (element.getTagName() != element.getTagName().toLowerCase())
            fail("tag " + element.getTagName() + " of " + ownerOf(element, *document_) + " is not in lower case");
        for (int i = 0; i < element.getNumAttributes(); ++i) {
            const juce::String name = element.getAttributeName(i);
            const juce::String value = element.getAttributeValue(i);
            if (name != name.toLowerCase())
                fail("attribute " + name + " of " + ownerOf(element, *document_) + " is not in lower case");
            // An "id" counts as a name on any element, but "name" only on a layout element. A
            // named image or colour entry may therefore keep its capitals.
            if ((name == "id" || (name == "name" && isLayoutTag(element.getTagName()))) && value != value.toLowerCase())
                fail("name " + value + " is not in lower case");
        }
        for (const auto* child : element.getChildIterator()) checkNames(*child);
    }

    void checkLayers(const juce::XmlElement& element) {
        // Comparing the two hasAttribute results is an exclusive or: both given or both left out
        // passes, x without y does not.
        if (element.hasAttribute("img-src") && element.hasAttribute("x") != element.hasAttribute("y"))
            fail("layer " + element.getTagName() + " of " + ownerOf(element, *document_) +
                 " gives only one of x and y");
        // A section's colour is either a literal, which can be judged at once, or the name of a
        // theme colour. Names are put aside with their owner until the description has loaded the
        // themes.
        if (element.getTagName() == "section" && element.hasAttribute("colour")) {
            const juce::String colour = element.getStringAttribute("colour");
            if (colour.startsWith("#")) {
                checkLiteral(colour, "text colour of " + ownerOf(element, *document_));
            } else {
                textColours_.add(colour);
                textColourOwners_.add(ownerOf(element, *document_));
            }
        }
        // The picture is noted here and resolved later, since where its file lies depends on the
        // theme.
        if (element.hasAttribute("img-src"))
            pictures_.push_back({element.getStringAttribute("img-src"), ownerOf(element, *document_)});
        for (const auto* child : element.getChildIterator()) checkLayers(*child);
    }

    // False when the literal is not one the description reads at all.
    bool checkLiteral(const juce::String& text, const juce::String& where) {
        // The first character is dropped unseen. A literal written without its sign, such as
        // 808080, therefore leaves five digits and is reported.
        const juce::String digits = text.substring(1);
        juce::Colour colour;
        // Two questions are asked here. The digit rule is the stricter one and decides about the
        // report, while the returned value says only whether parseColour took the text. An odd
        // literal that still parses is thus reported without holding back the description.
        const bool parses = parseColour(text, colour);
        if ((digits.length() != 6 && digits.length() != 8) || !digits.containsOnly("0123456789abcdefABCDEF") ||
            !parses)
            fail(where + ": colour literal " + text + " is not of 6 or 8 hexadecimal digits");
        return parses;
    }

    bool checkColourLiterals() {
        bool sound = true;
        for (const char* theme : kThemes) {
            const auto file = files_.find(std::string("ui/") + theme + "/colors.xml");
            // A theme without a colour file of its own is passed over, not reported.
            if (file == files_.end()) continue;
            const auto root = juce::XmlDocument::parse(file->second);
            if (root == nullptr) {
                fail(juce::String("colours of theme ") + theme + " do not parse");
                continue;
            }
            // The call stands before "&& sound" so that it is made for every entry. The other way
            // round, the first bad literal would hide the ones after it.
            for (const auto* colour : root->getChildWithTagNameIterator("color"))
                sound = checkLiteral(colour->getStringAttribute("rgb"),
                                     juce::String("theme ") + theme + " colour " + colour->getStringAttribute("name")) &&
                        sound;
        }
        return sound;
    }

    // Six themes in order, each falling back to one before it.
    bool checkThemes() {
        // A theme's name is its path attribute. The result is false when no theme is listed or a
        // fallback does not resolve; a wrong set of names or a missing fallback is reported but
        // still lets the description be built.
        const juce::XmlElement* defs = document_->getChildByName("defs");
        const juce::XmlElement* themes = defs == nullptr ? nullptr : defs->getChildByName("themes");
        if (themes == nullptr) {
            fail("the layout has no defs/themes");
            return false;
        }
        juce::StringArray seen;
        bool sound = true;
        for (const auto* theme : themes->getChildWithTagNameIterator("theme")) {
            const juce::String name = theme->getStringAttribute("path");
            const juce::String fallback = theme->getStringAttribute("fallback");
            // seen holds just the themes before this one, because the name is added at the end of
            // the loop body. A theme that falls back to itself is therefore caught as well.
            if (fallback.isNotEmpty() && !seen.contains(fallback)) {
                fail("theme " + name + " falls back to " + fallback + ", which does not stand before it");
                sound = false;
            }
            // A first theme with a fallback gets two problems, this one and the one above, since
            // nothing can stand before it.
            if (seen.isEmpty() && fallback.isNotEmpty()) fail("the first theme " + name + " has a fallback");
            if (!seen.isEmpty() && fallback.isEmpty()) fail("theme " + name + " has no fallback");
            seen.add(name);
        }
        // The 6 is the length of kThemes and has to change with it. The comparison below covers
        // the order as well as the names.
        const juce::StringArray expected(kThemes, 6);
        if (seen != expected) fail("themes are " + seen.joinIntoString(", ") + ", not " + expected.joinIntoString(", "));
        return sound && !seen.isEmpty();
    }

    void checkWithDescription() {
        // Brings up the look and feel but not the animation timer. The world is declared before
        // the description so that it is destroyed after it, which keeps the picture cache alive
        // for as long as the description exists.
        GuiTestWorld world(GuiTestWorldOptions{true, false});
        // The files must be in the source before the description is constructed, as it is given no
        // other input here.
        for (const auto& [name, bytes] : files_) world.resources().add(name, bytes);
        XUIDescription description;
        // The presenter records boxes instead of showing them, so whatever the constructor warned
        // about can be read back here as problems.
        for (const std::string& text : world.boxes().texts) fail("the description warns: " + juce::String(text));
        checkColours(description);
        const XUIElement root = description.getRootElement();
        // The look-ups go before the checks of single windows, because those return quietly when
        // an element is missing and rely on its having been reported here.
        for (const Lookup& row : layoutLookups()) checkLookup(root, row);
        checkScopes(root);
        checkSliders(*document_);
        checkPictures(description);
        checkKeys(root, description);
        checkNoteWindow(root, description);
        checkSpectrumWindow(root);
        checkEffectsPlace(*document_);
        checkOutputPlace(*document_);
    }

    // An element's rectangle in its parent, its size from its class where
    // it gives none.
    juce::Rectangle<int> rectOf(const juce::XmlElement& e) const {
        // A missing attribute reads as 0. Width and height are then filled in separately from the
        // class: with a class of 40 x 20, an element that gives only a width of 50 comes out as 50
        // x 20. Without a matching class the 0 stays.
        int width = e.getIntAttribute("width"), height = e.getIntAttribute("height");
        const juce::XmlElement* defs = document_->getChildByName("defs");
        const juce::XmlElement* classes = defs == nullptr ? nullptr : defs->getChildByName("interface");
        if (classes != nullptr && e.hasAttribute("class"))
            if (const juce::XmlElement* c = classes->getChildByAttribute("id", e.getStringAttribute("class"))) {
                if (!e.hasAttribute("width")) width = c->getIntAttribute("width");
                if (!e.hasAttribute("height")) height = c->getIntAttribute("height");
            }
        return {e.getIntAttribute("x"), e.getIntAttribute("y"), width, height};
    }

    // The effects page lives in the main window for good: it covers none of
    // the permanent controls, and everything on it lies inside it.
    void checkEffectsPlace(const juce::XmlElement& layout) {
        const juce::XmlElement* main = layout.getChildByAttribute("id", "main");
        const juce::XmlElement* effects = main == nullptr ? nullptr : main->getChildByAttribute("id", "effects");
        if (effects == nullptr) return;  // the lookups name it
        // The page and the controls are all children of main, so their rectangles share one
        // coordinate system and can be compared as they are. Edges that merely touch do not
        // intersect, and neither does a control whose size came out as 0.
        const juce::Rectangle<int> page = rectOf(*effects);
        for (const char* id : {"volume_slider", "dynamics_slider", "pedal1", "pedal2", "pedal3", "pedal4", "vumeter",
                               "graphic", "btn_keyboard_switch", "diapason_menu_button_mini", "btn_output_menu",
                               "clav_pickup_ab", "clav_pickup_cd"})
            if (const juce::XmlElement* control = main->getChildByAttribute("id", id))
                if (page.intersects(rectOf(*control)))
                    fail(juce::String("effects covers the permanent control ") + id);
        // A panel's position counts from the corner of the page, so the page is moved to the
        // origin before the two are compared.
        for (const auto* panel : effects->getChildWithTagNameIterator("section")) {
            if (!page.withZeroOrigin().contains(rectOf(*panel)))
                fail("section " + panel->getStringAttribute("id") + " lies outside effects");
            for (const auto* widget : panel->getChildIterator())
                if (widget->hasAttribute("id") && !page.withZeroOrigin().contains(rectOf(*widget)))
                    fail(widget->getStringAttribute("id") + " lies outside effects");
        }
    }

    // The sound recording window: nothing in the top 12 px of "output"
    // (the detach strip lies under the panels there), everything inside it,
    // and a mini view of the placement area's aspect, 21 : 13 m.
    void checkOutputPlace(const juce::XmlElement& layout) {
        const juce::XmlElement* main = layout.getChildByAttribute("id", "main");
        const juce::XmlElement* output = main == nullptr ? nullptr : main->getChildByAttribute("id", "output");
        if (output == nullptr) return;  // the lookups name it
        // The children are placed relative to output, so its own position in main is taken out.
        const juce::Rectangle<int> slot = rectOf(*output).withZeroOrigin();
        for (const auto* child : output->getChildIterator()) {
            // Backgrounds and other layers may reach into the top strip; the rule is for layout
            // elements.
            if (!isLayoutTag(child->getTagName())) continue;
            const juce::Rectangle<int> r = rectOf(*child);
            // The two tests are independent: a child with a negative y breaks both rules and gets
            // two lines.
            if (!slot.contains(r)) fail(child->getStringAttribute("id") + " lies outside output");
            if (r.getY() < 12) fail(child->getStringAttribute("id") + " lies in the top 12 px of output");
        }
        const juce::XmlElement* upper = output->getChildByAttribute("id", "output_upper_panel");
        const juce::XmlElement* mini = upper == nullptr ? nullptr : upper->getChildByAttribute("id", "mini_view");
        if (mini != nullptr) {
            const juce::Rectangle<int> r = rectOf(*mini);
            // The aspect is taken between the first and the last pixel, hence the 1 off each side.
            // A width of 211 gives 210 * 13 / 21 = 130, so the height must be 131. A width of 200
            // gives 123.19, rounded to 123, so 124. Widths under 2 leave no distance to measure.
            if (r.getWidth() < 2 || std::round((r.getWidth() - 1) * 13.0 / 21.0) != r.getHeight() - 1)
                fail("mini_view is " + juce::String(r.getWidth()) + " x " + juce::String(r.getHeight()) +
                     ", not of the placement area's aspect 21 : 13");
        }
    }

    void checkColours(const XUIDescription& description) {
        // Only the theme's own colour map is asked, by exact name.
        const auto& colours = description.themeAt(0).colours;
        for (const char* name : kColours)
            if (colours.count(name) == 0) fail(juce::String("colour ") + name + " is missing in the first theme");
        // textColourOwners_ runs parallel to textColours_, so one index serves both. Repeated
        // colours are kept, and each owner gets its own line.
        for (int i = 0; i < textColours_.size(); ++i)
            if (colours.count(textColours_[i]) == 0)
                fail("text colour " + textColours_[i] + " of " + textColourOwners_[i] + " is missing in the first theme");
    }

    // The parent handle of a lookup, each step a plain child search; the
    // empty handle (with a problem) when a step is missing.
    XUIElement parentOf(const XUIElement& root, const std::string& path) {
        // An empty path has no steps and gives the root itself, while "main/fine_tune" takes two.
        // Nothing is reported from here: on an empty handle checkLookup records the problem and
        // checkScopes skips the row.
        XUIElement at = root;
        for (const juce::String& step : juce::StringArray::fromTokens(juce::String(path), "/", "")) {
            if (step.isEmpty()) continue;
            const juce::XmlElement* xml = findXml(*at.getElement(), step, false);
            // The XML is examined before findChild, because a handle on a non-layout element would
            // end the process.
            if (xml == nullptr || !isLayoutTag(xml->getTagName())) return {};
            at = at.findChild(step, false);
        }
        return at;
    }

    // A missing parent, a missing element or a wrong kind ends the check, as the later tests need
    // a proper handle. States, edges, layers and images are then tested independently, so one row
    // can yield several problems.
    void checkLookup(const XUIElement& root, const Lookup& row) {
        const XUIElement parent = parentOf(root, row.parent);
        const juce::String where =
            juce::String(row.name) + " in " + (row.parent.empty() ? juce::String("the root") : juce::String(row.parent));
        if (parent.isEmpty()) {
            fail(where + ": its parent is missing");
            return;
        }
        const XUIElement found = findChildSafely(parent, row.name, row.recursive);
        if (found.isEmpty()) {
            fail(where + " is missing");
            return;
        }
        if (found.getKind() != row.kind) {
            fail(where + " is a " + found.getElement()->getTagName() + " where the editor wants another kind");
            return;
        }
        // A row with 0 states makes no demand on the number. For the edge rule below, a parent of
        // 600 x 400 leaves the graph area the span from 8 to 592 across and from 8 to 392 down.
        if (row.states != 0 && found.getStateCount() != row.states)
            fail(where + " has " + juce::String(found.getStateCount()) + " states, not " + juce::String(row.states));
        // A curve editor grabs its points up to 8 px beyond its graph area.
        if (juce::String(row.name) == "graph_area" &&
            !parent.getBounds().withZeroOrigin().reduced(8).contains(found.getBounds()))
            fail(where + " leaves less than 8 px to the edges of " + parent.getId());
        for (const char* layer : row.layers)
            if (!hasLayer(found, layer)) fail(where + " lacks its layer " + layer);
        for (const char* image : row.images)
            if (!hasNamedImage(found, image)) fail(where + " lacks its image " + image);
    }

    // findChild, without building a handle on a non-layout element (which
    // would end the process): the same walk over the XML.
    static const juce::XmlElement* findXml(const juce::XmlElement& at, const juce::String& name, bool recursive) {
        // The first match wins, whatever its tag, by id or name and without regard to case. A
        // recursive search finishes one child's whole subtree before going to the next child, so a
        // deep match in an earlier child beats a direct match in a later one.
        for (const auto* child : at.getChildIterator()) {
            if (child->getStringAttribute("id").equalsIgnoreCase(name) ||
                child->getStringAttribute("name").equalsIgnoreCase(name))
                return child;
            if (recursive)
                if (const juce::XmlElement* deep = findXml(*child, name, true)) return deep;
        }
        return nullptr;
    }

    // Finds the element in the XML first and asks the description for it only when its tag allows
    // a handle. If the match is a non-layout element, the problem added here says what was found,
    // and checkLookup then adds that the name is missing.
    XUIElement findChildSafely(const XUIElement& parent, const juce::String& name, bool recursive) {
        const juce::XmlElement* xml = findXml(*parent.getElement(), name, recursive);
        if (xml == nullptr) return {};
        if (!isLayoutTag(xml->getTagName())) {
            fail(name + " searched in " + parent.getId() + " finds a " + xml->getTagName() + " element");
            return {};
        }
        return parent.findChild(name, recursive);
    }

    static bool hasLayer(const XUIElement& element, const juce::String& tag) {
        // The element and its class both count as holders of the layer; an element without a class
        // gives a null here and is skipped.
        for (const juce::XmlElement* holder : {element.getElement(), element.getClassElement()}) {
            if (holder == nullptr) continue;
            if (holder->getChildByName(tag) != nullptr) return true;
            // A layer may also sit inside a state. One state that has it is enough, and the
            // remaining states are not examined.
            for (const auto* state : holder->getChildWithTagNameIterator("state"))
                if (state->getChildByName(tag) != nullptr) return true;
        }
        return false;
    }

    // Searches the element and then its class. The image name must match exactly, and an entry
    // with an empty img-src does not count, though a later one of the same name still can.
    static bool hasNamedImage(const XUIElement& element, const juce::String& name) {
        for (const juce::XmlElement* holder : {element.getElement(), element.getClassElement()}) {
            if (holder == nullptr) continue;
            for (const auto* image : holder->getChildWithTagNameIterator("image"))
                if (image->getStringAttribute("name") == name && image->getStringAttribute("img-src").isNotEmpty())
                    return true;
        }
        return false;
    }

    // No non-layout element in a searched scope answers to a searched name.
    void checkScopes(const XUIElement& root) {
        for (const Lookup& row : layoutLookups()) {
            const XUIElement parent = parentOf(root, row.parent);
            // checkLookup has already reported this parent, so it is not reported again.
            if (parent.isEmpty()) continue;
            checkScope(*parent.getElement(), row.name, row.recursive, parent.getId());
        }
    }

    // Unlike findXml this does not stop at the first match. A layer that bears a searched name is
    // reported even where it comes after the wanted element, since changing their order would make
    // the look-up hit the layer. The scope is handed down unchanged so that the message names the
    // place where the search begins.
    void checkScope(const juce::XmlElement& at, const juce::String& name, bool recursive, const juce::String& scope) {
        for (const auto* child : at.getChildIterator()) {
            const bool answers = child->getStringAttribute("id").equalsIgnoreCase(name) ||
                                 child->getStringAttribute("name").equalsIgnoreCase(name);
            if (answers && !isLayoutTag(child->getTagName()))
                fail("a " + child->getTagName() + " in " + scope + " is named like the searched " + name);
            if (recursive && isLayoutTag(child->getTagName())) checkScope(*child, name, true, scope);
        }
    }

    // Walks the raw document and not the look-ups, so sliders that no row names are checked too.
    void checkSliders(const juce::XmlElement& element) {
        if (element.getTagName() == "slider") {
            const juce::String id = element.getStringAttribute("id");
            const juce::XmlElement* rail = element.getChildByName("rail");
            // The size must be written on the rail itself: a missing attribute reads as 0 and
            // fails like a zero.
            if (rail == nullptr || rail->getIntAttribute("width") <= 0 || rail->getIntAttribute("height") <= 0)
                fail("slider " + id + " has no rail of non-zero size");
            bool knob = false;
            // Options of the first button child are searched, and one with mode "standard" and a
            // picture is enough. The flag is or-ed, so a later option cannot undo an earlier
            // match.
            if (const juce::XmlElement* button = element.getChildByName("button"))
                for (const auto* option : button->getChildWithTagNameIterator("option"))
                    knob = knob || (option->getStringAttribute("mode").equalsIgnoreCase("standard") &&
                                    option->getStringAttribute("img-src").isNotEmpty());
            if (!knob) fail("slider " + id + " has no standard knob picture");
        }
        for (const auto* child : element.getChildIterator()) checkSliders(*child);
    }

    // Every picture in every theme, through the theme's chain, decodes.
    void checkPictures(const XUIDescription& description) {
        for (size_t t = 0; t < description.themeCount(); ++t) {
            for (const auto& [picture, owner] : pictures_) {
                const XUITheme* theme = &description.themeAt(t);
                // Goes from the theme to its fallback until a folder has the file, and ends with
                // null when the chain runs out. checkThemes has made sure that fallbacks name
                // earlier themes, which keeps the chain from running in a circle.
                while (theme != nullptr && files_.count(UIRes::resourceName(picture, theme->name)) == 0)
                    theme = theme->fallback;
                if (theme == nullptr) {
                    fail("picture " + picture + " of " + owner + " is missing in theme " + description.themeAt(t).name);
                    continue;
                }
                const std::string& bytes = files_.at(UIRes::resourceName(picture, theme->name));
                // The message names the theme that holds the file, not the one the search began
                // with. A broken picture in a shared fallback is therefore reported once for each
                // theme that reaches it.
                if (!juce::ImageFileFormat::loadFrom(bytes.data(), bytes.size()).isValid())
                    fail("picture " + picture + " of " + owner + " does not decode in theme " + theme->name);
            }
        }
    }

    // The spectrum window's chart and rail leave a margin in the window
    // (all four 0 is a layout error of the window) and are 600 wide at least.
    void checkSpectrumWindow(const XUIElement& root) {
        // Descends one named level at a time, and a null at one level is passed on to the last, so
        // a single test below covers them all.
        const juce::XmlElement* mainXml = findXml(*root.getElement(), "main", false);
        const juce::XmlElement* fineTune = mainXml != nullptr ? findXml(*mainXml, "fine_tune", false) : nullptr;
        const juce::XmlElement* window = fineTune != nullptr ? findXml(*fineTune, "spectrum_profile", false) : nullptr;
        const juce::XmlElement* area = window != nullptr ? findXml(*window, "chart_and_rail", false) : nullptr;
        if (area == nullptr) return;  // reported with the look-ups
        const int x = area->getIntAttribute("x"), y = area->getIntAttribute("y");
        const int w = area->getIntAttribute("width"), h = area->getIntAttribute("height");
        // In a window of 640 x 400 an area at 0, 0 of the same size is reported, while one of 640
        // x 380 passes, as 20 px stay free at the bottom. The sizes come from the elements' own
        // attributes, without the class.
        if (x == 0 && y == 0 && w == window->getIntAttribute("width") && h == window->getIntAttribute("height"))
            fail("chart_and_rail of spectrum_profile fills the whole window");
        if (w < 600) fail("chart_and_rail of spectrum_profile is narrower than 600");
    }

    // The note edit window stretches its standard background from columns
    // 80 and w - 80 and row h / 2: at least 161 x 2; its graph area holds
    // the 88 keys of a piano rail (569 pixels); the window at most 1998 x 1578.
    void checkNoteWindow(const XUIElement& root, const XUIDescription& description) {
        const juce::XmlElement* mainXml = findXml(*root.getElement(), "main", false);
        const juce::XmlElement* fineTune = mainXml != nullptr ? findXml(*mainXml, "fine_tune", false) : nullptr;
        const juce::XmlElement* window = fineTune != nullptr ? findXml(*fineTune, "note_param", false) : nullptr;
        if (window == nullptr) return;  // reported with the look-ups
        if (window->getIntAttribute("width") > 1998 || window->getIntAttribute("height") > 1578)
            fail("note_param is larger than 1998 x 1578");
        // A missing graph area is left to the look-ups; only its width is tested here.
        if (const juce::XmlElement* area = findXml(*window, "graph_area", false))
            if (area->getIntAttribute("width") < 569) fail("graph_area of note_param is narrower than 569");
        const juce::XmlElement* background = window->getChildByName("background");
        if (background == nullptr) return;
        int w = 0, h = 0;
        const juce::String effect = background->getStringAttribute("img-effect");
        // The background's final size is what counts, so a stretch effect overrides the size of
        // the file. From "stretch(a, 300x200)" the text after the comma and before the bracket
        // gives w = 300 and h = 200. If the "x" is missing, h becomes 0 and the size is reported
        // below.
        if (effect.contains("stretch(")) {
            const juce::String size = effect.fromFirstOccurrenceOf(",", false, false).upToFirstOccurrenceOf(")", false, false).trim();
            w = size.upToFirstOccurrenceOf("x", false, false).getIntValue();
            h = size.fromFirstOccurrenceOf("x", false, false).getIntValue();
        } else {
            // Without a stretch the file's own size is used, and only the first theme's folder is
            // searched. A picture that does not decode measures 0 x 0 and so fails the size test
            // as well.
            const auto file = files_.find(UIRes::resourceName(background->getStringAttribute("img-src"),
                                                              description.themeAt(0).name));
            if (file == files_.end()) return;  // reported with the pictures
            const juce::Image picture = juce::ImageFileFormat::loadFrom(file->second.data(), file->second.size());
            w = picture.getWidth();
            h = picture.getHeight();
        }
        // At 161 the columns 80 and w - 80 = 81 are still distinct, with 80 columns left on either
        // side. At a height of 2, row h / 2 = 1 still has a row above it.
        if (w < 161 || h < 2)
            fail("background of note_param is " + juce::String(w) + " x " + juce::String(h) + ", smaller than 161 x 2");
    }

    // The key strip holds the six key pictures the keyboard cuts from it.
    void checkKeys(const XUIElement& root, const XUIDescription& description) {
        const juce::XmlElement* keyboardXml = findXml(*root.getElement(), "keyboard", false);
        // This has to come before findChild, which must not meet a non-layout element of that
        // name.
        if (keyboardXml == nullptr || !isLayoutTag(keyboardXml->getTagName())) return;
        const XUIElement keyboard = root.findChild("keyboard", false);
        if (keyboard.getWidth() < 582 || keyboard.getHeight() < 70)
            fail("keyboard is smaller than 582 x 70");
        for (const auto* image : keyboardXml->getChildWithTagNameIterator("image")) {
            // The keyboard may hold other images; the size rule is for the strip named "keys", as
            // found in the first theme's folder.
            if (image->getStringAttribute("name") != "keys") continue;
            const std::string name = UIRes::resourceName(image->getStringAttribute("img-src"), description.themeAt(0).name);
            const auto file = files_.find(name);
            if (file == files_.end()) continue;  // reported with the pictures
            const juce::Image strip = juce::ImageFileFormat::loadFrom(file->second.data(), file->second.size());
            if (strip.getWidth() < 88 || strip.getHeight() < 70)
                fail("keys of keyboard: the strip is " + juce::String(strip.getWidth()) + " x " +
                     juce::String(strip.getHeight()) + ", smaller than 88 x 70");
        }
    }

    // Belongs to the caller and is only read.
    const LayoutFiles& files_;
    // Set by run before the checks start. ownerOf, rectOf and the checks use it as the root of the
    // layout.
    std::unique_ptr<juce::XmlElement> document_;
    std::vector<std::string> problems_;
    // Filled in pairs by checkLayers; the same index in both lists belongs together.
    juce::StringArray textColours_, textColourOwners_;
    std::vector<std::pair<juce::String, juce::String>> pictures_;  // picture, owner
};

}  // namespace

LayoutFiles readLayoutFolder(const std::string& folder) {
    LayoutFiles files;
    const juce::File base(juce::String::fromUTF8(folder.c_str()));
    // The search goes into the subfolders, where the themes keep their files. A folder without a
    // ui directory gives an empty map, which lintLayout reports as a missing layout.
    for (const auto& entry :
         juce::RangedDirectoryIterator(base.getChildFile("ui"), true, "*", juce::File::findFiles)) {
        juce::MemoryBlock bytes;
        // A file that cannot be read is left out of the map, so to the lint it looks like a
        // missing one.
        if (!entry.getFile().loadFileAsData(bytes)) continue;
        // The key starts at the given folder and uses forward slashes on every platform, as in
        // "ui/default/bt_close_black.png", because the lint looks its files up by such names.
        files[entry.getFile().getRelativePathFrom(base).replaceCharacter('\\', '/').toStdString()] =
            std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
    }
    return files;
}

// A new Lint for each call keeps the problems of one layout out of the next.
std::vector<std::string> lintLayout(const LayoutFiles& files) { return Lint(files).run(); }

}  // namespace qndl::test
