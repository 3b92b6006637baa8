// SPDX-License-Identifier: GPL-3.0-or-later
// What the layout gallery shows (GalleryScene): every layout element under
// the root of a layout folder, built generically (sections, windows and
// rails as themed sections, buttons as themed buttons, with their
// children), in each theme of the layout. A button's "text" and "option"
// attributes, a gallery convention, give its text and the option it shows.
// Given a window name, the scene shows that element alone (found from the
// root, recursively) without the dialogs and panels the editor opens over
// it, which have shots of their own. Sliders show their background and
// knob, a keyboard section its keys with a chord held; the toolkit pages
// (toolkit_pages.h) show the live widgets.
// Threads: message
// Failure: the layout's own fatal errors (the layout description's).
//     GalleryScene scene("tests/gui/fixtures/gallery");
//     scene.setTheme("night");
//     juce::Image shot = scene.snapshot();
#pragma once

#include "gui/xui_description.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace qndl {

class GalleryScene {
public:
    // Reads the layout from folder (which holds "ui/interface.build.xml").
    explicit GalleryScene(const std::string& folder, const juce::String& window = {});
    ~GalleryScene();

    juce::Component& content() { return *content_; }
    juce::StringArray themeNames() const;
    void setTheme(const juce::String& name);
    juce::Image snapshot();

private:
    void buildChildren(const XUIElement& parent, juce::Component& into);
    void addKeys(const XUIElement& section, juce::Component& into);

    std::unique_ptr<XUIDescription> description_;
    std::unique_ptr<juce::Component> content_;
    std::vector<std::unique_ptr<juce::Component>> parts_;  // children before parents
};

// The windows the editor's own layout is reviewed by.
const juce::StringArray& projectWindows();

// Writes "<theme>.png" for every theme into outFolder (the whole root), or
// "<window>_<theme>.png" for every window given; false with the reason in
// error when a picture cannot be written.
bool writeGalleryShots(const std::string& layoutFolder, const std::string& outFolder, std::string& error,
                       const juce::StringArray& windows = {});

}  // namespace qndl
