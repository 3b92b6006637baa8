// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/preferences.h"

#include "bas/notices.h"
#include "presets/outside_xml.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_support.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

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

// What a user may find in place of the preferences: each gives one notice,
// the file kept beside as it was, the defaults, and a good file on the next
// save. JUCE's own reader never sees these bytes.
TEST_F(PreferencesTest, EveryDamagedFileIsKeptBesideAndTheNextSaveIsGood) {
    using namespace std::string_literals;
    std::string deep;
    for (int i = 0; i < 50000; ++i) deep += "<a>";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut in a multi-byte character", "<PROPERTIES><VALUE name=\"Fl\xC3\xBC\" val=\"\xE2\x82"},
        {"a value cut in a character", "<PROPERTIES><VALUE name=\"voices\" val=\"1\xC3\"/></PROPERTIES>"},
        {"Latin-1", "<PROPERTIES><VALUE name=\"name\" val=\"caf\xE9\"/></PROPERTIES>"},
        {"a key of invalid UTF-8", "<PROPERTIES><VALUE name=\"lastPr\xFE\xFF\xFF\xFF\" val=\"1\"/></PROPERTIES>"},
        {"a NUL", "<PROPERTIES><VALUE name=\"voices\" val=\"1\0\"/></PROPERTIES>"s},
        {"empty", ""},
        {"a loop of JUCE's reader", "<??>\r\n\r\n<QROPEIT><??>\r\n\r\nR"},
        {"a short crash", "<?<?xml vxersml ver"},
        {"a lone lead byte", "\xD9"},
        {"deep nesting", deep},
        {"a DOCTYPE", "<!DOCTYPE PROPERTIES [<!ENTITY e \"12\">]><PROPERTIES><VALUE name=\"voices\" val=\"&e;\"/></PROPERTIES>"},
        {"another document", "<KEYMAPPINGS/>"},
        {"a folder", ""},
        {"100 MB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        if (what == "a folder") {
            ASSERT_EQ(::mkdir((dir.path() + "/Quendal").c_str(), 0755) == 0 || errno == EEXIST, true);
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        } else {
            writePreferencesFile(c.bytes);
            if (what == "100 MB") ASSERT_EQ(::truncate(path.c_str(), 100 << 20), 0);
        }
        const int warningsBefore = warningCount();
        Preferences* p = Preferences::acquire();
        EXPECT_EQ(p->getProperties().getAllProperties().size(), 0);
        EXPECT_EQ(warningCount(), warningsBefore + 1);
        p->getProperties().setValue("voices", 32);
        EXPECT_TRUE(p->save());
        p->release();
        EXPECT_EQ(warningCount(), warningsBefore + 1);

        if (what == "a folder") {
            EXPECT_TRUE(juce::File(path + ".broken").isDirectory());
        } else if (what != "100 MB") {
            const std::vector<unsigned char> kept = test::readFileBytes(path + ".broken");
            EXPECT_EQ(std::string(kept.begin(), kept.end()), c.bytes);
        }
        const std::vector<unsigned char> saved = test::readFileBytes(path);
        const auto doc = parseOutsideXml(std::string_view(reinterpret_cast<const char*>(saved.data()), saved.size()));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->getChildByAttribute("name", "voices")->getStringAttribute("val"), "32");
        Preferences* again = Preferences::acquire();
        EXPECT_EQ(again->getProperties().getIntValue("voices", 48), 32);
        again->release();
        EXPECT_EQ(warningCount(), warningsBefore + 1);
        juce::File(path + ".broken").deleteRecursively();
        juce::File(path).deleteFile();
    }
}

// A value may hold text that looks like a damaged document (a value of the
// file, or one a caller set): saving keeps it as text and never hands it to
// JUCE's reader unchecked.
TEST_F(PreferencesTest, AValueHoldingADamagedDocumentIsSavedAsText) {
    const std::string loop = "<??>\r\n\r\n<QROPEIT><??>\r\n\r\nR";
    writePreferencesFile("<PROPERTIES><VALUE name=\"k\" val=\"&lt;??&gt;&#13;&#10;&#13;&#10;&lt;QROPEIT&gt;"
                         "&lt;??&gt;&#13;&#10;&#13;&#10;R\"/><VALUE name=\"m\"><KEYMAPPINGS/></VALUE></PROPERTIES>");
    Preferences* p = Preferences::acquire();
    EXPECT_EQ(p->getProperties().getValue("k").toStdString(), loop);
    EXPECT_EQ(p->getProperties().getValue("m"), "<KEYMAPPINGS/>");
    p->getProperties().setValue("j", juce::String(loop));
    EXPECT_TRUE(p->save());
    p->release();
    p = Preferences::acquire();
    EXPECT_EQ(p->getProperties().getValue("k").toStdString(), loop);
    EXPECT_EQ(p->getProperties().getValue("j").toStdString(), loop);
    EXPECT_EQ(p->getProperties().getValue("m"), "<KEYMAPPINGS/>");
    EXPECT_EQ(outsideXmlValue(p->getProperties(), "k"), nullptr);
    EXPECT_NE(outsideXmlValue(p->getProperties(), "m"), nullptr);
    p->release();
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
