// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/message_presenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace qndl {
namespace {

MessagePresenter* installedPresenter = nullptr;

bool displayAvailable() {
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr) return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void defaultPresent(MessageIcon icon, const juce::String& title, const juce::String& text) {
    if (displayAvailable()) {
        const auto type =
            icon == MessageIcon::kWarning ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon;
        juce::AlertWindow::showMessageBoxAsync(type, title, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title.toRawUTF8(), text.toRawUTF8());
}

}  // namespace

MessagePresenter* setMessagePresenter(MessagePresenter* presenter) {
    MessagePresenter* previous = installedPresenter;
    installedPresenter = presenter;
    return previous;
}

void presentMessage(MessageIcon icon, const juce::String& title, const juce::String& text) {
    if (installedPresenter != nullptr) {
        installedPresenter->showMessage(icon, title, text);
    } else {
        defaultPresent(icon, title, text);
    }
}

}  // namespace qndl
