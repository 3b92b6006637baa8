// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/file_system.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace qndl {
namespace {

// Pins down how paths are parsed, printed, compared and edited, then takes the same path type to a
// real disk, to mapped files and to a directory watcher. Tables of rows feed the parsing and
// extension checks, while the editing checks change one path step by step, so each expected text
// there depends on the calls above it. The disk checks each work inside their own ScratchDir and
// build the files they need first. The watcher checks compare passes made one after another: a
// pass begins, takes its roots and is read until nothing is left, and later passes report only
// what differs from the ones before.
struct ParseCase {
    std::string text;
    bool isFile;
    std::string printed;
    std::string noSlash;
    bool absolute;
    size_t components;
};

TEST(FilePath, ParseAndPrintTable) {
    const std::vector<ParseCase> cases = {
        {"", true, "", "", false, 0},
        {"/", false, "/", "/", true, 0},
        {"/a/b.fxp", true, "/a/b.fxp", "/a/b.fxp", true, 2},
        {"//prsrc/name", true, "/prsrc/name", "/prsrc/name", true, 2},
        {"a//b/", false, "a/b/", "a/b", false, 2},
        {"/Users/x/Presets", false, "/Users/x/Presets/", "/Users/x/Presets", true, 3},
        {"rel/file", true, "rel/file", "rel/file", false, 2},
        {std::string("a/b\0c", 5), true, "", "", false, 2},
    };
    // The rows cover repeated slashes, which collapse into one, and the closing slash, which
    // follows the flag and not the text: "/Users/x/Presets" given as a folder prints with a slash.
    // The last row holds a NUL, so it prints as nothing although its two components are still
    // counted.
    for (const ParseCase& c : cases) {
        FilePath p(c.text, c.isFile);
        EXPECT_EQ(p.toString(), c.printed) << c.text;
        // With true the closing slash of a folder is dropped, except for the root, which would
        // otherwise print as nothing.
        EXPECT_EQ(p.toString(true), c.noSlash) << c.text;
        EXPECT_EQ(p.absolute, c.absolute) << c.text;
        EXPECT_EQ(p.components.size(), c.components) << c.text;
        EXPECT_EQ(p.folder, !c.isFile) << c.text;
    }
    // The explicit length of 2 keeps the NUL in the string; a plain literal would end before it
    // and give the valid path "x".
    EXPECT_TRUE(FilePath(std::string("x\0", 2), true).invalid);
    // Empty and invalid are separate states. Both print as "", so only the invalid flag tells them
    // apart.
    EXPECT_TRUE(FilePath().isEmpty());
    EXPECT_FALSE(FilePath().invalid);
    // An empty text is the empty path whatever the flag says.
    EXPECT_TRUE(FilePath("", false) == FilePath());
}

TEST(FilePath, JoinsAndAppends) {
    // The base counts as a folder whether or not it ends in a slash, and the flag describes the
    // joined result. An absolute second part cannot be joined and makes the path invalid.
    EXPECT_EQ(FilePath("/a/b", "c/d.snm", true).toString(), "/a/b/c/d.snm");
    EXPECT_EQ(FilePath("/a/", "c", false).toString(), "/a/c/");
    EXPECT_TRUE(FilePath("/a", "/c", true).invalid);
    FilePath folder("/base", false);
    EXPECT_EQ(folder.childFile("x.fxp").toString(), "/base/x.fxp");
    EXPECT_EQ(folder.childFolder("Bank").toString(), "/base/Bank/");
    // The child calls return new paths and leave the folder they start from unchanged.
    EXPECT_EQ(folder.toString(), "/base/");
    FilePath p = folder;
    p.appendRelative("one/two", true);
    EXPECT_EQ(p.toString(), "/base/one/two");
    // Going to the parent drops the last component and turns the file path into a folder path,
    // hence the closing slash.
    p.toParent();
    EXPECT_EQ(p.toString(), "/base/one/");
    // On a folder the name is added as a new last component; on a file, as in the next call, it
    // replaces the last one.
    p.setFileName("Piano.fxp");
    EXPECT_EQ(p.toString(), "/base/one/Piano.fxp");
    p.setFileName("Other.fxp");
    EXPECT_EQ(p.toString(), "/base/one/Other.fxp");
    // A name must be a single component, so the slash makes the whole path invalid instead of
    // adding two levels.
    p.setFileName("bad/name");
    EXPECT_TRUE(p.invalid);
    EXPECT_EQ(p.toString(), "");
    FilePath root("/", false);
    // The root is its own parent, so walking upwards must stop on something other than an empty
    // path.
    root.toParent();
    EXPECT_EQ(root.toString(), "/");
    // p is still invalid from the bad name here; clearing resets that flag too.
    p.clear();
    EXPECT_TRUE(p == FilePath());
}

// One path, the extension to ask about, and the results expected before and after the extension is
// cut. `cuts` is false where the path must stay as it was.
struct ExtensionCase {
    const char* path;
    const char* ext;
    bool has;
    const char* base;    // baseNameFromEnd(0)
    const char* cut;     // after removeExtension
    bool cuts;
};

TEST(FilePath, ExtensionTable) {
    const std::vector<ExtensionCase> cases = {
        {"/p/Piano.fxp", "fxp", true, "Piano", "/p/Piano", true},
        {"/p/Piano.FXP", "fxp", true, "Piano", "/p/Piano", true},
        {"/p/a.b.snm", "snm", true, "a.b", "/p/a.b", true},
        {"/p/a.b.snm", "b.snm", false, "a.b", "/p/a.b", true},
        {"/p/.hidden", "hidden", true, ".hidden", "/p/.hidden", false},
        {"/p/noext", "", true, "noext", "/p/noext", false},
        {"/p/noext", "fxp", false, "noext", "/p/noext", false},
        {"/p/trail.", "", true, "trail", "/p/trail", true},
    };
    // Only the text after the last dot counts, and case is ignored: "a.b.snm" has "snm" but not
    // "b.snm". A leading dot does not split the name, so ".hidden" stays whole even though it
    // answers to "hidden". A closing dot is an empty extension and is cut.
    for (const ExtensionCase& c : cases) {
        FilePath p(c.path, true);
        EXPECT_EQ(p.hasExtension(c.ext), c.has) << c.path << " " << c.ext;
        EXPECT_EQ(p.baseNameFromEnd(0), c.base) << c.path;
        // This changes p, so the extension and the base name have to be read before it.
        EXPECT_EQ(p.removeExtension(), c.cuts) << c.path;
        EXPECT_EQ(p.toString(), c.cut) << c.path;
    }
    FilePath p("/p/Name", true);
    p.addExtension("fxp");
    EXPECT_EQ(p.toString(), "/p/Name.fxp");
    // Counting starts at 0 with the last component, so 1 is the folder "p". Going past the first
    // component gives an empty text, not an error.
    EXPECT_EQ(p.componentFromEnd(1), "p");
    EXPECT_EQ(p.componentFromEnd(2), "");
    EXPECT_EQ(p.baseNameFromEnd(5), "");
    // The dot is supplied by the call itself, so passing one is a fatal error. The pattern leaves
    // the line number open.
    EXPECT_DEATH(p.addExtension(".fxp"), "bas/file_path\\.cpp:[0-9]+: failed assertion `extension\\.empty\\(\\) \\|\\| extension\\[0\\] != '\\.''");
}

TEST(FilePath, ComparisonPrefixAndNames) {
    // `file` differs from `a` only in the folder flag and `rel` only in being relative; either is
    // enough to make paths unequal.
    FilePath a("/x/y", false), b("/x/y", false), file("/x/y", true), rel("x/y", false);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != file);
    EXPECT_TRUE(a != rel);
    // By text "/z" would come after "/a/b", but one component sorts before two.
    EXPECT_TRUE(FilePath("/z", false) < FilePath("/a/b", false)) << "fewer components first";
    EXPECT_TRUE(FilePath("/a/b", false) < FilePath("/a/c", false));
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(a.isPrefixOf(FilePath("/x/y/z.fxp", true)));
    // A path counts as a prefix of itself, so callers that want a strict ancestor must also test
    // for inequality.
    EXPECT_TRUE(a.isPrefixOf(a));
    EXPECT_FALSE(rel.isPrefixOf(a));
    EXPECT_FALSE(FilePath("/x/yy", false).isPrefixOf(a));
    EXPECT_TRUE(FilePath::isValidName("My Bank"));
    EXPECT_FALSE(FilePath::isValidName("a/b"));
    EXPECT_FALSE(FilePath::isValidName(std::string("a\0", 2)));
    EXPECT_FALSE(FilePath::isValidName(""));
    EXPECT_FALSE(FilePath::isValidNameChar('/'));
    EXPECT_TRUE(FilePath::isValidNameChar('.'));
}

