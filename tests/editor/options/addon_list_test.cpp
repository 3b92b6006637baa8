// SPDX-License-Identifier: GPL-3.0-or-later
// The add-on list and the "Add-ons" page: the rows the library's lists
// make (order, texts, failures, escaping, built-in files without
// instruments), the empty list, when the list is rebuilt, and what a drop
// installs.
#include "editor/options/addon_file_entry.h"
#include "editor/options/addon_list.h"
#include "editor/options/addon_list_row.h"
#include "editor/options/options_addons_page.h"
#include "presets/preset_library.h"
#include "presets/preset_order.h"
#include "presets/presets_manager.h"
#include "tests/editor/editor_world.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qndl {
namespace {

// Checks the add-on rows made from hand-built instrument and data-file records, then the page that
// shows them. The page's list is a copy of the library's two lists, taken when the page is made
// and again when listsChanged is emitted, so the tests set the lists before either step. The drop
// test uses real files in a scratch folder, because acceptance depends on the kind of file as well
// as its name.
InstrumentEntry instrument(const std::string& name, const std::string& variant, const std::string& file, bool builtIn) {
    InstrumentEntry entry;
    entry.id = {name, variant, name};
    entry.dataFilePath = FilePath(file, true);
    entry.builtIn = builtIn;
    return entry;
}

DataFileEntry dataFile(const std::string& file, bool builtIn, const std::string& description,
                       const std::string& build, int32_t order, int32_t error = 0) {
    DataFileEntry entry;
    entry.builtIn = builtIn;
    entry.path = FilePath(file, true);
    entry.texts = {description, build, order};
    // A failed load sets both the error code and a non-zero loading state; error 0 leaves both at
    // zero.
    entry.loading = error == 0 ? 0 : 1;
    entry.loadError = error;
    return entry;
}

// Built-in rows get a fixed word in place of a path; the others give the last component of theirs,
// the file name.
std::vector<std::string> names(const std::vector<AddonFileEntry>& entries) {
    std::vector<std::string> out;
    for (const AddonFileEntry& entry : entries) out.push_back(entry.builtIn ? "built-in" : entry.path.componentFromEnd(0));
    return out;
}

TEST(AddonList, RowsOrderAndTexts) {
    const std::vector<InstrumentEntry> instruments = {
        instrument("grand", "a", "//prsrc/grand.dat", true),
        instrument("Grand", "A", "/a/Grand.snv", false),  instrument("Grand", "B", "/a/Grand.snv", false),
        instrument("Upright", "", "/a/Grand.snv", false), instrument("Grand", "C", "/a/Grand.snv", false),
        instrument("Bass <x>", "", "/a/Bass.snv", false), instrument("Alto", "", "/a/alto.snv", false),
        instrument("Ten", "", "/a/ten.snv", false),       instrument("Three", "", "/a/three.snv", false),
    };
    // The records of bad.snv and the Cover file carry orders 0 and 3, which would put them ahead
    // of Grand.snv at 5. No instrument names either file, and both come last. Among the four files
    // of order 9 the two with a build lead, compared as numbers, since as text "10" would sort
    // before "3". Paths compare without regard to case: alto comes before Bass, and bad before
    // Cover.
    const std::vector<DataFileEntry> files = {
        dataFile("//prsrc/grand.dat", true, "The grand", "", 0),
        dataFile("//prsrc/empty.dat", true, "", "", 0),
        dataFile("/a/Grand.snv", false, "A <b>fine</b> grand", "2", 5),
        dataFile("/a/ten.snv", false, "", "10", 9),
        dataFile("/a/three.snv", false, "", "3", 9),
        dataFile("/a/Bass.snv", false, "", "", 9),
        dataFile("/a/alto.snv", false, "", "", 9),
        dataFile("/a/Cover & <Co>.snv", false, "Its instruments come from elsewhere", "b<1>", 3),
        dataFile("/a/bad.snv", false, "", "", 0, 2),
    };
    const std::vector<AddonFileEntry> rows = buildAddonEntries(instruments, files);
    EXPECT_EQ(names(rows), (std::vector<std::string>{"built-in", "Grand.snv", "three.snv", "ten.snv", "alto.snv",
                                                      "Bass.snv", "bad.snv", "Cover & <Co>.snv"}))
        << "built-in first (the empty built-in file left out), smaller order, build 3 before 10, then the paths";

    EXPECT_EQ(rows[0].fileText(), "<font color='#000'><b>Built-in factory presets</b></font>");
    const AddonFileEntry& grand = rows[1];
    EXPECT_EQ(grand.fileText(), "<font color='#999'>File:</font> <b>Grand.snv</b>, build: 2");
    EXPECT_EQ(grand.statusText(), "<font color='#999'>Status: </font><font color='#008000'><b>OK</b></font>");
    // Grand.snv has four instruments in the order Grand A, Grand B, Upright, Grand C. Neighbours
    // with the same name share one mention, so A and B give a single Grand, while C, coming after
    // Upright, is named again. The description keeps its own markup, whereas file and instrument
    // names are escaped.
    EXPECT_EQ(grand.descriptionText(),
              "<font color='#999'>Description:</font> A <b>fine</b> grand<br/><font color='#999'>Instruments: "
              "</font><font color='#004'>Grand</font>, <font color='#004'>Upright</font>, <font "
              "color='#004'>Grand</font>");

    const AddonFileEntry& cover = rows[7];
    EXPECT_EQ(cover.order, AddonFileEntry::kUnknownOrder) << "no instrument of its own: its record adds nothing";
    EXPECT_EQ(cover.fileText(), "<font color='#999'>File:</font> <b>Cover &amp; &lt;Co&gt;.snv</b>");
    EXPECT_NE(cover.statusText().indexOf("Overridden"), -1);
    EXPECT_EQ(cover.descriptionText(), "<i>No description available</i>");
    EXPECT_NE(rows[5].descriptionText().indexOf("Bass &lt;x&gt;"), -1);

    // Code 9 has no text of its own: the status keeps its markup around an empty string.
    const std::pair<int, const char*> errors[] = {
        {1, "Read error"}, {2, "Not a SNV file"}, {3, "Corrupt or truncated"}, {4, "Version mismatch"}, {9, ""}};
    for (const auto& [code, text] : errors) {
        AddonFileEntry failed;
        failed.loadError = code;
        EXPECT_EQ(failed.statusText(), juce::String("<font color='#999'>Status: </font><font color='#800'>") + text +
                                           "</font>")
            << code;
    }
    AddonFileEntry invalid;
    invalid.path = FilePath("a\0b", true);
    // The flag alone replaces the whole line, label and markup included.
    invalid.path.invalid = true;
    EXPECT_EQ(invalid.fileText(), "!error?");
}

class AddonsPageTest : public ::testing::Test {
protected:
    PresetsManager& library() { return world.world.processor.presets; }
    // Each call makes a new page over the same manager. The tests hold it in a local, so it goes
    // before the world it refers to.
    std::unique_ptr<AddonsPanel> open() { return std::make_unique<AddonsPanel>(world.manager.get()); }

