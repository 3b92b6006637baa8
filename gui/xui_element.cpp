// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/xui_element.h"

#include "bas/notices.h"
#include "bas/product.h"
#include "gui/gui_utils.h"
#include "gui/ui_res.h"
#include "gui/xml_names.h"
#include "gui/xui_description.h"

#include <climits>

namespace qndl {
namespace {

// Turns raw XML elements of the layout into handles that know their kind, interface class and
// place, and answers look-ups for children, attributes, states and picture layers. The constructor
// settles kind and class, then adds the element's own absolute rectangle to the anchors it
// inherited; a child found from the handle inherits that longer chain in turn. Picture look-ups
// read the element before its class, so the first match is the more specific one. Handles hold
// plain pointers into the XML and the description and own neither, so both must outlive them.
inline constexpr const char* kAssertSource = "plugin/xui";
inline constexpr const char* kProductHomepage = "https://www.quendal.example/sonavire";
// Stands for a missing x or y in layerFrom, so that a written 0 still counts as a position.
inline constexpr int kAbsent = INT_MIN;

// A "rail" counts as a section because positionOf wraps a slider's rail child in a handle. A tag
// not listed here ends the process, even when reached through a plain findChild.
XUIElement::Kind kindOfTag(const juce::XmlElement& element) {
    if (xml::tagIs(element, "section") || xml::tagIs(element, "window") || xml::tagIs(element, "rail")) {
        return XUIElement::kSection;
    }
    if (xml::tagIs(element, "sonavire-ui")) return XUIElement::kRoot;
    if (xml::tagIs(element, "button")) return XUIElement::kButton;
    if (xml::tagIs(element, "slider")) return XUIElement::kSlider;
    QNDL_SPEC_ASSERT(kAssertSource, 236, 0);
}

int countStates(const juce::XmlElement* element) {
    int count = 0;
    if (element == nullptr) return 0;
    for (const auto* child : element->getChildIterator()) count += xml::tagIs(*child, "state") ? 1 : 0;
    return count;
}

// Searches depth first in document order, so with recursive on, a match deep inside the first
// child wins over a direct second child. Elements of any tag can match; findSection, findButton
// and findSlider check the kind afterwards.
const juce::XmlElement* searchChildren(const juce::XmlElement& parent, const juce::String& name, bool recursive) {
    for (const auto* child : parent.getChildIterator()) {
        if (xml::attribute(*child, "id").equalsIgnoreCase(name)) return child;
        if (xml::attribute(*child, "name").equalsIgnoreCase(name)) return child;
        if (recursive) {
            if (const juce::XmlElement* found = searchChildren(*child, name, true)) return found;
        }
    }
    return nullptr;
}

// An empty mode matches only a child without a mode, so it passes over mode="highlight".
bool modeMatches(const juce::XmlElement& child, const juce::String& mode) {
    const juce::String own = xml::attribute(child, "mode");
    return mode.isEmpty() ? own.isEmpty() : own.equalsIgnoreCase(mode);
}

}  // namespace

juce::String replaceTextVariables(juce::String text) {
    // The longer name must go first: after "$PRODUCT_NAME" is replaced, "$PRODUCT_NAME_F" would
    // already have become "Sonavire_F".
    text = text.replace("$PRODUCT_NAME_F", product::kName);
    text = text.replace("$PRODUCT_NAME", "Sonavire");
    text = text.replace("$VENDOR_NAME", product::kMaker);
    text = text.replace("$PRODUCT_HOMEPAGE", kProductHomepage);
    text = text.replace("$VERSION", product::kVersion);
    return text;
}

XUIElement::XUIElement(const juce::XmlElement* element, const XUIAnchorList& inherited, XUIDescription* description)
    : element_(element), description_(description), anchors_(inherited) {
    QNDL_ASSERT(element_ != nullptr && description_ != nullptr);
    // Kind and class must be set before appendOwnAnchor, which depends on them: getId tests for
    // the root, positionOf for a slider, and attributes may come from the class.
    kind_ = kindOfTag(*element_);
    if (xml::hasAttribute(*element_, "class")) {
        class_ = description_->findInterfaceClass(xml::attribute(*element_, "class"));
    }
    // At least 1, so that an element without states still gives XUISection one to fill. Names are
    // not compared: "on" in both class and element counts as 2.
    stateCount_ = juce::jmax(1, countStates(class_) + countStates(element_));
    appendOwnAnchor();
}

// Without a class the element is returned even if it lacks the attribute, and the reader's default
// then applies. The handle must not be empty.
const juce::XmlElement* XUIElement::attributeHolder(const juce::String& name) const {
    if (xml::hasAttribute(*element_, name) || class_ == nullptr) return element_;
    return class_;
}

int XUIElement::getIntAttribute(const juce::String& name, int defaultValue) const {
    return xml::intAttribute(*attributeHolder(name), name, defaultValue);
}

double XUIElement::getDoubleAttribute(const juce::String& name, double defaultValue) const {
    return xml::doubleAttribute(*attributeHolder(name), name, defaultValue);
}

juce::String XUIElement::getStringAttribute(const juce::String& name) const {
    return xml::attribute(*attributeHolder(name), name);
}

juce::String XUIElement::getId() const {
    if (kind_ == kRoot) return "ROOT";
    const juce::String id = xml::attribute(*element_, "id");
    return id.isNotEmpty() ? id : xml::attribute(*element_, "name");
}

// With x-rail 100 and a rail at x 8 the slider's x is 92, and its plain x is ignored. The rail
// child may come from the class, but x-rail itself is read from the element only.
int XUIElement::positionOf(const char* railName, const char* plainName) const {
    if (kind_ == kSlider && xml::hasAttribute(*element_, railName)) {
        // The slider is placed so that its rail lands at the given position.
        int railOffset = 0;
        const juce::XmlElement* railChild = xml::childWithTag(*element_, "rail");
        if (railChild == nullptr && class_ != nullptr) railChild = xml::childWithTag(*class_, "rail");
        if (railChild != nullptr) railOffset = XUIElement(railChild, {}, description_).getIntAttribute(plainName, 0);
        return xml::intAttribute(*element_, railName, 0) - railOffset;
    }
    return getIntAttribute(plainName, 0);
}

int XUIElement::getX() const { return positionOf("x-rail", "x"); }
int XUIElement::getY() const { return positionOf("y-rail", "y"); }

// Makes the element's position absolute by adding the origin of its reference anchor, by default
// the last inherited one. With that at (100, 50), a child at (10, 5) is stored as (110, 55).
void XUIElement::appendOwnAnchor() {
    XUIAnchor own;
    own.id = getId();
    if (own.id.isEmpty()) own.id = getStringAttribute("name");
    own.rectangle = {getX(), getY(), getIntAttribute("width", 0), getIntAttribute("height", 0)};
    juce::String reference = getStringAttribute("relative-to");
    if (reference.isEmpty() && !anchors_.empty()) reference = anchors_.back().id;
    if (reference.isNotEmpty()) {
        bool found = false;
        // Goes from the nearest anchor outwards, so that of two with the same id the inner one
        // counts.
        for (auto anchor = anchors_.rbegin(); anchor != anchors_.rend(); ++anchor) {
            if (anchor->id == reference) {
                own.rectangle.translate(anchor->rectangle.getX(), anchor->rectangle.getY());
                found = true;
                break;
            }
        }
        if (!found) showWarningMessage("missing ref_anchor: " + reference + " for " + own.id);
    }
    anchors_.push_back(own);
}

// Takes the absolute rectangle back to the coordinates of the element searched from, even when
// "relative-to" named another anchor. A panel at (100, 50) and a button stored at (120, 60) give
// (20, 10).
juce::Rectangle<int> XUIElement::getBounds() const {
    if (element_ == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 394, 0);
    if (anchors_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 395, 0);
    juce::Rectangle<int> own = anchors_.back().rectangle;
    if (anchors_.size() >= 2) {
        const auto origin = anchors_[anchors_.size() - 2].rectangle.getPosition();
        own.translate(-origin.x, -origin.y);
    }
    return own;
}

int XUIElement::getWidth() const {
    if (anchors_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 441, 0);
    return anchors_.back().rectangle.getWidth();
}

int XUIElement::getHeight() const {
    if (anchors_.empty()) QNDL_SPEC_ASSERT(kAssertSource, 446, 0);
    return anchors_.back().rectangle.getHeight();
}

// The order sets the state indices in XUISection: a class with "off" and "on" and an element with
// "on" and "alt" give off, on, alt. Without states, one empty name leads getStateElements to the
// direct children.
void XUIElement::getStateNames(juce::StringArray& names) const {
    names.clear();
    for (const juce::XmlElement* parent : {class_, element_}) {
        if (parent == nullptr) continue;
        for (const auto* child : parent->getChildIterator()) {
            if (xml::tagIs(*child, "state")) names.addIfNotAlreadyThere(xml::attribute(*child, "name"));
        }
    }
    if (names.isEmpty()) names.add(juce::String());
}

// The element's layers come before the class's, so a caller taking the first match lets the
// element override its class. An empty name gathers the layers of all states.
std::vector<const juce::XmlElement*> XUIElement::getStateElements(const juce::String& stateName) const {
    std::vector<const juce::XmlElement*> result;
    bool anyState = false;
    for (const juce::XmlElement* parent : {element_, class_}) {
        if (parent == nullptr) continue;
        for (const auto* state : parent->getChildIterator()) {
            if (!xml::tagIs(*state, "state")) continue;
            anyState = true;
            if (stateName.isNotEmpty() && xml::attribute(*state, "name") != stateName) continue;
            for (const auto* child : state->getChildIterator()) result.push_back(child);
        }
    }
    if (!result.empty()) return result;
    // Direct children serve only when no state exists and none was asked for; an unknown state, or
    // one without layers, ends the process.
    if (stateName.isNotEmpty() || anyState) QNDL_SPEC_ASSERT(kAssertSource, 357, 0);
    // Without states the layers are direct children.
    for (const juce::XmlElement* parent : {element_, class_}) {
        if (parent == nullptr) continue;
        for (const auto* child : parent->getChildIterator()) result.push_back(child);
    }
    return result;
}

XUIElement XUIElement::getChildByType(const juce::String& tag) const {
    for (const juce::XmlElement* parent : {element_, class_}) {
        if (parent == nullptr) continue;
        if (const juce::XmlElement* child = xml::childWithTag(*parent, tag)) {
            return XUIElement(child, anchors_, description_);
        }
    }
    return {};
}

// Only what lies below the element itself is searched, not the children of its class.
XUIElement XUIElement::findChild(const juce::String& name, bool recursive) const {
    if (element_ == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 374, 0);
    // Measured from this element, whatever lies between.
    if (const juce::XmlElement* found = searchChildren(*element_, name, recursive)) {
        return XUIElement(found, anchors_, description_);
    }
    return {};
}

namespace {
// Shared by all handles and not owned, so it must be replaced before the recorder is destroyed.
XUILookupRecorder* lookupRecorder = nullptr;
}  // namespace

XUILookupRecorder* setXUILookupRecorder(XUILookupRecorder* recorder) {
    XUILookupRecorder* previous = lookupRecorder;
    lookupRecorder = recorder;
    return previous;
}

void XUIElement::recordLookup(const juce::String& name, Kind kind, bool recursive, bool optional) const {
    if (lookupRecorder != nullptr) lookupRecorder->lookedUp(*this, name, kind, recursive, optional);
}

// The first element of that name decides: if it is of another kind, the process ends even for an
// optional section, and the search does not go on.
XUIElement XUIElement::findSection(const juce::String& name, bool recursive, bool optional) const {
    recordLookup(name, kSection, recursive, optional);
    XUIElement found = findChild(name, recursive);
    if (found.isEmpty()) {
        if (!optional) {
            fatalError("missing section (recursive_search=%d) %s in %s", recursive ? 1 : 0, name.toRawUTF8(),
                       getId().toRawUTF8());
        }
        return found;
    }
    if (found.kind_ != kSection) QNDL_SPEC_ASSERT(kAssertSource, 260, 0);
    return found;
}

XUIElement XUIElement::findButton(const juce::String& name, bool recursive) const {
    recordLookup(name, kButton, recursive, false);
    XUIElement found = findChild(name, recursive);
    if (found.isEmpty()) fatalError("missing button (recursive_search=%d) %s", recursive ? 1 : 0, name.toRawUTF8());
    if (found.kind_ != kButton) QNDL_SPEC_ASSERT(kAssertSource, 267, 0);
    return found;
}

XUIElement XUIElement::findSlider(const juce::String& name, bool recursive) const {
    recordLookup(name, kSlider, recursive, false);
    XUIElement found = findChild(name, recursive);
    if (found.isEmpty()) fatalError("missing slider (recursive_search=%d) %s", recursive ? 1 : 0, name.toRawUTF8());
    if (found.kind_ != kSlider) QNDL_SPEC_ASSERT(kAssertSource, 274, 0);
    return found;
}

// The first tooltip without a theme is the fallback; one naming the current theme replaces it, and
// among several such the last wins. The theme is tested as a substring, so "light dark" fits both
// "light" and "dark".
juce::String XUIElement::getTooltip() const {
    juce::String text;
    for (const auto* child : element_->getChildIterator()) {
        if (!xml::tagIs(*child, "tooltip")) continue;
        const juce::String theme = xml::attribute(*child, "theme");
        if (theme.isEmpty() && text.isEmpty()) {
            text = child->getAllSubText();
        } else if (theme.contains(description_->getCurrentThemeName())) {
            text = child->getAllSubText();
        }
    }
    return replaceTextVariables(text);
}

XUIImageRef XUIElement::layerFrom(const juce::XmlElement& child, bool required, const juce::String& failureText) const {
    XUIImageRef layer;
    layer.pictureName = xml::attribute(child, "img-src");
    layer.effects = xml::attribute(child, "img-effect");
    const int x = xml::intAttribute(child, "x", kAbsent);
    const int y = xml::intAttribute(child, "y", kAbsent);
    const XUITheme& theme = description_->getCurrentTheme();
    layer.themeName = theme.name;
    if (layer.pictureName.isNotEmpty()) {
        layer.picture = UIRes::getInstance()->getImage(layer.pictureName, theme, layer.effects, true);
        if (required && layer.picture == nullptr) fatalError("%s", failureText.toRawUTF8());
    }
    // The anchor defaults to the picture's centre, rounded down: 65 by 40 gives (32, 20). The
    // layout replaces it only with both x and y; one alone is ignored.
    if (layer.picture != nullptr) {
        layer.anchorX = layer.picture->getWidth() / 2;
        layer.anchorY = layer.picture->getHeight() / 2;
    }
    if (x != kAbsent && y != kAbsent) {
        layer.anchorX = x;
        layer.anchorY = y;
    }
    return layer;
}

// Takes the first child that fits tag and mode. If none fits and it is not required, the layer has
// no picture name, so updateForTheme leaves it empty under any theme.
XUIImageRef XUIElement::getStateImage(const juce::String& tag, const juce::String& mode, const juce::String& stateName,
                                      bool required) const {
    if (element_ == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 482, 0);
    for (const juce::XmlElement* child : getStateElements(stateName)) {
        if (!xml::tagIs(*child, tag) || !modeMatches(*child, mode)) continue;
        const juce::String failure = "Missing image file in " + getId() + ": " + tag + ":" + mode + ":" + stateName;
        return layerFrom(*child, required, failure);
    }
    if (required) {
        fatalError("Missing layer in %s: %s:%s:%s", getId().toRawUTF8(), tag.toRawUTF8(), mode.toRawUTF8(),
                   stateName.toRawUTF8());
    }
    return {};
}

// Looks at direct "image" children only, not inside states; the element's image hides one of the
// same name in its class.
XUIImageRef XUIElement::getNamedImage(const juce::String& name, bool required) const {
    if (element_ == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 520, 0);
    for (const juce::XmlElement* parent : {element_, class_}) {
        if (parent == nullptr) continue;
        for (const auto* child : parent->getChildIterator()) {
            if (xml::tagIs(*child, "image") && xml::attribute(*child, "name") == name) {
                return layerFrom(*child, required, "Missing image file in " + name + "/" + getId());
            }
        }
    }
    if (required) fatalError("Missing image %s in %s", name.toRawUTF8(), getId().toRawUTF8());
    return {};
}

}  // namespace qndl
