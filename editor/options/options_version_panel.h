// SPDX-License-Identifier: GPL-3.0-or-later
// The product block of the "About" page (VersionSubPanel): the product
// line (name, the plug-in format the host loaded, the word size), the
// version with its build date, the folder the plug-in is installed in
// (without a trailing "/"; empty when the bundle is not found) and our
// legal notice, each value with its caption on the left.
// Threads: message
//     VersionSubPanel block(aboutElement.findSection("version_sub_panel", false, false), "VST3");
#pragma once

#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class VersionSubPanel : public XUISection {
public:
    // The format name as JUCE gives it ("VST3", "LV2", "Standalone"); an
    // empty one is left out of the product line.
    VersionSubPanel(const XUIElement& element, const juce::String& format);
    ~VersionSubPanel() override;

    // "Sonavire LUMO, VST3, 64-bit".
    static juce::String productLine(const juce::String& format);
    static juce::String notice();

    juce::Label& productLabel() { return *productLabel_; }
    juce::Label& versionLabel() { return *versionLabel_; }
    juce::Label& pathLabel() { return *pathLabel_; }
    juce::Label& noticeLabel() { return *noticeLabel_; }

private:
    std::unique_ptr<juce::Label> productLabel_;
    std::unique_ptr<juce::Label> productCaption_;
    std::unique_ptr<juce::Label> versionLabel_;
    std::unique_ptr<juce::Label> versionCaption_;
    std::unique_ptr<juce::Label> pathLabel_;
    std::unique_ptr<juce::Label> pathCaption_;
    std::unique_ptr<juce::Label> noticeLabel_;
};

}  // namespace qndl