    test::EditorWorld world;
    test::ScratchDir downloads;
};

TEST_F(AddonsPageTest, TheEmptyListAndWhenTheListIsRebuilt) {
    // Both lists are emptied before the page is made, because it copies them at that moment.
    library().instruments.clear();
    library().dataFiles.clear();
    auto page = open();
    SnvListBox& list = page->addonList();
    // With no entries the list still reports one row, for its message. That row has no component
    // and is painted by the list itself.
    EXPECT_EQ(list.getNumRows(), 1);
    EXPECT_EQ(list.refreshComponentForRow(0, false, nullptr), nullptr);
    // The image starts fully transparent, so any alpha found later was put there by the paint
    // call.
    juce::Image row(juce::Image::ARGB, 400, 40, true);
    {
        // The graphics context has its own scope, so drawing is finished before the pixels are
        // read.
        juce::Graphics g(row);
        // The last argument says the row is selected; even so, the two points near the top edge
        // must stay clear.
        list.paintListBoxItem(0, g, 400, 40, true);
    }
    int inked = 0;
    for (int x = 0; x < 400; ++x) inked += row.getPixelAt(x, 20).getAlpha() > 0;
    EXPECT_GT(inked, 0) << "the message is drawn";
    EXPECT_EQ(row.getPixelAt(2, 2).getAlpha(), 0) << "no highlight";
    EXPECT_EQ(row.getPixelAt(200, 2).getAlpha(), 0);

    library().instruments.push_back(instrument("Alto", "", "/a/alto.snv", false));
    EXPECT_EQ(list.getNumRows(), 1) << "a change alone changes nothing";
    library().listsChanged.emit();
    EXPECT_EQ(list.entries().size(), 1u) << "the lists-changed signal rebuilds the list";
    auto* component = list.refreshComponentForRow(0, false, nullptr);
    ASSERT_NE(dynamic_cast<SnvListBox::RowComponent*>(component), nullptr);
    // With no component passed in, the call made a new one for its caller. No list box takes it
    // over here, so the test deletes it.
    delete component;
    page.reset();
    // No signal follows this time: the new page finds the entry by reading the lists while it is
    // built.
    auto fresh = open();
    EXPECT_EQ(fresh->addonList().entries().size(), 1u) << "a new page shows the lists as they are";
}

TEST_F(AddonsPageTest, DropsInstallOneRegularSnvFile) {
    auto page = open();
    EXPECT_FALSE(page->installButton().isEnabled());
    EXPECT_TRUE(page->installButton().getTooltip().endsWith("/'"));
    EXPECT_FALSE(page->handleURL(juce::URL(AddonsPanel::kAddonsUrl))) << "the link is left to the browser";

    // The upper-case ending is deliberate: the extension has to match whatever its case.
    const std::string upper = downloads.file("Piano.SNV"), other = downloads.file("Piano.fxp");
    test::writeFileBytes(upper, {'x'});
    test::writeFileBytes(other, {'x'});
    // Both names end in .snv, so only the kind of file can rule them out. Opening a FIFO to read
    // normally blocks until a writer appears, so the answer must not depend on reading it.
    const std::string folder = downloads.file("folder.snv"), fifo = downloads.file("pipe.snv");
    test::makeFolders(folder);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        juce::StringArray files;
        bool taken;
    } cases[] = {{{upper.c_str()}, true},
                 {{upper.c_str(), upper.c_str()}, false},
                 {{other.c_str()}, false},
                 {{folder.c_str()}, false},
                 {{fifo.c_str()}, false}};
    for (const auto& c : cases) EXPECT_EQ(page->isInterestedInFileDrag(c.files), c.taken) << c.files.joinIntoString(",");

    // The name is joined without a separator, which relies on the folder string ending in a slash.
    const juce::File installed(juce::String::fromUTF8(getUserAddonsFolder().toString().c_str()) + "Piano.SNV");
    // These drops skip the drag check, so filesDropped() has to refuse the wrong type and the pair
    // by itself.
    page->filesDropped({other.c_str()}, 0, 0);
    page->filesDropped({upper.c_str(), upper.c_str()}, 0, 0);
    EXPECT_FALSE(installed.exists());
    page->filesDropped({upper.c_str()}, 0, 0);
    EXPECT_TRUE(installed.existsAsFile());
}

}  // namespace
}  // namespace qndl
