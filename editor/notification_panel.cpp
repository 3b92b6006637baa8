// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/notification_panel.h"

#include "bas/notices.h"
#include "presets/outside_text.h"

#include <cstdio>

namespace qndl {

namespace {

// guard_ holds this word while the backend lives and the next one once it is destroyed, so
// checkGuard tells a finished backend from a live one.
constexpr uint32_t kBackendLive = 0x92438882u;
constexpr uint32_t kBackendDead = 0x6d438882u;
constexpr float kFontHeight = 14.0f;

// JUCE's tooltip colours, which the panel shares.
constexpr int kBackgroundColourId = 0x1001b00;
constexpr int kTextColourId = 0x1001c00;
constexpr int kOutlineColourId = 0x1001c10;

}  // namespace

JuceNotificationItemComponent::JuceNotificationItemComponent(int32_t id, const std::string& text) : id_(id) {
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centred);
    attributed.append(displayTextFromOutside(text), juce::Font(kFontHeight));
    // The layout has to exist before the size is set, since the wrapped text decides the height.
    // The text gets 400 - 20 = 380 pixels, and a layout 33.2 high makes an item of 34 + 20 = 54.
    layout_.createLayoutWithBalancedLineLengths(attributed, static_cast<float>(kWidth - 2 * kMarginX));
    setSize(kWidth, static_cast<int>(std::ceil(layout_.getHeight())) + 2 * kMarginY);
    setInterceptsMouseClicks(false, false);  // clicks reach the panel
}

void JuceNotificationItemComponent::paint(juce::Graphics& g) {
    g.setColour(findColour(kTextColourId));
    layout_.draw(g, getLocalBounds().reduced(kMarginX, kMarginY).toFloat());
}

JuceNotificationComponent::JuceNotificationComponent(NotificationBackend& backend)
    : backend_(backend), shadower_(juce::DropShadow(juce::Colours::black.withAlpha(0.5f), 10, {1, 5})) {
    // An opaque component must cover its whole area, which is why paint fills it with the
    // background colour at full alpha.
    setOpaque(true);
    shadower_.setOwner(this);
    // With no items yet this only hides the panel.
    layoutPanel();
}

// Clearing here deletes the items while shadower_ still exists; left to the members' own order,
// shadower_ would go first.
JuceNotificationComponent::~JuceNotificationComponent() { items_.clear(); }

void JuceNotificationComponent::addItem(std::unique_ptr<JuceNotificationItemComponent> item) {
    // The item becomes a hidden child, which layoutPanel places and shows. JUCE does not own
    // children added this way, so items_ keeps it alive.
    addChildComponent(item.get());
    items_.push_back(std::move(item));
}

bool JuceNotificationComponent::removeItem(int32_t id) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if ((*it)->id() != id) continue;
        // Erasing deletes the component, and its destructor takes it off the panel. The iterator
        // is invalid afterwards, hence the immediate return.
        items_.erase(it);
        return true;
    }
    return false;
}

void JuceNotificationComponent::layoutPanel() {
    if (items_.empty()) {
        setVisible(false);
        return;
    }
    // Items 40 and 54 high are put at 2 and 44, the second ends at 98, and the panel becomes 108
    // high.
    int y = kGap;
    for (const auto& item : items_) {
        item->setTopLeftPosition(kGap, y);
        item->setVisible(true);
        y = item->getBottom() + kGap;
    }
    const int height = items_.back()->getBottom() + kBottomMargin;
    // Bounds are relative to the parent when there is one and to the screen otherwise. With
    // neither, only the size is set.
    if (juce::Component* parent = getParentComponent()) {
        setBounds(parent->getLocalBounds().withSizeKeepingCentre(kWidth, height));
    } else if (const juce::Displays::Display* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) {
        setBounds(screen->userArea.withSizeKeepingCentre(kWidth, height));
    } else {
        setSize(kWidth, height);
    }
    setVisible(true);
}

void JuceNotificationComponent::dismissAll() {
    // The backend is told first, while the items still hold their ids. Entries marked dismissed
    // are passed over by update, so the hide hook does not run for them.
    for (const auto& item : items_) backend_.setStateById(item->id(), NotificationBackend::kDismissed);
    items_.clear();
    setVisible(false);
}

void JuceNotificationComponent::paint(juce::Graphics& g) {
    g.fillAll(findColour(kBackgroundColourId).withAlpha(1.0f));
    g.setColour(findColour(kOutlineColourId));
    g.drawRect(getLocalBounds(), 1);
}

// The items let clicks through, so this handler runs on the panel and may delete them all.
void JuceNotificationComponent::mouseDown(const juce::MouseEvent&) { dismissAll(); }

JuceNotificationBackend::JuceNotificationBackend()
    : guard_(kBackendLive), panel_(std::make_unique<JuceNotificationComponent>(*this)) {
    // The timer starts last, when the panel that its updates use exists.
    startTimer(kUpdateMilliseconds);
}

JuceNotificationBackend::~JuceNotificationBackend() {
    // The timer stops first so that no update runs during the teardown. The panel goes next, as it
    // holds a reference to this backend.
    stopTimer();
    panel_.reset();
    checkGuard();
    guard_ = kBackendDead;
}

void JuceNotificationBackend::checkGuard() const {
    if (guard_ != kBackendLive) fatalError("corrupted %08x:%08x!!\n", kBackendLive, guard_);
}

bool JuceNotificationBackend::showNotification(Entry& entry) {
    checkGuard();
    // The base accepts the entry, so without a panel it still counts as shown and expires
    // normally.
    if (panel_ == nullptr) return NotificationBackend::showNotification(entry);
    panel_->addItem(std::make_unique<JuceNotificationItemComponent>(entry.id, entry.notification.text));
    panel_->layoutPanel();
    if (panel_->getParentComponent() == nullptr) std::fprintf(stderr, "%s\n", entry.notification.text.c_str());
    return true;
}

void JuceNotificationBackend::hideNotification(Entry& entry) {
    checkGuard();
    if (panel_ == nullptr) return;
    // Finding no item is normal here: hideByKey also runs this hook for entries still pending.
    panel_->removeItem(entry.id);
    panel_->layoutPanel();
}

void JuceNotificationBackend::timerCallback() { update(); }

}  // namespace qndl
