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

void defaultShowMenu(const juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> callback) {
    if (!displayAvailable()) {
        if (callback) callback(0);
        return;
    }
    auto options = juce::PopupMenu::Options();
    if (target != nullptr) options = options.withTargetComponent(target);
    juce::PopupMenu(menu).showMenuAsync(options, [callback = std::move(callback)](int id) {
        if (callback) callback(id);
    });
}

}  // namespace

void MessagePresenter::showMenu(const juce::PopupMenu& menu, juce::Component* target,
                                std::function<void(int)> callback) {
    defaultShowMenu(menu, target, std::move(callback));
}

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

namespace qndl {

void showMenu(const juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> callback) {
    if (installedPresenter != nullptr) {
        installedPresenter->showMenu(menu, target, std::move(callback));
    } else {
        defaultShowMenu(menu, target, std::move(callback));
    }
}

}  // namespace qndl
