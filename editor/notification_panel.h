// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's notification backend (`JuceNotificationBackend`): the
// queue of editor/notifications.h, updated every 200 ms by a timer, whose
// shown notifications stack up in a small floating panel
// (`JuceNotificationComponent`, one `JuceNotificationItemComponent` each:
// 400 pixels wide, the text in a 14-point font, centred, with balanced
// lines). The editor makes the panel its child while it is open; while the
// panel has no parent, each notification is also printed on the standard
// error stream when it is shown. A click anywhere on the panel dismisses
// every shown notification and hides the panel.
//
// Threads: message
//
// Failures: a corrupted guard word of the backend is fatal
// ("corrupted %08x:%08x!!\n").
//
//     JuceNotificationBackend notifications;   // owned by the UI manager
//     editor.addChildComponent(notifications.panel());
//     notifications.post(Notification{10, 5, "Preset loaded", -1});
#pragma once

#include "editor/notifications.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qndl {

class JuceNotificationItemComponent : public juce::Component {
public:
    static constexpr int kWidth = 400;
    static constexpr int kMarginX = 10;
    static constexpr int kMarginY = 10;

    JuceNotificationItemComponent(int32_t id, const std::string& text);
    int32_t id() const { return id_; }
    void paint(juce::Graphics& g) override;

private:
    int32_t id_;
    juce::TextLayout layout_;
};

class JuceNotificationComponent : public juce::Component {
public:
    static constexpr int kWidth = 404;
    static constexpr int kGap = 2;
    static constexpr int kBottomMargin = 10;

    explicit JuceNotificationComponent(NotificationBackend& backend);
    ~JuceNotificationComponent() override;

    void addItem(std::unique_ptr<JuceNotificationItemComponent> item);
    // Deletes the item of that id; true when there was one.
    bool removeItem(int32_t id);
    std::size_t itemCount() const { return items_.size(); }
    const JuceNotificationItemComponent& item(std::size_t i) const { return *items_[i]; }

    // Hidden without items; else the items top-down, the panel centred in
    // its parent (on the screen without one) and shown.
    void layoutPanel();
    // Every item dismissed and deleted, the panel hidden.
    void dismissAll();

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

private:
    std::vector<std::unique_ptr<JuceNotificationItemComponent>> items_;
    NotificationBackend& backend_;
    juce::DropShadower shadower_;
};

class JuceNotificationBackend : public NotificationBackend, private juce::Timer {
public:
    static constexpr int kUpdateMilliseconds = 200;

    JuceNotificationBackend();
    ~JuceNotificationBackend() override;

    JuceNotificationComponent* panel() const { return panel_.get(); }

protected:
    bool showNotification(Entry& entry) override;
    void hideNotification(Entry& entry) override;

private:
    void timerCallback() override;
    void checkGuard() const;

    uint32_t guard_;
    std::unique_ptr<JuceNotificationComponent> panel_;
};

}  // namespace qndl
