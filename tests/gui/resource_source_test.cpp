// SPDX-License-Identifier: GPL-3.0-or-later
// Resource sources: a folder on disk and entries in memory, read as the
// program's byte streams and through the JUCE stream adapter.
#include "gui/folder_resource_source.h"
#include "gui/input_stream_from_ustream.h"
#include "gui/memory_resource_source.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qndl {
namespace {

// Reads the same kind of byte stream from two sources, a folder on disk and a table in memory. The
// folder must answer for a regular file below its root and refuse directories, empty or missing
// names, absolute paths and paths that climb out with "..". In each refused case contains() and
// open() have to agree. The memory source also supplies the stream for checking the JUCE adapter.
TEST(FolderResourceSource, ReadsEntriesInsideTheFolderOnly) {
    test::ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("root").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("root/ui").c_str(), 0755), 0);
    test::writeFileBytes(dir.file("root/ui/a.xml"), {'<', 'x', '/', '>'});
    test::writeFileBytes(dir.file("outside.xml"), {'!'});
    FolderResourceSource source(dir.file("root") + "/");
    EXPECT_TRUE(source.contains("ui/a.xml"));
    std::unique_ptr<UStream> stream = source.open("ui/a.xml");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), "<x/>");
    for (const char* name : {"ui", "../outside.xml", "ui/../../outside.xml", "/etc/passwd", "", "ui/missing.xml"}) {
        EXPECT_FALSE(source.contains(name)) << name;
        EXPECT_EQ(source.open(name), nullptr) << name;
    }
}

TEST(MemoryResourceSource, EntriesAndTheJuceStreamAdapter) {
    MemoryResourceSource source;
    source.add("ui/t.bin", "0123456789");
    EXPECT_FALSE(source.contains("ui/other"));
    std::unique_ptr<UStream> stream = source.open("ui/t.bin");
    ASSERT_NE(stream, nullptr);
    // The adapter gets a bare pointer; the stream is declared first and therefore outlives it.
    InputStreamFromUStream input(stream.get());
    // -1 is JUCE's value for a length that is not known.
    EXPECT_EQ(input.getTotalLength(), -1);
    char buffer[4] = {};
    EXPECT_EQ(input.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(input.getPosition(), 4);
    // Skips from 4 to 8, leaving the last two of the ten bytes.
    EXPECT_TRUE(input.setPosition(8));
    EXPECT_EQ(input.readEntireStreamAsString(), "89");
    EXPECT_TRUE(input.isExhausted());
    source.remove("ui/t.bin");
    EXPECT_FALSE(source.contains("ui/t.bin"));
}

}  // namespace
}  // namespace qndl
