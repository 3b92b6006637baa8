// SPDX-License-Identifier: GPL-3.0-or-later
// The test presenter (RecordingPresenter): installed for its lifetime, it
// records every box instead of showing it and answers every menu. A menu's
// items (id, text, enabled, ticked; separators and headers left out) are
// recorded; its callback is answered with the next queued answer (0, a
// dismissal, when none is queued), at once, or kept for answerMenu() when
// deferred, so a test can let the caller go before the answer comes.
// Questions, text questions and file choosers take queued answers the same
// way (deferMenus holds them all back).
// Threads: message
//     RecordingPresenter boxes;
//     boxes.menuAnswers.push_back(3);       // the next menu picks item 3
//     button.triggerClick(); ... EXPECT_EQ(boxes.menus.back().items.size(), 4u);
#pragma once

#include "gui/message_presenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qndl::test {

struct RecordedMenuItem {
    int id = 0;
    std::string text;
    bool enabled = true;
    bool ticked = false;
};

struct RecordedMenu {
    std::vector<RecordedMenuItem> items;
    juce::PopupMenu menu;  // as shown, submenus and headings included
    juce::Component* target = nullptr;

    std::vector<int> ids() const {
        std::vector<int> out;
        for (const RecordedMenuItem& item : items) out.push_back(item.id);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const RecordedMenuItem& item : items) out.push_back(item.text);
        return out;
    }
};

class RecordingPresenter : public MessagePresenter {
public:
    RecordingPresenter() : previous_(setMessagePresenter(this)) {}
    ~RecordingPresenter() override { setMessagePresenter(previous_); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    void showMessage(MessageIcon, const juce::String& title, const juce::String& text) override {
        titles.push_back(title.toStdString());
        texts.push_back(text.toStdString());
    }

    void showMenu(const juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> callback) override {
        RecordedMenu recorded;
        recorded.target = target;
        recorded.menu = menu;
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();) {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator || item.isSectionHeader || item.itemID == 0) continue;
            recorded.items.push_back({item.itemID, item.text.toStdString(), item.isEnabled, item.isTicked});
        }
        menus.push_back(recorded);
        const int answer = menuAnswers.empty() ? 0 : menuAnswers.front();
        if (!menuAnswers.empty()) menuAnswers.pop_front();
        answer_([callback, answer] {
            if (callback) callback(answer);
        });
    }

    // Records the question and answers it with the next queued text
    // (none queued: cancelled).
    void askText(const juce::String& title, const juce::String&, const juce::String& fieldName,
                 const juce::String& initial, std::function<void(bool, const juce::String&)> callback) override {
        textQuestions.push_back({title.toStdString(), fieldName.toStdString(), initial.toStdString()});
        const bool answered = !textAnswers.empty();
        const std::string answer = answered ? textAnswers.front() : std::string();
        if (answered) textAnswers.pop_front();
        answer_([callback, answered, answer] {
            if (callback) callback(answered, juce::String::fromUTF8(answer.c_str()));
        });
    }

    // Questions take the next queued answer (a button index; -1, no
    // answer, when none is queued), at once or later like the menus.
    void askQuestion(const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                     std::function<void(int)> callback) override {
        questionTitles.push_back(title.toStdString());
        questions.push_back(text.toStdString());
        questionButtons.push_back(buttons);
        const int answer = questionAnswers.empty() ? -1 : questionAnswers.front();
        if (!questionAnswers.empty()) questionAnswers.pop_front();
        answer_([callback, answer] {
            if (callback) callback(answer);
        });
    }

    // File choosers take the next queued file (none: cancelled), at once
    // or later like the menus.
    void chooseFileToOpen(const juce::String& title, const juce::File&, const juce::String&,
                          std::function<void(const juce::File&)> callback) override {
        chooserTitles.push_back(title.toStdString());
        juce::File answer;
        if (!fileAnswers.empty()) {
            answer = fileAnswers.front();
            fileAnswers.pop_front();
        }
        answer_([callback, answer] {
            if (callback) callback(answer);
        });
    }

    // Folder choosers take the same queue of files.
    void chooseFolder(const juce::String& title, const juce::File& start,
                      std::function<void(const juce::File&)> callback) override {
        chooseFileToOpen(title, start, {}, std::move(callback));
    }

    // Answers the oldest deferred menu, question, text question or file
    // chooser with its queued answer; false when none waits.
    bool answerMenu() {
        if (pending_.empty()) return false;
        std::function<void()> answer = std::move(pending_.front());
        pending_.pop_front();
        answer();
        return true;
    }

    std::vector<std::string> titles;
    std::vector<std::string> texts;
    std::vector<RecordedMenu> menus;
    std::deque<int> menuAnswers;
    std::vector<std::string> questionTitles;
    std::vector<std::string> questions;
    std::vector<juce::StringArray> questionButtons;
    std::deque<int> questionAnswers;
    std::deque<juce::File> fileAnswers;
    std::vector<std::string> chooserTitles;
    bool deferMenus = false;
    struct TextQuestion {
        std::string title, field, initial;
    };
    std::vector<TextQuestion> textQuestions;
    std::deque<std::string> textAnswers;

private:
    // Runs the answer at once, or keeps it for answerMenu() when deferred.
    void answer_(std::function<void()> answer) {
        if (deferMenus)
            pending_.push_back(std::move(answer));
        else
            answer();
    }

    MessagePresenter* previous_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace qndl::test