TEST(FilePath, FileUrlEscapesControlHighAndPercent) {
    // The last letter of "caf\xc3\xa9" is two bytes in UTF-8, and each byte gets its own escape.
    // Spaces and slashes pass through.
    FilePath p(std::string("/a b/50%/caf\xc3\xa9/\x7f\x01"), true);
    EXPECT_EQ(p.toFileUrl(), "file:///a b/50%25/caf%C3%A9/%7F%01");
    EXPECT_EQ(FilePath("/f", false).toFileUrl(), "file:///f");
    // An invalid path has no URL and gives an empty text.
    EXPECT_EQ(FilePath(std::string("/\0", 2), false).toFileUrl(), "");
}

using test::ScopedEnv;

TEST(SpecialFolders, EnvironmentChoosesTheFolders) {
    ScopedEnv data("LUMO_USER_DATA_DIR", "/tmp/lumo-data/");
    ScopedEnv config("LUMO_USER_CONFIG_DIR", nullptr);
    // A relative value here is passed over, so folder 3 falls back to .config under HOME.
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnv home("HOME", "/home/tester");
    ScopedEnv system("LUMO_SYSTEM_DATA_DIR", nullptr);
    ScopedEnv temp("TEMP", nullptr);
    // The closing slash of the variable's value is not kept.
    EXPECT_EQ(specialFolderPath(2), "/tmp/lumo-data");
    EXPECT_EQ(specialFolderPath(3), "/home/tester/.config");
    EXPECT_EQ(specialFolderPath(4), "/usr/local/share");
    EXPECT_EQ(specialFolderPath(5), "/tmp");
    // Numbers outside the known ones give an empty text; a FilePath built on such a number is
    // invalid.
    EXPECT_EQ(specialFolderPath(6), "");
    EXPECT_EQ(specialFolderPath(-1), "");
    EXPECT_EQ(FilePath(2, "Quendal", "Sonavire", false).toString(), "/tmp/lumo-data/Quendal/Sonavire/");
    EXPECT_EQ(FilePath(3, "Quendal/Sonavire36 LUMO.prefs", true).toString(),
              "/home/tester/.config/Quendal/Sonavire36 LUMO.prefs");
    FilePath unknown(9, "x", true);
    EXPECT_TRUE(unknown.invalid);
    EXPECT_EQ(unknown.toString(), "");
}

