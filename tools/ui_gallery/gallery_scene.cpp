// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/gallery_scene.h"

#include "gui/animation_timer_manager.h"
#include "gui/folder_resource_source.h"
#include "gui/look_and_feel.h"
#include "gui/ui_res.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

namespace qndl {

GalleryScene::GalleryScene(const std::string& folder) {
    UIRes::createInstance();
    UIRes::getInstance()->setResourceSource(std::make_unique<FolderResourceSource>(folder));
    SnvLookAndFeel::retainInstance();
    SnvLookAndFeel::getInstance()->setDefaultSansSerifTypefaceName("DejaVu Sans");
    AnimationTimerManager::retainInstance(40);
    description_ = std::make_unique<XUIDescription>();

    const XUIElement root = description_->getRootElement();
    content_ = std::make_unique<juce::Component>();
    content_->setBounds(root.getBounds().withPosition(0, 0));
    buildChildren(root, *content_);
}

GalleryScene::~GalleryScene() {
    content_.reset();
    // Children go before their parents, every themed part before the description.
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) it->reset();
    parts_.clear();
    description_.reset();
    AnimationTimerManager::releaseInstance();
    SnvLookAndFeel::releaseInstance();
}

void GalleryScene::buildChildren(const XUIElement& parent, juce::Component& into) {
    for (const auto* child : parent.getElement()->getChildIterator()) {
        const juce::String tag = child->getTagName().toLowerCase();
        if (tag == "section" || tag == "window" || tag == "rail") {
            XUIElement element(child, parent.getAnchors(), description_.get());
            auto section = std::make_unique<XUISection>(element);
            into.addAndMakeVisible(*section);
            XUISection& made = *section;
            parts_.push_back(std::move(section));
            buildChildren(element, made);
        } else if (tag == "button") {
            XUIElement element(child, parent.getAnchors(), description_.get());
            auto button = std::make_unique<XUIButton>(element);
            button->setButtonText(element.getStringAttribute("text"));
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
    return content_->createComponentSnapshot(content_->getLocalBounds(), true, 1.0f);
}

bool writeGalleryShots(const std::string& layoutFolder, const std::string& outFolder, std::string& error) {
    GalleryScene scene(layoutFolder);
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    if (!folder.createDirectory()) {
        error = "cannot make " + outFolder;
        return false;
    }
    for (const juce::String& theme : scene.themeNames()) {
        scene.setTheme(theme);
        const juce::File file = folder.getChildFile(theme + ".png");
        (void)file.deleteFile();
        juce::FileOutputStream out(file);
        if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(scene.snapshot(), out)) {
            error = "cannot write " + file.getFullPathName().toStdString();
            return false;
        }
    }
    return true;
}

}  // namespace qndl
