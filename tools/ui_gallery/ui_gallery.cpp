// SPDX-License-Identifier: GPL-3.0-or-later
// ui_gallery: shows the sections and buttons of a layout folder in a window
// with a theme switch, or with --shots writes one picture per theme.
//     ui_gallery LAYOUT_FOLDER
//     ui_gallery --shots OUT_FOLDER LAYOUT_FOLDER
#include "gui/message_presenter.h"
#include "tools/ui_gallery/gallery_scene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Boxes of the gallery go to standard error: a tool run in CI has nobody
// to click them away.
class StderrPresenter : public qndl::MessagePresenter {
public:
    void showMessage(qndl::MessageIcon, const juce::String& title, const juce::String& text) override {
        std::fprintf(stderr, "%s: %s\n", title.toRawUTF8(), text.toRawUTF8());
    }
};

class GalleryContent : public juce::Component {
public:
    explicit GalleryContent(qndl::GalleryScene& scene) : scene_(scene) {
        const juce::StringArray themes = scene_.themeNames();
        for (int i = 0; i < themes.size(); ++i) themeBox_.addItem(themes[i].isEmpty() ? "(unnamed)" : themes[i], i + 1);
        themeBox_.setSelectedId(1, juce::dontSendNotification);
        themeBox_.onChange = [this, themes] { scene_.setTheme(themes[themeBox_.getSelectedId() - 1]); };
        addAndMakeVisible(themeBox_);
        addAndMakeVisible(scene_.content());
        setSize(juce::jmax(240, scene_.content().getWidth()), scene_.content().getHeight() + kBarHeight);
    }
    void resized() override {
        themeBox_.setBounds(4, 4, 160, kBarHeight - 8);
        scene_.content().setTopLeftPosition(0, kBarHeight);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }

private:
    static constexpr int kBarHeight = 32;
    qndl::GalleryScene& scene_;
    juce::ComboBox themeBox_;
};

class GalleryWindow : public juce::DocumentWindow {
public:
    explicit GalleryWindow(juce::Component* content)
        : DocumentWindow("ui_gallery", juce::Colours::darkgrey, DocumentWindow::closeButton) {
        setUsingNativeTitleBar(true);
        setContentNonOwned(content, true);
        setVisible(true);
    }
    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
};

int usage() {
    std::fprintf(stderr, "usage: ui_gallery [--shots OUT_FOLDER] LAYOUT_FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots, layout;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) {
            shots = argv[++i];
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            layout = argv[i];
        }
    }
    if (layout.empty()) return usage();

    juce::ScopedJuceInitialiser_GUI juce;
    StderrPresenter presenter;
    if (!shots.empty()) {
        qndl::setMessagePresenter(&presenter);
        std::string error;
        const bool written = qndl::writeGalleryShots(layout, shots, error);
        if (!written) std::fprintf(stderr, "ui_gallery: %s\n", error.c_str());
        qndl::setMessagePresenter(nullptr);
        return written ? 0 : 1;
    }
    qndl::GalleryScene scene(layout);
    {
        GalleryContent content(scene);
        GalleryWindow window(&content);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}