TEST(FilePath, FileSystemOperations) {
    test::ScratchDir dir;
    FilePath deep(dir.path() + "/a/b/c", false);
    EXPECT_FALSE(deep.exists());
    EXPECT_TRUE(deep.createFolders());
    EXPECT_TRUE(deep.exists());
    // Folders that already exist count as success, so the call can be repeated.
    EXPECT_TRUE(deep.createFolders());
    // A path flagged as a file is refused.
    EXPECT_FALSE(FilePath(dir.path() + "/f", true).createFolders());

    FilePath file = deep.childFile("p.fxp");
    test::writeFileBytes(file.toString(), {1, 2, 3});
    EXPECT_TRUE(file.exists());
    EXPECT_FALSE(FilePath(file.toString(), false).exists()) << "a file is no folder";
    FileStatus st = file.status();
    EXPECT_TRUE(st.exists);
    EXPECT_FALSE(st.isFolder);
    EXPECT_EQ(st.size, 3);
    EXPECT_GT(st.modificationTime, 0);

    FilePath moved = deep.childFile("q.fxp");
    EXPECT_TRUE(file.renameTo(moved));
    EXPECT_FALSE(file.exists());
    // The source is gone after the first rename, so a second one fails.
    EXPECT_FALSE(file.renameTo(moved));
    EXPECT_TRUE(moved.remove());
    EXPECT_TRUE(moved.remove()) << "gone already counts";

    FilePath link = deep.childFile("link");
    ASSERT_EQ(symlink("target.fxp", link.toString().c_str()), 0);
    link.resolveLinks();
    // A relative target is taken from the link's own folder, and it need not exist: target.fxp is
    // never created.
    EXPECT_EQ(link, deep.childFile("target.fxp"));
    FilePath loop = deep.childFile("loop");
    ASSERT_EQ(symlink("loop", loop.toString().c_str()), 0);
    loop.resolveLinks();  // stops after 100 steps
    EXPECT_EQ(loop, deep.childFile("loop"));

    FilePath relative("x/y.fxp", true);
    relative.makeAbsolute();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // With "/" as the working directory, plain joining would give "//x/y.fxp", hence the special
    // case.
    EXPECT_EQ(relative.toString(), (std::string(cwd) == "/" ? "" : std::string(cwd)) + "/x/y.fxp");
}

