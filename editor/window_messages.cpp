// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/window_messages.h"

namespace qndl {

void WindowMessagePoster::post(juce::Message* message) {
    const juce::Message::Ptr held(message);  // deletes it when no editor takes it
    if (editor_ != nullptr) editor_->postMessage(message);
}

}  // namespace qndl
