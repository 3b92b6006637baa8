// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/preferences.h"

#include "bas/notices.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_support.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qndl {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    test::ScopedEnv config{"LUMO_USER_CONFIG_DIR", dir.path().c_str()};
    test::ManualClock clock;
    const std::string path = dir.path() + "/Quendal/Sonavire36 LUMO.prefs";

    bool fileExists() const { return juce::File(path).existsAsFile(); }
    std::string fileText() const { return juce::File(path).loadFileAsString().toStdString(); }
    void writePreferencesFile(const std::string& text) const {
        ::mkdir((dir.path() + "/Quendal").c_str(), 0755);
        test::writeFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
    }
};

TEST_F(PreferencesTest, TwoHoldersShareOneObjectAndTheLastReleaseSaves) {
    EXPECT_EQ(Preferences::filePath(), path);
    Preferences* first = Preferences::acquire();
    Preferences* second = Preferences::acquire();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->referenceCount(), 2);
    EXPECT_EQ(first->getProperties().getIntValue("voices", 48), 48);  // no file: the defaults
    first->getProperties().setValue("voices", 64);
    first->getProperties().setValue("VKeyboard", false);
    first->release();
    EXPECT_EQ(Preferences::instanceIfAny(), second);
    EXPECT_FALSE(fileExists());
    second->release();
    EXPECT_EQ(Preferences::instanceIfAny(), nullptr);
    ASSERT_TRUE(fileExists());
    const auto doc = juce::parseXML(juce::File(path));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->hasTagName("PROPERTIES"));
    const juce::XmlElement* voices = doc->getChildByAttribute("name", "voices");
    ASSERT_NE(voices, nullptr);
    EXPECT_TRUE(voices->hasTagName("VALUE"));
    EXPECT_EQ(voices->getStringAttribute("val"), "64");

    Preferences* again = Preferences::acquire();
    EXPECT_EQ(again->getProperties().getIntValue("voices", 48), 64);
    EXPECT_FALSE(again->getBool("vkeyboard", true));  // keys without regard to case
    again->release();
}

TEST_F(PreferencesTest, AChangeIsSavedThirtySecondsAfterTheLastChange) {
    Preferences* p = Preferences::acquire();
    p->getProperties().setValue("engine_rate", 48000);
    clock.advanceSeconds(20);
    p->getProperties().setValue("engine_rate", 44100);  // the delay starts again
    clock.advanceSeconds(29);
    p->saveIfDue();
    EXPECT_FALSE(fileExists());
    clock.advanceSeconds(1.5);
    p->saveIfDue();
    EXPECT_TRUE(fileExists());
    EXPECT_NE(fileText().find("44100"), std::string::npos);
    p->getProperties().setValue("engine_rate", 44100);  // equal: nothing to save
    EXPECT_FALSE(p->getProperties().needsToBeSaved());
    p->release();
}

// The message loop's timer does the delayed save by itself.
TEST_F(PreferencesTest, TheTimerSavesWhileAMessageLoopRuns) {
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    Preferences* p = Preferences::acquire();
    p->getProperties().setValue("multicore", true);
    clock.advanceSeconds(31);
    juce::Timer::callAfterDelay(1500, [messages] { messages->stopDispatchLoop(); });
    messages->runDispatchLoop();
    EXPECT_TRUE(fileExists());
    p->release();
    // What JUCE's shutdown does: the timer thread goes, then the loop.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
}

TEST_F(PreferencesTest, BooleansReadFromTheirFirstCharacter) {
    Preferences* p = Preferences::acquire();
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {{"1", true},  {"t", true},   {"T", true},  {"y", true},  {"Yes", true}, {"true", true},
                          {"  1", true}, {"0", false}, {"no", false}, {"f", false}, {"", false},   {"2", false}};
    for (const Case& c : cases) {
        p->getProperties().setValue("Tooltips", juce::String(c.text));
        EXPECT_EQ(p->getBool("Tooltips", !c.expected), c.expected) << '"' << c.text << '"';
    }
    EXPECT_TRUE(p->getBool("missing", true));
    EXPECT_FALSE(p->getBool("missing", false));
    p->release();
}

TEST_F(PreferencesTest, ABrokenFileIsKeptBesideAndTheDefaultsApply) {
    const std::string broken = "<PROPERTIES><VALUE name=\"voices\" val=\"12\"";  // cut short
    writePreferencesFile(broken);
    const int warningsBefore = warningCount();
    Preferences* p = Preferences::acquire();
    EXPECT_EQ(p->getProperties().getIntValue("voices", 48), 48);
    EXPECT_EQ(warningCount(), warningsBefore + 1);
    p->getProperties().setValue("voices", 32);
    EXPECT_TRUE(p->save());
    p->release();
    EXPECT_EQ(warningCount(), warningsBefore + 1);
    const std::vector<unsigned char> kept = test::readFileBytes(path + ".broken");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), broken);
    EXPECT_NE(fileText().find("\"32\""), std::string::npos);
}

TEST_F(PreferencesTest, APathThatIsNoRegularFileKeepsThePreferencesInMemory) {
    ::mkdir((dir.path() + "/Quendal").c_str(), 0755);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const int warningsBefore = warningCount();
    Preferences* p = Preferences::acquire();
    p->getProperties().setValue("voices", 16);  // never blocks on the FIFO
    EXPECT_EQ(p->getProperties().getIntValue("voices", 48), 16);
    EXPECT_FALSE(p->save());
    p->release();
    EXPECT_EQ(warningCount(), warningsBefore + 1);
}

}  // namespace
}  // namespace qndl
