// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of an instance that cannot show its own (`FallbackEditor`):
// the set-up failed (an empty library, missing built-in files, no mapping
// set) or the resource store holds no readable layout. A host that was told
// the plug-in has an editor gets this one instead of none: the main
// window's default size, not resizable, the reason written in it. It needs
// no display until the host shows it.
//
// Threads: message
//
//     auto* editor = new FallbackEditor(processor, owner.startFailureText());
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qndl {

class FallbackEditor : public juce::AudioProcessorEditor {
public:
    // The main window's size when the layout gives none.
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 260;

    FallbackEditor(juce::AudioProcessor& processor, const juce::String& reason);
    ~FallbackEditor() override;

    const juce::String& reason() const { return reason_; }
    void paint(juce::Graphics& g) override;

private:
    juce::String reason_;
};

}  // namespace qndl
