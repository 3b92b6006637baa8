// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/gallery_scene.h"

#include "gui/animation_timer_manager.h"
#include "gui/folder_resource_source.h"
#include "gui/look_and_feel.h"
#include "gui/ui_res.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"
#include "tools/ui_gallery/gallery_previews.h"

namespace qndl {

namespace {

// Dialogs and panels that the editor opens over "main", and the effect
// panels shown in place of the effect list; each has its own shot or comes
// with its own window later.
bool opensOverItsParent(const juce::String& id) {
    // A listed id leaves out the element with everything below it. The constructor looks up a
    // requested window by itself without this test, so "save_as" is still shown when it is asked
    // for by name.
    static const juce::StringArray names = {"save_as", "edit_preset_metadata", "presets_manager", "output",
                                            "fine_tune", "tremolo", "limiter", "reverb", "action_noises",
                                            "wahwah"};
    return names.contains(id);
}

}  // namespace

const juce::StringArray& projectWindows() {
    static const juce::StringArray windows = {"main", "keyboard", "save_as", "edit_preset_metadata",
                                              "presets_manager"};
    return windows;
}

GalleryScene::GalleryScene(const std::string& folder, const juce::String& window) {
    UIRes::createInstance();
    // The source must be in place before the description is made below, because the description
    // reads its layout from this folder.
    UIRes::getInstance()->setResourceSource(std::make_unique<FolderResourceSource>(folder));
    // This retain and the one for the animation timer are each paired with a release in the
    // destructor.
    SnvLookAndFeel::retainInstance();
    SnvLookAndFeel::getInstance()->setDefaultSansSerifTypefaceName("DejaVu Sans");
    AnimationTimerManager::retainInstance(40);
    description_ = std::make_unique<XUIDescription>();

    const XUIElement root = description_->getRootElement();
    content_ = std::make_unique<juce::Component>();
    // Without a window name the root gets no component of its own: its children go straight into
    // content_.
    if (window.isEmpty()) {
        // The element's own offset is dropped so that the picture starts at its top left corner.
        content_->setBounds(root.getBounds().withPosition(0, 0));
        buildChildren(root, *content_);
        return;
    }
    const XUIElement shown = root.findSection(window, true, false);
    content_->setBounds(shown.getBounds().withPosition(0, 0));
    auto section = std::make_unique<XUISection>(shown);
    section->setTopLeftPosition(0, 0);
    content_->addAndMakeVisible(*section);
    // The reference is taken before the pointer is moved into parts_, which leaves section null.
    // The component itself stays where it is on the heap, so the reference also holds when parts_
    // grows during the recursion.
    XUISection& made = *section;
    parts_.push_back(std::move(section));
    buildChildren(shown, made);
    // Added after the children, the keys lie on top of them.
    addKeys(shown, made);
}

// Only direct "image" children are looked at, so a section that merely contains a keyboard section
// gets no keys itself.
void GalleryScene::addKeys(const XUIElement& section, juce::Component& into) {
    bool hasKeys = false;
    for (const auto* image : section.getElement()->getChildWithTagNameIterator("image"))
        hasKeys = hasKeys || image->getStringAttribute("name") == "keys";
    if (!hasKeys) return;
    // C major with its ninth in the middle, a lone F sharp and the top C.
    auto keys = std::make_unique<KeysPreview>(section, std::vector<int>{48, 60, 62, 64, 67, 66, 78, 108});
    into.addAndMakeVisible(*keys);
    parts_.push_back(std::move(keys));
}

// content_ can go first because a JUCE component detaches its children when destroyed and does not
// delete them; parts_ owns them. A section enters parts_ before its children do, which is why the
// loop runs backwards.
GalleryScene::~GalleryScene() {
    content_.reset();
    // Children go before their parents, every themed part before the description.
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) it->reset();
    parts_.clear();
    description_.reset();
    AnimationTimerManager::releaseInstance();
    SnvLookAndFeel::releaseInstance();
}

// Walks the layout depth first and adds components in document order, so later siblings lie above
// earlier ones. An element with a tag not handled here is passed over together with its children.
void GalleryScene::buildChildren(const XUIElement& parent, juce::Component& into) {
    for (const auto* child : parent.getElement()->getChildIterator()) {
        const juce::String tag = child->getTagName().toLowerCase();
        if (opensOverItsParent(child->getStringAttribute("id"))) continue;
        if (tag == "section" || tag == "window" || tag == "rail") {
            XUIElement element(child, parent.getAnchors(), description_.get());
            auto section = std::make_unique<XUISection>(element);
            into.addAndMakeVisible(*section);
            XUISection& made = *section;
            // The section is stored before its children are built; the destructor relies on this
            // order.
            parts_.push_back(std::move(section));
            buildChildren(element, made);
            addKeys(element, made);
        } else if (tag == "slider") {
            XUIElement element(child, parent.getAnchors(), description_.get());
            auto slider = std::make_unique<SliderPreview>(element);
            into.addAndMakeVisible(*slider);
            parts_.push_back(std::move(slider));
        } else if (tag == "button") {
            XUIElement element(child, parent.getAnchors(), description_.get());
            auto button = std::make_unique<XUIButton>(element);
            button->setButtonText(element.getStringAttribute("text"));
            // A button without the attribute shows option 0.
            button->setOption(element.getIntAttribute("option", 0));
            into.addAndMakeVisible(*button);
            parts_.push_back(std::move(button));
        }
    }
}

juce::StringArray GalleryScene::themeNames() const {
    juce::StringArray names;
    for (size_t i = 0; i < description_->themeCount(); ++i) names.add(description_->themeAt(i).name);
    return names;
}

void GalleryScene::setTheme(const juce::String& name) { description_->setTheme(name); }

juce::Image GalleryScene::snapshot() {
    // At scale 1 one layout unit becomes one pixel of the image.
    return content_->createComponentSnapshot(content_->getLocalBounds(), true, 1.0f);
}

namespace {

// One scene serves all its themes: the components stay and only the theme is switched before each
// shot. The first file that fails ends the run, and those written before it stay.
bool writeSceneShots(GalleryScene& scene, const juce::File& folder, const juce::String& prefix, std::string& error) {
    for (const juce::String& theme : scene.themeNames()) {
        scene.setTheme(theme);
        const juce::File file = folder.getChildFile(prefix + theme + ".png");
        (void)file.deleteFile();
        // A JUCE FileOutputStream appends to an existing file, so without the deletion above a
        // second run would put the new picture behind the old one.
        juce::FileOutputStream out(file);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(scene.snapshot(), out)) {
            error = "cannot write " + file.getFullPathName().toStdString();
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeGalleryShots(const std::string& layoutFolder, const std::string& outFolder, std::string& error,
                       const juce::StringArray& windows) {
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    // A folder that already exists counts as success.
    if (!folder.createDirectory()) {
        error = "cannot make " + outFolder;
        return false;
    }
    if (windows.isEmpty()) {
        GalleryScene scene(layoutFolder);
        return writeSceneShots(scene, folder, {}, error);
    }
    for (const juce::String& window : windows) {
        // Each window gets a fresh scene, destroyed at the end of its turn, so the shared
        // instances it retained are released before the next scene retains them. For "main" and
        // the theme "night" the file is "main_night.png".
        GalleryScene scene(layoutFolder, window);
        if (!writeSceneShots(scene, folder, window + "_", error)) return false;
    }
    return true;
}

}  // namespace qndl
