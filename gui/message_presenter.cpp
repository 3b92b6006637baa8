// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/message_presenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace qndl {
namespace {

// Routes message boxes, menus, questions and file choosers to an installed presenter or, when this
// pointer is null, to the default functions built on JUCE's asynchronous windows. The base class
// methods lead to the same defaults, so a presenter that overrides just showMessage() still gets
// working menus and questions. The functions ending in Over go straight to the defaults and never
// look at the pointer. Without a display, a default that takes a callback answers it before
// returning, so callers must be ready for it to run inside their own call.
MessagePresenter* installedPresenter = nullptr;

bool displayAvailable() {
    // Asks for the message manager without creating one, so the test itself does not start JUCE's
    // message handling in a process that has none. The desktop is queried only once a manager is
    // known to exist.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr) return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void defaultPresent(MessageIcon icon, const juce::String& title, const juce::String& text,
                    juce::Component* over = nullptr) {
    if (displayAvailable()) {
        const auto type =
            icon == MessageIcon::kWarning ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon;
        juce::AlertWindow::showMessageBoxAsync(type, title, text, {}, over);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title.toRawUTF8(), text.toRawUTF8());
}

void defaultShowMenu(const juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> callback) {
    if (!displayAvailable()) {
        // 0 is also what JUCE reports for a dismissed menu, so callers need no separate case for a
        // missing display.
        if (callback) callback(0);
        return;
    }
    auto options = juce::PopupMenu::Options();
    if (target != nullptr) options = options.withTargetComponent(target);
    // Works on a temporary copy because the menu arrives const and showMenuAsync() is not a const
    // method.
    juce::PopupMenu(menu).showMenuAsync(options, [callback = std::move(callback)](int id) {
        if (callback) callback(id);
    });
}

void defaultAskText(const juce::String& title, const juce::String& message, const juce::String& fieldName,
                    const juce::String& initial, std::function<void(bool, const juce::String&)> callback,
                    juce::Component* over = nullptr) {
    if (!displayAvailable()) {
        if (callback) callback(false, {});
        return;
    }
    // No delete appears here: the last argument of enterModalState() makes JUCE delete the window
    // once it is dismissed, after the callback has run.
    auto* window = new juce::AlertWindow(title, message, juce::MessageBoxIconType::NoIcon, over);
    window->addTextEditor(fieldName, initial);
    window->addButton("ok", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    juce::Component::SafePointer<juce::AlertWindow> safe(window);
    // The typed text is read back from the window, which still exists on a normal dismissal. If
    // the window was destroyed some other way, the safe pointer is null and the text is empty.
    // "ok" returns 1 and gives true, "cancel" returns 0 and gives false; the text is passed along
    // in both cases, so callers test the flag first.
    window->enterModalState(true, juce::ModalCallbackFunction::create([safe, fieldName, callback](int result) {
                                const juce::String text = safe != nullptr ? safe->getTextEditorContents(fieldName)
                                                                          : juce::String();
                                if (callback) callback(result == 1, text);
                            }),
                            true);
}

void defaultAskQuestion(const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                        std::function<void(int)> callback, juce::Component* over = nullptr) {
    if (!displayAvailable()) {
        std::fprintf(stderr, "%s: %s (no answer)\n", title.toRawUTF8(), text.toRawUTF8());
        if (callback) callback(-1);
        return;
    }
    // The alert window is deleted by its own callback, which also answers.
    auto* box = new juce::AlertWindow(title, text, juce::MessageBoxIconType::QuestionIcon, over);
    // The first button answers to Return and the last to Escape, while those between get no key. A
    // single button counts as the first, so it gets Return alone.
    for (int i = 0; i < buttons.size(); ++i) {
        const juce::KeyPress key = i == 0 ? juce::KeyPress(juce::KeyPress::returnKey)
                                          : (i == buttons.size() - 1 ? juce::KeyPress(juce::KeyPress::escapeKey)
                                                                     : juce::KeyPress());
        // Results start at 1 because a modal box closed without a button returns 0. With "Yes" and
        // "No" the buttons return 1 and 2, and the callback subtracts one to give 0 and 1; a
        // dismissed box becomes -1, the same answer as without a display.
        box->addButton(buttons[i], i + 1, key);
    }
    box->enterModalState(true, juce::ModalCallbackFunction::create([callback = std::move(callback)](int result) {
                             if (callback) callback(result - 1);
                         }),
                         true);
}

void launchChooser(const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                   std::function<void(const juce::File&)> callback) {
    if (!displayAvailable()) {
        if (callback) callback(juce::File());
        return;
    }
    // The chooser must outlive this function, since destroying it would end the dialog. The
    // callback's copy of the shared pointer keeps it alive until the user has answered.
    auto chooser = std::make_shared<juce::FileChooser>(title, start, patterns);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | flags,
                         [chooser, callback = std::move(callback)](const juce::FileChooser& done) {
                             // A cancelled chooser yields an empty File, as does a missing
                             // display, so one test in the caller covers both.
                             if (callback) callback(done.getResult());
                         });
}

void defaultChooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                             std::function<void(const juce::File&)> callback) {
    launchChooser(title, start, patterns, juce::FileBrowserComponent::canSelectFiles, std::move(callback));
}

