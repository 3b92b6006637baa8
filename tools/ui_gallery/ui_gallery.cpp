// SPDX-License-Identifier: GPL-3.0-or-later
// ui_gallery: shows the sections and buttons of a layout folder in a window
// with a theme switch, or with --shots writes one picture per theme; each
// --window shows (or shoots) one window of the layout, --project all the
// windows the editor's own layout is reviewed by; --toolkit-shots writes the
// toolkit's widget pages instead; --editor-shots opens the real editor over
// a drawn layout folder (the build folder) and the preset library, and
// writes its pictures.
//     ui_gallery LAYOUT_FOLDER
//     ui_gallery --shots OUT_FOLDER [--window NAME]... [--project] LAYOUT_FOLDER
//     ui_gallery --toolkit-shots OUT_FOLDER LAYOUT_FOLDER
//     ui_gallery --instrument-shots OUT_FOLDER UI_FOLDER   (the instruments' pictures on each theme)
//     ui_gallery --editor-shots OUT_FOLDER LAYOUT_FOLDER
#include "editor/editor_component.h"
#include "editor/ui_manager.h"
#include "gui/message_presenter.h"
#include "tools/ui_gallery/editor_shots.h"
#include "tools/ui_gallery/options_shots.h"
#include "tools/ui_gallery/note_edit_shots.h"
#include "tools/ui_gallery/param_popup_shots.h"
#include "tools/ui_gallery/preset_manager_shots.h"
#include "tools/ui_gallery/toolbar_shots.h"
#include "tools/ui_gallery/gallery_processor.h"
#include "tools/ui_gallery/gallery_scene.h"
#include "tools/ui_gallery/instrument_shots.h"
#include "tools/ui_gallery/toolkit_pages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>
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
        // JUCE's own title bar: the bare virtual displays of CI have no
        // window manager to draw one.
        setUsingNativeTitleBar(false);
        setContentNonOwned(content, true);
        setVisible(true);
    }
    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

// A JUCE application, so that JUCE sets up the X connection for a program
// of its own (thread support, error handlers that survive a display
// without window manager).
class GalleryApplication : public juce::JUCEApplication {
public:
    const juce::String getApplicationName() override { return "ui_gallery"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override {
        qndl::setMessagePresenter(&presenter_);
        const juce::StringArray args = getCommandLineParameterArray();
        juce::String shots, toolkitShots, editorShots, instrumentShots, layout;
        juce::StringArray windows;
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == "--shots" && i + 1 < args.size()) {
                shots = args[++i];
            } else if (args[i] == "--toolkit-shots" && i + 1 < args.size()) {
                toolkitShots = args[++i];
            } else if (args[i] == "--instrument-shots" && i + 1 < args.size()) {
                instrumentShots = args[++i];
            } else if (args[i] == "--editor-shots" && i + 1 < args.size()) {
                editorShots = args[++i];
            } else if (args[i] == "--window" && i + 1 < args.size()) {
                windows.add(args[++i]);
            } else if (args[i] == "--project") {
                windows.addArray(qndl::projectWindows());
            } else if (args[i].startsWith("-")) {
                layout.clear();
                break;
            } else {
                layout = args[i];
            }
        }
        if (instrumentShots.isNotEmpty() && layout.isNotEmpty()) {
            std::string error;
            const bool written = qndl::writeInstrumentShots(layout.toStdString(), instrumentShots.toStdString(), error);
            if (!written) std::fprintf(stderr, "ui_gallery: %s\n", error.c_str());
            finish(written ? 0 : 1);
            return;
        }
        if (editorShots.isNotEmpty() && layout.isNotEmpty()) {
            std::string error;
            const bool written = writeRealEditorShots(editorShots.toStdString(), layout.toStdString(), error);
            if (!written) std::fprintf(stderr, "ui_gallery: %s\n", error.c_str());
            finish(written ? 0 : 1);
            return;
        }
        if (layout.isEmpty()) {
            std::fprintf(stderr,
                         "usage: ui_gallery [--shots OUT_FOLDER [--window NAME]... [--project] | --toolkit-shots "
                         "OUT_FOLDER] LAYOUT_FOLDER\n"
                         "       ui_gallery --editor-shots OUT_FOLDER LAYOUT_FOLDER\n"
                         "       ui_gallery --instrument-shots OUT_FOLDER UI_FOLDER\n");
            finish(2);
            return;
        }
        if (toolkitShots.isNotEmpty()) {
            // The scene brings up the look and feel and the timer the pages draw with.
            scene_ = std::make_unique<qndl::GalleryScene>(layout.toStdString());
            std::string error;
            const bool written = qndl::writeToolkitShots(toolkitShots.toStdString(), error);
            if (!written) std::fprintf(stderr, "ui_gallery: %s\n", error.c_str());
            finish(written ? 0 : 1);
            return;
        }
        if (shots.isNotEmpty()) {
            std::string error;
            const bool written = qndl::writeGalleryShots(layout.toStdString(), shots.toStdString(), error, windows);
            if (!written) std::fprintf(stderr, "ui_gallery: %s\n", error.c_str());
            finish(written ? 0 : 1);
            return;
        }
        scene_ = std::make_unique<qndl::GalleryScene>(layout.toStdString(), windows.isEmpty() ? juce::String() : windows[0]);
        content_ = std::make_unique<GalleryContent>(*scene_);
        window_ = std::make_unique<GalleryWindow>(content_.get());
    }

    void shutdown() override {
        window_.reset();
        content_.reset();
        scene_.reset();
        qndl::setMessagePresenter(nullptr);
    }

    void systemRequestedQuit() override { quit(); }

private:
    // A UI manager over the layout folder and the preset library, its
    // editor, the pictures; everything goes again before the application ends.
    static bool writeRealEditorShots(const std::string& out, const std::string& layout, std::string& error) {
        qndl::GalleryProcessor processor(layout);
        qndl::SonavireUIManager ui(processor);
        ui.initialise();
        (void)processor.makeFirstProgramLive(ui);
        std::unique_ptr<qndl::SonavireJuceGUI> editor(ui.createEditor());
        if (editor == nullptr) {
            error = "the editor did not open (no layout in " + layout + "?)";
            return false;
        }
        const bool written = qndl::writeParamPopupShots(ui, out, error) && qndl::writeNoteEditShots(ui, out, error) &&
                             qndl::writeEditorShots(ui, out, error) && qndl::writeOptionsShots(ui, out, error) &&
                             qndl::writeToolbarShots(ui, out, error) && qndl::writePresetManagerShots(ui, out, error);
        editor.reset();
        return written;
    }

    void finish(int status) {
        setApplicationReturnValue(status);
        quit();
    }

    StderrPresenter presenter_;
    std::unique_ptr<qndl::GalleryScene> scene_;
    std::unique_ptr<GalleryContent> content_;
    std::unique_ptr<GalleryWindow> window_;
};

}  // namespace

START_JUCE_APPLICATION(GalleryApplication)
