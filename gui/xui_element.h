// SPDX-License-Identifier: GPL-3.0-or-later
// A value handle on one element of the layout description (XUIElement):
// its kind, interface class, states, picture layers and tooltip, and its
// rectangle. Rectangles are in pixels, each given relative to an anchor
// (by default the parent); the handle carries the chain of absolute
// rectangles from the element it was found from down to itself, and
// getBounds() is relative to the element it was found from.
// Attributes are read from the element, else from its interface class;
// names are matched without regard to case.
// Threads: message
// Failure: a required section, button, slider, layer or picture that is
// missing, or an element of the wrong kind, ends the process with a text
// naming it (our layout is checked at build time); an unknown anchor is
// warned about and the rectangle stays unanchored.
//     XUIElement root = description.getRootElement();
//     XUIElement panel = root.findSection("main", false, false);
//     juce::Rectangle<int> r = panel.findButton("ok", true).getBounds();
#pragma once

#include "gui/xui_image_ref.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace qndl {

class XUIDescription;

struct XUIAnchor {
    juce::String id;
    juce::Rectangle<int> rectangle;  // absolute: relative to the root's origin
};
using XUIAnchorList = std::vector<XUIAnchor>;

class XUIElement {
public:
    enum Kind { kNone = 0, kSection = 1, kButton = 2, kSlider = 3, kRoot = 4 };

    XUIElement() = default;
    XUIElement(const juce::XmlElement* element, const XUIAnchorList& inherited, XUIDescription* description);

    bool isEmpty() const { return element_ == nullptr; }
    const juce::XmlElement* getElement() const { return element_; }
    const juce::XmlElement* getClassElement() const { return class_; }
    Kind getKind() const { return kind_; }
    int getStateCount() const { return stateCount_; }
    XUIDescription* getDescription() const { return description_; }
    const XUIAnchorList& getAnchors() const { return anchors_; }

    int getIntAttribute(const juce::String& name, int defaultValue) const;
    double getDoubleAttribute(const juce::String& name, double defaultValue) const;
    juce::String getStringAttribute(const juce::String& name) const;

    juce::String getId() const;
    juce::Rectangle<int> getBounds() const;
    int getWidth() const;
    int getHeight() const;
    int getX() const;
    int getY() const;

    void getStateNames(juce::StringArray& names) const;
    std::vector<const juce::XmlElement*> getStateElements(const juce::String& stateName) const;

    XUIElement getChildByType(const juce::String& tag) const;
    XUIElement findChild(const juce::String& name, bool recursive) const;
    XUIElement findSection(const juce::String& name, bool recursive, bool optional) const;
    XUIElement findButton(const juce::String& name, bool recursive) const;
    XUIElement findSlider(const juce::String& name, bool recursive) const;

    juce::String getTooltip() const;

    XUIImageRef getStateImage(const juce::String& tag, const juce::String& mode, const juce::String& stateName,
                              bool required) const;
    XUIImageRef getNamedImage(const juce::String& name, bool required) const;

private:
    void recordLookup(const juce::String& name, Kind kind, bool recursive, bool optional) const;
    const juce::XmlElement* attributeHolder(const juce::String& name) const;
    int positionOf(const char* railName, const char* plainName) const;
    void appendOwnAnchor();
    // A layer from its XML child (its own attributes only); failureText
    // ends the process when the picture is required and cannot be had.
    XUIImageRef layerFrom(const juce::XmlElement& child, bool required, const juce::String& failureText) const;

    const juce::XmlElement* element_ = nullptr;
    const juce::XmlElement* class_ = nullptr;
    Kind kind_ = kNone;
    int stateCount_ = 0;
    XUIDescription* description_ = nullptr;
    XUIAnchorList anchors_;
};

// Tests only: told of every section, button and slider look-up before it
// is made (the element searched from, the name, the kind, whether the
// search is recursive, whether a missing element is allowed), so a test
// can check them all against the layout lint's table.
class XUILookupRecorder {
public:
    virtual ~XUILookupRecorder() = default;
    virtual void lookedUp(const XUIElement& from, const juce::String& name, XUIElement::Kind kind, bool recursive,
                          bool optional) = 0;
};

// Installs the recorder (null: none); returns the previous one.
XUILookupRecorder* setXUILookupRecorder(XUILookupRecorder* recorder);

// Replaces the product variables of tooltip texts ("$PRODUCT_NAME_F",
// "$PRODUCT_NAME", "$VENDOR_NAME", "$PRODUCT_HOMEPAGE", "$VERSION"), in
// that order.
juce::String replaceTextVariables(juce::String text);

}  // namespace qndl