void defaultChooseFolder(const juce::String& title, const juce::File& start,
                         std::function<void(const juce::File&)> callback) {
    launchChooser(title, start, {}, juce::FileBrowserComponent::canSelectDirectories, std::move(callback));
}

}  // namespace

void MessagePresenter::askText(const juce::String& title, const juce::String& message, const juce::String& fieldName,
                               const juce::String& initial,
                               std::function<void(bool ok, const juce::String& text)> callback) {
    // Leaves the component argument at its null default, so this box is tied to no editor, unlike
    // the one from askTextOver().
    defaultAskText(title, message, fieldName, initial, std::move(callback));
}

void MessagePresenter::askQuestion(const juce::String& title, const juce::String& text,
                                   const juce::StringArray& buttons, std::function<void(int)> callback) {
    defaultAskQuestion(title, text, buttons, std::move(callback));
}

void MessagePresenter::chooseFileToOpen(const juce::String& title, const juce::File& start,
                                        const juce::String& patterns,
                                        std::function<void(const juce::File&)> callback) {
    defaultChooseFileToOpen(title, start, patterns, std::move(callback));
}

void MessagePresenter::chooseFolder(const juce::String& title, const juce::File& start,
                                    std::function<void(const juce::File&)> callback) {
    defaultChooseFolder(title, start, std::move(callback));
}

void MessagePresenter::showMenu(const juce::PopupMenu& menu, juce::Component* target,
                                std::function<void(int)> callback) {
    defaultShowMenu(menu, target, std::move(callback));
}

void showMessageOver(juce::Component* over, MessageIcon icon, const juce::String& title, const juce::String& text) {
    defaultPresent(icon, title, text, over);
}

void askTextOver(juce::Component* over, const juce::String& title, const juce::String& message,
                 const juce::String& fieldName, const juce::String& initial,
                 std::function<void(bool ok, const juce::String& text)> callback) {
    defaultAskText(title, message, fieldName, initial, std::move(callback), over);
}

void askQuestionOver(juce::Component* over, const juce::String& title, const juce::String& text,
                     const juce::StringArray& buttons, std::function<void(int)> callback) {
    defaultAskQuestion(title, text, buttons, std::move(callback), over);
}

// Swaps the pointer and takes no ownership. The presenter must stay alive while installed, and its
// owner has to install another or null before destroying it. Putting back the returned pointer
// lets nested installations unwind in reverse order.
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
        // The callback is moved in just one of the two branches, and must not be used after
        // either.
        installedPresenter->showMenu(menu, target, std::move(callback));
    } else {
        defaultShowMenu(menu, target, std::move(callback));
    }
}

}  // namespace qndl

namespace qndl {

void askText(const juce::String& title, const juce::String& message, const juce::String& fieldName,
             const juce::String& initial, std::function<void(bool ok, const juce::String& text)> callback) {
    if (installedPresenter != nullptr) {
        installedPresenter->askText(title, message, fieldName, initial, std::move(callback));
    } else {
        defaultAskText(title, message, fieldName, initial, std::move(callback));
    }
}

void askQuestion(const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                 std::function<void(int)> callback) {
    if (installedPresenter != nullptr) {
        // The answer comes back unchanged, so a presenter counts buttons from 0 here, not from 1
        // as the alert window does internally.
        installedPresenter->askQuestion(title, text, buttons, std::move(callback));
    } else {
        defaultAskQuestion(title, text, buttons, std::move(callback));
    }
}

void chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                      std::function<void(const juce::File&)> callback) {
    if (installedPresenter != nullptr) {
        // No display test happens on this branch, so a presenter can answer with a file even in a
        // process without a screen.
        installedPresenter->chooseFileToOpen(title, start, patterns, std::move(callback));
    } else {
        defaultChooseFileToOpen(title, start, patterns, std::move(callback));
    }
}

void chooseFolder(const juce::String& title, const juce::File& start, std::function<void(const juce::File&)> callback) {
    if (installedPresenter != nullptr) {
        installedPresenter->chooseFolder(title, start, std::move(callback));
    } else {
        // Folder and file requests meet again in launchChooser(), differing only in the selection
        // flag and the patterns.
        defaultChooseFolder(title, start, std::move(callback));
    }
}

}  // namespace qndl
