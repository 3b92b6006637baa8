// SPDX-License-Identifier: GPL-3.0-or-later
// The notification queue: repeats, display time, purging, keys and the
// guard word, on the test clock.
#include "editor/notifications.h"
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qndl {
namespace {

// Runs the notification queue against a backend that records ids instead of drawing. An entry is
// pending (0) once posted, shown (1) when update() gets true from showNotification(), and
// dismissed (2) when its display time runs out or setStateById() says so. Ids count from 1 in
// posting order. Where time matters, a test makes its clock before its backend and steps it by
// hand, so an expiry shows up only at the next update().
class RecordingBackend : public NotificationBackend {
public:
    // The id is recorded before the answer is given, so refused attempts appear in the list too.
    // The hook gets the queue's entry by reference and can alter it in place.
    bool showNotification(Entry& entry) override {
        shown.push_back(entry.id);
        if (onShow) onShow(entry);
        return acceptShow;
    }
    void hideNotification(Entry& entry) override { hidden.push_back(entry.id); }

    bool acceptShow = true;
    std::function<void(Entry&)> onShow;
    std::vector<int32_t> shown;
    std::vector<int32_t> hidden;
};

// The parameters are in another order than the fields they fill, which run display, guard, text,
// key. A key of -1 means no key.
Notification note(const std::string& text, int32_t key = -1, int32_t display = 10, int32_t guard = 5) {
    return Notification{display, guard, text, key};
}

std::vector<int32_t> states(const NotificationBackend& backend) {
    std::vector<int32_t> result;
    for (const auto& e : backend.entries()) result.push_back(e.state);
    return result;
}

TEST(NotificationsTest, ARepeatIsRefusedWhileTheFirstIsLiveOrYoung) {
    struct Case {
        const char* what;
        Notification second;
        bool dismissFirst;
        double wait;
        bool queued;
    };
    // The first note has key 7, display time 10 s and guard 5 s. In the second row 60 s pass, but
    // no update() runs in between, so the first is still in the shown state and goes on blocking
    // its repeat. Dismissed, it blocks for the guard only: 4 s is too soon, 6 s is enough.
    const Case cases[] = {
        {"same text at once", note("Loaded"), false, 0, false},
        {"same text, first still shown long after", note("Loaded"), false, 60, false},
        {"same text, first dismissed but within the guard", note("Loaded"), true, 4, false},
        {"same text, first dismissed and the guard passed", note("Loaded"), true, 6, true},
        {"same key, other text, first shown", note("Other", 7), false, 60, false},
        {"same key, other text, first dismissed long ago", note("Other", 7), true, 60, true},
        {"other text, no key", note("Other"), false, 0, true},
        {"other key, same text", note("Loaded", 8), false, 0, false},  // the text still matches
    };
    for (const Case& c : cases) {
        test::ManualClock clock;
        RecordingBackend backend;
        ASSERT_TRUE(backend.post(note("Loaded", 7)));
        backend.update();
        if (c.dismissFirst) backend.setStateById(1, NotificationBackend::kDismissed);
        clock.advanceSeconds(c.wait);
        EXPECT_EQ(backend.post(c.second), c.queued) << c.what;
        const auto entries = backend.entries();
        ASSERT_EQ(entries.size(), c.queued ? 2u : 1u) << c.what;
        if (c.queued) {
            EXPECT_EQ(entries[1].id, 2) << c.what;  // a refused notification takes no id
            EXPECT_EQ(entries[1].state, NotificationBackend::kPending) << c.what;
        }
    }
}

TEST(NotificationsTest, ShownEntriesExpireAfterTheirDisplayTimeOrStay) {
    test::ManualClock clock;
    RecordingBackend backend;
    ASSERT_TRUE(backend.post(note("three seconds", -1, 3)));
    // Zero and negative display times both mean no expiry: these two outlast the 10000 s below.
    ASSERT_TRUE(backend.post(note("until clicked", -1, 0)));
    ASSERT_TRUE(backend.post(note("until clicked too", -1, -1)));
    backend.update();
    EXPECT_EQ(backend.shown, (std::vector<int32_t>{1, 2, 3}));
    clock.advanceSeconds(3);
    backend.update();  // exactly 3 s: not yet
    EXPECT_TRUE(backend.hidden.empty());
    clock.advanceSeconds(1);
    backend.update();
    EXPECT_EQ(backend.hidden, (std::vector<int32_t>{1}));
    clock.advanceSeconds(10000);
    backend.update();
    EXPECT_EQ(states(backend), (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(backend.hidden.size(), 1u);
    EXPECT_EQ(backend.shown.size(), 3u);  // nothing shown twice
}

TEST(NotificationsTest, ARefusedShowLeavesTheEntryPendingForTheNextUpdate) {
    test::ManualClock clock;
    RecordingBackend backend;
    backend.acceptShow = false;
    ASSERT_TRUE(backend.post(note("no panel")));
    backend.update();
    // Each update() tries the pending entry again, which gives the first two of the three recorded
    // attempts.
    backend.update();
    EXPECT_EQ(states(backend), (std::vector<int32_t>{0}));
    backend.acceptShow = true;
    clock.advanceSeconds(20);  // the display time runs from the show that worked
    backend.update();
    EXPECT_EQ(states(backend), (std::vector<int32_t>{1}));
    EXPECT_EQ(backend.shown, (std::vector<int32_t>{1, 1, 1}));
    // Now 25 s after the post but 5 s after the successful show. With a display time of 10 s the
    // entry would be gone if the post had started the count.
    clock.advanceSeconds(5);
    backend.update();
    EXPECT_EQ(states(backend), (std::vector<int32_t>{1}));
}

TEST(NotificationsTest, PurgeFreesDismissedEntriesBeyondThirtyOrOlderThanFiveMinutes) {
    test::ManualClock clock;
    RecordingBackend backend;
    // One entry above the limit of thirty, with display time 0 so that none expires by itself.
    for (int i = 0; i < 31; ++i) ASSERT_TRUE(backend.post(note("n" + std::to_string(i), -1, 0)));
    backend.update();
    for (int32_t id : {3, 5, 9}) backend.setStateById(id, NotificationBackend::kDismissed);
    backend.update();  // 31 entries: the first dismissed one goes
    auto entries = backend.entries();
    ASSERT_EQ(entries.size(), 30u);
    // Index 2 held id 3 before, so finding id 4 there shows which entry was freed.
    EXPECT_EQ(entries[2].id, 4);
    backend.purge();  // 30 remain and nothing is old: the other two stay
    EXPECT_EQ(backend.entries().size(), 30u);

    clock.advanceSeconds(301);
    // This post makes 31 entries again. Freeing for the count alone would stop at 30, so the 29
    // below show that age removed the second dismissed entry.
    ASSERT_TRUE(backend.post(note("newest")));
    backend.purge();  // over 300 s older than the newest: freed; shown ones stay whatever their age
    entries = backend.entries();
    ASSERT_EQ(entries.size(), 29u);
    for (const auto& e : entries) EXPECT_NE(e.state, NotificationBackend::kDismissed) << e.id;
    EXPECT_EQ(entries.back().id, 32);
}

TEST(NotificationsTest, HideByKeyHidesTheKeysLiveEntriesAndKeepsTheirStates) {
    test::ManualClock clock;
    RecordingBackend backend;
    ASSERT_TRUE(backend.post(note("a", 4, 0)));
    ASSERT_TRUE(backend.post(note("b", 5, 0)));
    backend.update();
    ASSERT_TRUE(backend.post(note("c", -1, 0)));  // pending, no key
    backend.hideByKey(4);
    EXPECT_EQ(backend.hidden, (std::vector<int32_t>{1}));
    EXPECT_EQ(states(backend), (std::vector<int32_t>{1, 1, 1}));  // the update that follows showed "c"
    backend.setStateById(1, NotificationBackend::kDismissed);
    // Entry 1 still has key 4 but is dismissed, so it is no longer live and is not hidden a second
    // time.
    backend.hideByKey(4);
    EXPECT_EQ(backend.hidden.size(), 1u);
}

TEST(NotificationsTest, FormatCutsTheTextAt1023Bytes) {
    Notification n;
    n.format("Could not read %s: %d", "x.fxp", 3);
    EXPECT_EQ(n.text, "Could not read x.fxp: 3");
    // The second call replaces the earlier text instead of adding to it, so the 1023 bytes are all
    // new ones.
    n.format("%s", std::string(2000, 'a').c_str());
    EXPECT_EQ(n.text.size(), 1023u);
}

// The hook damages the guard word while "x" is being shown, and the damage is reported only when
// the entry is freed. For that "x" must be dismissed and over 300 s older than the newest entry,
// hence the 1000 s step and the post of "y" before purge(). The expected message ends with the
// overwritten value 0x1234 as eight hex digits.
TEST(NotificationsDeathTest, AnOverwrittenEntryIsFatalWhenFreed) {
    EXPECT_DEATH(
        {
            test::ManualClock clock;
            RecordingBackend backend;
            backend.onShow = [](NotificationBackend::Entry& e) { e.guard.overwrite(0x1234u); };
            static_cast<void>(backend.post(note("x")));
            backend.update();
            backend.setStateById(1, NotificationBackend::kDismissed);
            clock.advanceSeconds(1000);
            static_cast<void>(backend.post(note("y")));
            backend.purge();
        },
        "corrupted 74fe7400:00001234!!");
}

}  // namespace
}  // namespace qndl