TEST(MappedFile, MapsAndReportsErrors) {
    test::ScratchDir dir;
    MappedFile mapped;
    EXPECT_EQ(mapped.open(dir.file("missing")), -1);
    EXPECT_TRUE(mapped.hasError());
    EXPECT_EQ(mapped.errorText(), "could not open " + dir.file("missing"));

    test::writeFileBytes(dir.file("empty"), {});
    // The same object is opened again and again; a successful open clears the earlier error, and
    // an empty file is no error.
    EXPECT_EQ(mapped.open(dir.file("empty")), 0);
    EXPECT_FALSE(mapped.hasError());
    EXPECT_EQ(mapped.size(), 0u);

    test::writeFileBytes(dir.file("data"), {5, 6, 7});
    EXPECT_EQ(mapped.open(dir.file("data")), 0);
    ASSERT_EQ(mapped.size(), 3u);
    EXPECT_EQ(mapped.data()[2], 7);
    mapped.close();
    EXPECT_EQ(mapped.size(), 0u);

    // The text before a NUL names an existing file: it must not be opened.
    EXPECT_EQ(mapped.open(dir.file("data") + std::string("\0x", 2)), -1);
    EXPECT_EQ(mapped.data(), nullptr);

    EXPECT_EQ(mapped.open(dir.path()), -1) << "a folder cannot be mapped";
    // Searching backwards from position 0 is a prefix test; the rest of the message is left open.
    EXPECT_EQ(mapped.errorText().rfind("mapping failed: ", 0), 0u) << mapped.errorText();
}

// Runs one whole pass and returns each change as "state depth path", with the root's own text cut
// off. A new folder Mine directly below the root reads "1 1 Mine/", and the root itself "1 0 "
// with nothing after it.
std::vector<std::string> pass(DirectoryWatcher& watcher, const FilePath& root, int depth) {
    watcher.beginPass();
    watcher.addRoot(root, depth, 7);
    std::vector<std::string> reports;
    DirectoryChange change;
    while (watcher.next(change)) {
        EXPECT_EQ(change.tag, 7);
        reports.push_back(std::to_string(change.state) + " " + std::to_string(change.depth) + " " +
                          change.path.toString().substr(root.toString().size()));
    }
    return reports;
}

