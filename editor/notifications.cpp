// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/notifications.h"

#include "bas/clock_source.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace qndl {

namespace {

int32_t nowSeconds() { return static_cast<int32_t>(wallClockTime()); }

bool isRepeat(const Notification& earlier, const Notification& later) {
    // Two entries without a key are compared by text alone. Equal texts are repeats even when
    // their keys differ.
    if (earlier.key != -1 && earlier.key == later.key) return true;
    return earlier.text == later.text;
}

}  // namespace

void Notification::format(const char* fmt, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, which can exceed the buffer, so
    // it is capped at the 1023 bytes written. A negative result gives an empty text.
    text.assign(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

NotificationBackend::~NotificationBackend() {
    ScopedLock lock(mutex_);
    entries_.clear();  // each entry checks its guard word as it goes
}

bool NotificationBackend::post(const Notification& notification) {
    auto entry = std::make_unique<Entry>();
    entry->notification = notification;
    return enqueue(std::move(entry));
}

bool NotificationBackend::enqueue(std::unique_ptr<Entry> entry) {
    ScopedLock lock(mutex_);
    const int32_t now = nowSeconds();
    const Notification& n = entry->notification;
    for (const auto& e : entries_) {
        if (!isRepeat(e->notification, n)) continue;
        // The age counts from posting, not from dismissal, and the new notification's guard time
        // applies. With 5 s, a dismissed entry posted 3 s ago still refuses a repeat and one
        // posted 5 s ago does not. An entry not yet dismissed refuses it at any age.
        if (now - e->postedTime < n.repeatGuardSeconds || e->state != kDismissed) return false;
    }
    entry->postedTime = now;
    entry->state = kPending;
    // Ids are given only after the checks, so a refused repeat uses none up.
    entry->id = nextId_++;
    entries_.push_back(std::move(entry));
    return true;
}

void NotificationBackend::update() {
    // The mutex must be recursive, since purge locks it again and the hooks may call back into the
    // queue.
    ScopedLock lock(mutex_);
    purge();
    const int32_t now = nowSeconds();
    for (const auto& e : entries_) {
        if (e->state == kPending) {
            e->shownTime = now;
            // An entry the hook turns down stays pending and is offered again at the next update,
            // with a new shownTime.
            if (showNotification(*e)) e->state = kShown;
        } else if (e->state == kShown && e->notification.displaySeconds > 0 &&
                   now - e->shownTime > e->notification.displaySeconds) {
            // With a display time of 10, an entry shown at second 100 stays through 110 and goes
            // at the first update from 111 on.
            e->state = kDismissed;
            hideNotification(*e);
        }
    }
}

void NotificationBackend::setStateById(int32_t id, int32_t state) {
    ScopedLock lock(mutex_);
    for (const auto& e : entries_)
        if (e->id == id) e->state = state;
}

void NotificationBackend::hideByKey(int32_t key) {
    ScopedLock lock(mutex_);
    // As a shown entry keeps its state, the hook can run for it again when its time runs out, so
    // overrides must accept a second call.
    for (const auto& e : entries_)
        if (e->notification.key == key && e->state != kDismissed) hideNotification(*e);
    update();
}

void NotificationBackend::purge() {
    ScopedLock lock(mutex_);
    if (entries_.empty()) return;
    std::size_t n = entries_.size();
    // Ages are measured against the last posted entry, not the clock, so nothing grows older while
    // no new entry arrives.
    const int32_t newest = entries_.back()->postedTime;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& e = **it;
        // n falls with each erase. Of 33 entries with five recent dismissed ones, the three oldest
        // of those go, and at 30 the rest stay until their age frees them.
        if (e.state == kDismissed && (n > kPurgeCount || newest - e.postedTime > kPurgeAgeSeconds)) {
            it = entries_.erase(it);  // the entry's guard word is checked as it is freed
            --n;
        } else {
            ++it;
        }
    }
}

std::vector<NotificationBackend::Entry> NotificationBackend::entries() const {
    ScopedLock lock(mutex_);
    std::vector<Entry> copies;
    copies.reserve(entries_.size());
    for (const auto& e : entries_) copies.push_back(*e);
    return copies;
}

bool NotificationBackend::showNotification(Entry&) { return true; }

void NotificationBackend::hideNotification(Entry&) {}

}  // namespace qndl
