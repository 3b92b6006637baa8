// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/plugin_presenter.h"

#include "bas/notices.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qndl {
namespace {

using EditorPointer = juce::Component::SafePointer<juce::Component>;

// The callback, run only while the editor it was shown over lives.
template <typename... Args>
std::function<void(Args...)> whileOpen(const EditorPointer& editor, std::function<void(Args...)> callback) {
    // The SafePointer is captured by value and turns null once its component is deleted, so the
    // test happens when the answer arrives, not when the box is shown. The returned function is
    // never empty itself, even for an empty callback; calling an empty std::function would throw,
    // hence the second test.
    return [editor, callback = std::move(callback)](Args... args) {
        if (editor == nullptr || !callback) return;
        callback(args...);
    };
}

}  // namespace

PluginPresenter& PluginPresenter::instance() {
    // Built on the first call and kept until the process ends, so the plug-in's instances share
    // one list of editors.
    static PluginPresenter presenter;
    return presenter;
}

void PluginPresenter::editorOpened(juce::Component& editor) {
    // Nothing tells the presenter that an editor has closed: its entry just turns null. Dropping
    // those entries here keeps the list from growing with every reopening.
    editors_.erase(
        std::remove_if(editors_.begin(), editors_.end(), [](const EditorPointer& e) { return e == nullptr; }),
        editors_.end());
    editors_.emplace_back(&editor);
}

juce::Component* PluginPresenter::openEditor() {
    // Walks from the newest entry back, skipping deleted editors that have not been pruned yet.
    // With A, B and C opened in that order and C deleted, the list reads A, B, null and the result
    // is B.
    for (auto it = editors_.rbegin(); it != editors_.rend(); ++it)
        if (*it != nullptr) return it->getComponent();
    return nullptr;
}

void PluginPresenter::showMessage(MessageIcon icon, const juce::String& title, const juce::String& text) {
    juce::Component* editor = openEditor();
    // The editor is tested before the window side, so a presenter set there receives nothing while
    // no editor is open.
    if (editor == nullptr) {
        warningNotice("%s: %s", title.toRawUTF8(), text.toRawUTF8());
    } else if (windowSide_ != nullptr) {
        windowSide_->showMessage(icon, title, text);
    } else {
        showMessageOver(editor, icon, title, text);
    }
}

void PluginPresenter::showMenu(const juce::PopupMenu& menu, juce::Component* target,
                               std::function<void(int)> callback) {
    const EditorPointer editor(openEditor());
    if (editor == nullptr) {
        // Runs before showMenu returns, so a caller must be ready for its callback during the call
        // itself.
        if (callback) callback(0);
        return;
    }
    // The callback is moved from here on; only the guarded one may be handed over.
    std::function<void(int)> guarded = whileOpen(editor, std::move(callback));
    // The open editor only guards the answer; the target goes on unchanged. The base class is
    // named explicitly because a plain call would come back to this override.
    if (windowSide_ != nullptr)
        windowSide_->showMenu(menu, target, std::move(guarded));
    else
        MessagePresenter::showMenu(menu, target, std::move(guarded));
}

void PluginPresenter::askText(const juce::String& title, const juce::String& message, const juce::String& fieldName,
                              const juce::String& initial,
                              std::function<void(bool ok, const juce::String& text)> callback) {
    const EditorPointer editor(openEditor());
    if (editor == nullptr) {
        std::fprintf(stderr, "%s: %s (no answer)\n", title.toRawUTF8(), message.toRawUTF8());
        if (callback) callback(false, {});
        return;
    }
    // The text parameter stays a const reference through the wrapper, so a callback that needs it
    // later must copy it.
    std::function<void(bool, const juce::String&)> guarded = whileOpen(editor, std::move(callback));
    if (windowSide_ != nullptr)
        windowSide_->askText(title, message, fieldName, initial, std::move(guarded));
    else
        askTextOver(editor.getComponent(), title, message, fieldName, initial, std::move(guarded));
}

void PluginPresenter::askQuestion(const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                                  std::function<void(int)> callback) {
    const EditorPointer editor(openEditor());
    if (editor == nullptr) {
        std::fprintf(stderr, "%s: %s (no answer)\n", title.toRawUTF8(), text.toRawUTF8());
        // -1 can't be an index into the buttons, so it can't be mistaken for the first one, as 0
        // could.
        if (callback) callback(-1);
        return;
    }
    std::function<void(int)> guarded = whileOpen(editor, std::move(callback));
    if (windowSide_ != nullptr)
        windowSide_->askQuestion(title, text, buttons, std::move(guarded));
    else
        askQuestionOver(editor.getComponent(), title, text, buttons, std::move(guarded));
}

void PluginPresenter::chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                       std::function<void(const juce::File&)> callback) {
    const EditorPointer editor(openEditor());
    if (editor == nullptr) {
        // A default-constructed File has an empty path and stands for no choice.
        if (callback) callback(juce::File());
        return;
    }
    std::function<void(const juce::File&)> guarded = whileOpen(editor, std::move(callback));
    if (windowSide_ != nullptr)
        windowSide_->chooseFileToOpen(title, start, patterns, std::move(guarded));
    else
        MessagePresenter::chooseFileToOpen(title, start, patterns, std::move(guarded));
}

void PluginPresenter::chooseFolder(const juce::String& title, const juce::File& start,
                                   std::function<void(const juce::File&)> callback) {
    const EditorPointer editor(openEditor());
    if (editor == nullptr) {
        if (callback) callback(juce::File());
        return;
    }
    // The chooser may stay up after this call returns; the guard holds its own pointer to the
    // editor, so the local one may go.
    std::function<void(const juce::File&)> guarded = whileOpen(editor, std::move(callback));
    if (windowSide_ != nullptr)
        windowSide_->chooseFolder(title, start, std::move(guarded));
    else
        MessagePresenter::chooseFolder(title, start, std::move(guarded));
}

}  // namespace qndl
