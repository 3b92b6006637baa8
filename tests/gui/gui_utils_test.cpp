// SPDX-License-Identifier: GPL-3.0-or-later
// Colour literals, wheel steps, opening folders, safe component pointers
// and the component registry.
#include "gui/colour_parse.h"
#include "gui/component_registry.h"
#include "gui/gui_utils.h"
#include "gui/safe_component_ptr.h"
#include "tests/gui/support/gui_test_world.h"
#include "tests/support/test_support.h"
#include "tests/support/url_opener_recorder.h"

#include <gtest/gtest.h>

#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace qndl {
namespace {

// Checks small GUI helpers, each on its own. Colour parsing and wheel steps run through tables of
// inputs and results. Opening a folder goes to a recorder, whose lines show what the opener was
// given. The pointer and registry tests are about lifetime: one reuses an address on purpose, the
// other counts destructor runs to show who deletes what and how often.
struct ColourCase {
    const char* text;
    bool accepted;
    juce::uint32 argb;
};

TEST(ParseColour, Table) {
    // A short form puts its digits in the high halves and leaves the low halves zero, so #123
    // gives 102030 and not 112233. Refused text still sets the colour, to opaque blue, while #zzz
    // counts as accepted and gives black.
    const ColourCase cases[] = {
        {"#fff", true, 0xfff0f0f0u},      {"#123", true, 0xff102030u},    {"#123456", true, 0xff123456u},
        {"#80112233", true, 0x80112233u}, {"#ABCDEF", true, 0xffabcdefu}, {"fff", false, 0xff0000ffu},
        {"#ffff", false, 0xff0000ffu},    {"", false, 0xff0000ffu},       {"#zzz", true, 0xff000000u},
        {"#", false, 0xff0000ffu},
    };
    for (const ColourCase& c : cases) {
        // Differs from the results in the table, so a colour left unwritten would show.
        juce::Colour colour(0x12345678u);
        EXPECT_EQ(parseColour(c.text, colour), c.accepted) << c.text;
        EXPECT_EQ(colour.getARGB(), c.argb) << c.text;
    }
}

struct WheelCase {
    float increment, minimum;
    bool fine;
    float expected;
};

TEST(MouseWheelStep, Table) {
    // The rows fit a fifth of the increment, or a fiftieth when fine, with the minimum as the
    // smallest size and the sign kept: 0.5 gives 0.1, 2.0 fine gives 0.04, and -0.2 fine would be
    // -0.004 and becomes -0.01. Zero steps upwards by the minimum.
    const WheelCase cases[] = {
        {0.5f, 0.01f, false, 0.1f},   {-0.2f, 0.01f, true, -0.01f}, {0.0f, 0.01f, false, 0.01f},
        {-0.5f, 0.01f, false, -0.1f}, {2.0f, 0.01f, true, 0.04f},   {0.01f, 0.05f, false, 0.05f},
    };
    for (const WheelCase& c : cases) {
        EXPECT_FLOAT_EQ(mouseWheelStep(c.increment, c.minimum, c.fine), c.expected) << c.increment;
    }
}

class OpenFolderTest : public testing::Test {
protected:
    test::UrlOpenerRecorder opener_;
    // Refers into opener_, which therefore has to be declared before it.
    test::ScratchDir& scratch_ = opener_.scratch();
};

TEST_F(OpenFolderTest, ShellCharactersReachTheOpenerAsOneArgument) {
    // A shell reading the name would make "PWNED" in the working folder.
    const std::string marker = "PWNED";
    (void)unlink(marker.c_str());
    const std::string folder = scratch_.file("a b;$(touch " + marker + ")`touch " + marker + "`'\"&|*");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    openPathInFileBrowser(FilePath(folder, false), false);
    // Waiting for the opener comes before the look for the marker, which could otherwise be missed
    // by looking too early.
    EXPECT_EQ(opener_.waitForLines(1), "1|" + folder + "\n");
    struct stat info {};
    EXPECT_NE(stat(marker.c_str(), &info), 0);
}

TEST_F(OpenFolderTest, MissingFolderOpensOnlyWhenCreated) {
    // The parent is missing too, so creating it takes two levels.
    const std::string folder = scratch_.file("new/deeper");
    openPathInFileBrowser(FilePath(folder, false), false);
    struct stat info {};
    EXPECT_NE(stat(folder.c_str(), &info), 0);
    openPathInFileBrowser(FilePath(folder, false), true);
    EXPECT_EQ(opener_.waitForLines(1), "1|" + folder + "\n");
    EXPECT_EQ(stat(folder.c_str(), &info), 0);
}

TEST(SafeComponentPtr, StaysNullWhenANewComponentTakesTheAddress) {
    // Placement new into this buffer puts both components at one address, where a comparison of
    // raw pointers could not tell them apart. The buffer is on the stack, so the destructors are
    // called by hand and nothing is freed.
    alignas(juce::Component) unsigned char storage[sizeof(juce::Component)];
    auto* first = new (storage) juce::Component();
    SafeComponentPtr watch(first);
    EXPECT_EQ(watch.get(), first);
    first->~Component();
    auto* second = new (storage) juce::Component();
    EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_TRUE(watch.isDeleted());
    EXPECT_TRUE(SafeComponentPtr().isDeleted());
    second->~Component();
}

// Counts its deletions.
struct CountedComponent : juce::Component {
    explicit CountedComponent(int& deaths) : deaths_(deaths) {}
    ~CountedComponent() override { ++deaths_; }
    // A reference to the test's counter, as the count has to outlive the component.
    int& deaths_;
};

TEST(ComponentRegistry, SlotRules) {
    int deaths = 0;
    ComponentRegistry registry;
    auto* a = new CountedComponent(deaths);
    registry.setComponent("save_as", a);
    registry.setComponent("save_as", a);  // the same one: nothing changes
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(registry.findComponent("save_as"), a);

    auto* b = new CountedComponent(deaths);
    registry.setComponent("save_as", b);  // replaces and deletes a
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(registry.findComponent("save_as"), b);

    registry.setComponent("save_as", nullptr);  // deletes b, empties the slot
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(registry.findComponent("save_as"), nullptr);
    // Setting null empties the slot but keeps it in the count.
    EXPECT_EQ(registry.slotCount(), 1u);
    EXPECT_EQ(registry.findComponent("never_set"), nullptr);

    // A component that dies elsewhere is forgotten, never deleted twice.
    auto* c = new CountedComponent(deaths);
    registry.setComponent("midi_learn", c);
    delete c;
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(registry.findComponent("midi_learn"), nullptr);
    registry.setComponent("midi_learn", nullptr);
    auto* d = new CountedComponent(deaths);
    registry.setComponent("midi_learn", d);
    // Neither clearing the dead component's slot nor filling it again deleted anything.
    EXPECT_EQ(deaths, 3);

    // deleteAll copes with one slot's component owning another's.
    struct OwningParent : CountedComponent {
        using CountedComponent::CountedComponent;
        // JUCE does not delete children along with their parent, so this class does it.
        ~OwningParent() override { deleteAllChildren(); }
    };
    auto* parent = new OwningParent(deaths);
    auto* child = new CountedComponent(deaths);
    parent->addChildComponent(child);
    registry.setComponent("a_parent", parent);  // visited first: takes the child with it
    registry.setComponent("b_child", child);
    registry.deleteAll();
    // Three more than before: the parent, its child and d, which was still in midi_learn. The
    // child's own slot must notice that the child is already dead.
    EXPECT_EQ(deaths, 6);
    EXPECT_EQ(registry.slotCount(), 0u);
}

TEST(ShowWarningMessage, TitledWithProductAndVersion) {
    test::RecordingPresenter boxes;
    showWarningMessage("careful");
    ASSERT_EQ(boxes.titles.size(), 1u);
    EXPECT_EQ(boxes.titles[0], "Sonavire LUMO v.3.6.3 warning");
    EXPECT_EQ(boxes.texts[0], "careful");
}

}  // namespace
}  // namespace qndl
