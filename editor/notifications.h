// SPDX-License-Identifier: GPL-3.0-or-later
// Short messages for the user (`Notification`) and the queue that decides
// when each is shown and when it goes (`NotificationBackend`): a repeat of
// a queued text (or key) is refused, pending entries are offered to the
// show hook at every update, shown ones expire after their display time,
// dismissed ones are forgotten once more than 30 entries exist or they are
// over 300 s older than the newest one. Times are whole seconds of the wall
// clock (bas/clock_source.h).
//
// Entry states: 0 pending -> 1 shown (the show hook accepted it) -> 2
// dismissed (its time ran out, or setStateById) -> freed by a later purge.
// Ids start at 1 and grow by one per queued notification.
//
// Threads: any (one recursive mutex; the show and hide hooks run inside it,
// so a subclass whose hooks touch components is called on the message
// thread only)
//
// Failures: a refused repeat gives false. An entry whose guard word was
// overwritten ends the process with "corrupted %08x:%08x!!\n" when it is
// freed.
//
//     NotificationBackend backend;
//     backend.post(Notification{10, 5, "Preset loaded", -1});
//     backend.update();   // shows it; a later update hides it after 10 s
#pragma once

#include "bas/mutex.h"
#include "params/sync/guard_word.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace qndl {

struct Notification {
    // > 0: hidden after being shown that long; <= 0: stays until dismissed.
    int32_t displaySeconds = 10;
    // A repeat is refused while an earlier one is younger than this.
    int32_t repeatGuardSeconds = 5;
    std::string text;
    // -1 for none; notifications of one key are repeats whatever the text.
    int32_t key = -1;

    // Sets the text from the formatted result, cut to 1023 bytes.
    void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

class NotificationBackend {
public:
    enum State : int32_t { kPending = 0, kShown = 1, kDismissed = 2 };
    // Entries older than this (relative to the newest) and dismissed are freed.
    static constexpr int32_t kPurgeAgeSeconds = 300;
    // Dismissed entries are freed while more than this many exist.
    static constexpr std::size_t kPurgeCount = 30;

    struct Entry {
        GuardWord<0x74fe7400u, 0x8bfe7400u> guard;
        Notification notification;
        int32_t postedTime = 0;  // wall-clock seconds
        int32_t shownTime = 0;
        int32_t state = kPending;
        int32_t id = 0;
    };

    NotificationBackend() = default;
    virtual ~NotificationBackend();
    NotificationBackend(const NotificationBackend&) = delete;
    NotificationBackend& operator=(const NotificationBackend&) = delete;

    // Queues a copy; false when it was refused as a repeat.
    bool post(const Notification& notification);
    // Purges, shows what is pending, dismisses what ran out.
    void update();
    // Every entry with that id takes the state.
    void setStateById(int32_t id, int32_t state);
    // Runs the hide hook for every entry of that key not yet dismissed (their
    // states stay), then updates.
    void hideByKey(int32_t key);
    // Frees dismissed entries as the class comment says.
    void purge();

    // Copies of the entries, oldest first.
    std::vector<Entry> entries() const;

protected:
    // True when the entry was shown; the base shows nothing and says true.
    virtual bool showNotification(Entry& entry);
    virtual void hideNotification(Entry& entry);

private:
    bool enqueue(std::unique_ptr<Entry> entry);

    mutable Mutex mutex_{true};
    std::list<std::unique_ptr<Entry>> entries_;
    int32_t nextId_ = 1;
};

}  // namespace qndl