TEST(DirectoryWatcher, ReportsNewModifiedAndRemoved) {
    test::ScratchDir dir;
    FilePath root(dir.path() + "/Presets", false);
    ASSERT_TRUE(root.childFolder("Mine").createFolders());
    ASSERT_TRUE(root.childFolder("Mine/Deeper").createFolders());
    test::writeFileBytes(root.childFile("Mine/Piano.fxp").toString(), {1});
    test::writeFileBytes(root.childFile("Mine/Deeper/Hidden.fxp").toString(), {1});
    test::writeFileBytes(root.childFile("Loose.fxp").toString(), {1});

    DirectoryWatcher watcher;
    // The root has depth 0, so a limit of 2 leaves out Hidden.fxp at depth 3. Everything else is
    // new (state 1), with shallower entries first.
    std::vector<std::string> first = pass(watcher, root, 2);
    EXPECT_EQ(first, (std::vector<std::string>{"1 0 ", "1 1 Loose.fxp", "1 1 Mine/", "1 2 Mine/Deeper/",
                                                "1 2 Mine/Piano.fxp"}));
    EXPECT_TRUE(pass(watcher, root, 2).empty()) << "nothing changed";

    // The file grows from one byte to two, so its size differs even if both writes share a
    // modification time.
    test::writeFileBytes(root.childFile("Mine/Piano.fxp").toString(), {1, 2});
    test::writeFileBytes(root.childFile("Mine/New.fxp").toString(), {1});
    ASSERT_TRUE(root.childFile("Loose.fxp").remove());
    // State 3 is removed and 2 is modified. Mine itself is not reported, though its contents
    // changed.
    EXPECT_EQ(pass(watcher, root, 2),
              (std::vector<std::string>{"3 1 Loose.fxp", "1 2 Mine/New.fxp", "2 2 Mine/Piano.fxp"}));

    // A removed folder reports itself and each of its entries.
    ASSERT_TRUE(root.childFile("Mine/Piano.fxp").remove());
    ASSERT_TRUE(root.childFile("Mine/New.fxp").remove());
    ASSERT_TRUE(root.childFile("Mine/Deeper/Hidden.fxp").remove());
    ASSERT_TRUE(root.childFolder("Mine/Deeper").remove());
    ASSERT_TRUE(root.childFolder("Mine").remove());
    EXPECT_EQ(pass(watcher, root, 2), (std::vector<std::string>{"3 1 Mine/", "3 2 Mine/Deeper/",
                                                                 "3 2 Mine/New.fxp", "3 2 Mine/Piano.fxp"}));
    // A removal is reported once and then forgotten.
    EXPECT_TRUE(pass(watcher, root, 2).empty());

    test::writeFileBytes(root.childFile("Again.fxp").toString(), {1});
    // Clearing drops what was remembered, so the unchanged root is reported as new again.
    watcher.clear();
    EXPECT_EQ(pass(watcher, root, 1), (std::vector<std::string>{"1 0 ", "1 1 Again.fxp"}));
}

TEST(DirectoryWatcher, ChildrenOfTwoRootsAreAllSeen) {
    test::ScratchDir dir;
    // The root added first sorts last by path, and both hold a folder named Bank, so neither
    // adding order nor equal names may hide entries.
    FilePath a(dir.path() + "/z/Presets", false), b(dir.path() + "/a/Presets", false);
    ASSERT_TRUE(a.childFolder("Bank").createFolders());
    ASSERT_TRUE(b.childFolder("Bank").createFolders());
    test::writeFileBytes(a.childFile("Bank/one.fxp").toString(), {1});
    test::writeFileBytes(b.childFile("Bank/two.fxp").toString(), {1});
    DirectoryWatcher watcher;
    watcher.beginPass();
    watcher.addRoot(a, 2, 0);
    watcher.addRoot(b, 2, 1);
    int files = 0;
    DirectoryChange change;
    // Depth is counted from each entry's own root, so 2 picks out the two files, and the tag tells
    // which root they came from.
    while (watcher.next(change))
        if (change.depth == 2) {
            ++files;
            EXPECT_EQ(change.tag, change.path.componentFromEnd(0) == "one.fxp" ? 0 : 1);
        }
    EXPECT_EQ(files, 2);
}

}  // namespace
}  // namespace qndl
