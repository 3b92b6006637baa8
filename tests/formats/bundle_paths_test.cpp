// SPDX-License-Identifier: GPL-3.0-or-later
// Bundle paths: found from the shared object that holds an address, the
// fixed Resources sibling, the override for tests and hosts, and the
// failure texts.
#include "formats/bundle_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace qndl {
namespace {

// Checks bundle lookups against paths worked out in other ways: the program's own path as the
// system reports it, and fixed product paths passed in as text. This function exists for its
// address, which lies inside the test program and so makes that program the object to be found.
// Lookups by address need a loaded object, while bundlePathOfObject works on the text alone and
// can cover products that are not installed.
int symbolOfThisProgram() { return 1; }

std::string thisProgram() {
    // readlink writes no terminating zero, so the length it returns sets the end of the string. On
    // failure the result is empty.
    char buf[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST(BundlePathsTest, FoundFromAnAddressInTheObject) {
    const void* address = reinterpret_cast<const void*>(&symbolOfThisProgram);
    const std::string program = thisProgram();
    FilePath bundle(program, true);
    // The test program matches none of the special product layouts, so the general rule applies:
    // up past the file name and two folders, as from Contents/x86_64-linux in a VST3 bundle.
    for (int i = 0; i < 3; ++i) bundle.toParent();
    EXPECT_EQ(getBundlePath(address, kBundleExecutablePath), program);
    EXPECT_EQ(getBundlePath(address, kBundleFolderPath), bundle.toString());
    EXPECT_EQ(getBundlePath(address, kBundleResourcesRelativePath), "Contents/Resources");
}

// Each place a product lives: its bundle folder and its Resources folder.
TEST(BundlePathsTest, EachProductsLayoutFindsItsResources) {
    struct Case {
        const char* object;
        const char* folder;
        const char* resources;
    };
    // The depth differs by layout: three levels up for VST3, one for LV2 and two for a program in
    // bin. Programs in bin also keep their resources under share and not under Contents.
    const Case cases[] = {
        {"/usr/lib/vst3/Sonavire LUMO.vst3/Contents/x86_64-linux/Sonavire LUMO.so", "/usr/lib/vst3/Sonavire LUMO.vst3/",
         "Contents/Resources"},
        {"/home/a/.lv2/Sonavire LUMO.lv2/Sonavire LUMO.so", "/home/a/.lv2/Sonavire LUMO.lv2/", "Contents/Resources"},
        {"/home/a/.local/bin/lumo-render", "/home/a/.local/", "share/sonavire-lumo"},
        {"/usr/local/bin/sonavire-lumo", "/usr/local/", "share/sonavire-lumo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bundlePathOfObject(c.object, kBundleExecutablePath), c.object);
        EXPECT_EQ(bundlePathOfObject(c.object, kBundleFolderPath), c.folder) << c.object;
        EXPECT_EQ(bundlePathOfObject(c.object, kBundleResourcesRelativePath), c.resources) << c.object;
    }
}

TEST(BundlePathsTest, FailuresKeepTheirTexts) {
    const void* address = reinterpret_cast<const void*>(&symbolOfThisProgram);
    EXPECT_EQ(getBundlePath(nullptr, kBundleFolderPath), "/tmp/");
    // 3 and -1 lie on either side of the valid kinds. They give the same fallback folder as a
    // missing address.
    EXPECT_EQ(getBundlePath(address, 3), "/tmp/");
    EXPECT_EQ(getBundlePath(address, -1), "/tmp/");
    // A stack address belongs to no loaded object, so the lookup by address finds nothing.
    int onTheStack = 0;
    EXPECT_EQ(getBundlePath(&onTheStack, kBundleFolderPath), "/tmp/");
    ::testing::internal::CaptureStderr();
    // Unlike the lookups by address, this one fails with an empty string and a line on stderr.
    EXPECT_EQ(getBundlePathByIdentifier("org.example.other", kBundleFolderPath), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "could not find bundle org.example.other\n");
}

TEST(BundlePathsTest, PluginFoldersFollowTheOverride) {
    // Given without a trailing slash, while the folders below are expected with one. The final 1
    // replaces a value that the environment may already hold.
    setenv(kBundleFolderVariable, "/opt/lumo/Sonavire LUMO.vst3", 1);
    EXPECT_EQ(getPluginBundleFolder().toString(), "/opt/lumo/Sonavire LUMO.vst3/");
    EXPECT_EQ(getPluginResourcesFolder().toString(), "/opt/lumo/Sonavire LUMO.vst3/Contents/Resources/");
    // Cleared before the next checks, which need the lookup by address, and so that later tests in
    // this process do not see the override.
    unsetenv(kBundleFolderVariable);
    // Without it, the object that holds this code (here the test program).
    FilePath bundle(thisProgram(), true);
    for (int i = 0; i < 3; ++i) bundle.toParent();
    EXPECT_EQ(getPluginBundleFolder().toString(), bundle.toString());
    EXPECT_EQ(getPluginResourcesFolder().toString(), bundle.toString() + "Contents/Resources/");
}

}  // namespace
}  // namespace qndl
