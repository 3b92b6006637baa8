// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/open_url.h"
#include "tests/support/test_support.h"
#include "tests/support/url_opener_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace qndl;

namespace {

using test::waitForLines;

// An opener that logs its argument count and each argument on one line.
class OpenUrlTest : public testing::Test {
protected:
    test::UrlOpenerRecorder opener_;
    test::ScratchDir& scratch_ = opener_.scratch();
    const std::string& log_ = opener_.logPath();
};

}  // namespace

TEST_F(OpenUrlTest, UrlIsOneArgumentAndNeverCommandText) {
    const std::string marker = scratch_.file("pwned");
    const std::string url = "https://example.com/a b?x=1&y=$(touch " + marker + ");`touch " + marker + "`'\"";
    openUrl(url);
    EXPECT_EQ(waitForLines(log_, 1), "1|" + url + "\n");
    struct stat info;
    EXPECT_NE(stat(marker.c_str(), &info), 0);
}

TEST_F(OpenUrlTest, RefusesEmptyAndOptionLikeUrls) {
    openUrl("");
    openUrl("-h");
    openUrl("--help");
    openUrl(std::string("file:///x\0y", 11));
    openUrl("file:///tmp/manual.pdf");
    EXPECT_EQ(waitForLines(log_, 1), "1|file:///tmp/manual.pdf\n");
}

// Without the override the opener is looked up on PATH, in absolute folders
// only: a relative entry would run whatever the working folder holds.
TEST_F(OpenUrlTest, PathSearchSkipsRelativeFolders) {
    unsetenv("LUMO_URL_OPENER");
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    char oldCwd[4096];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    for (const char* folder : {"rel", "abs"}) {
        mkdir(scratch_.file(folder).c_str(), 0755);
        const std::string opener = scratch_.file(std::string(folder) + "/xdg-open");
        std::ofstream(opener) << "#!/bin/sh\necho " << folder << " >> '" << log_ << "'\n";
        chmod(opener.c_str(), 0755);
    }
    ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    setenv("PATH", ("rel::" + scratch_.file("abs")).c_str(), 1);
    openUrl("https://example.com/");
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(chdir(oldCwd), 0);
    EXPECT_EQ(waitForLines(log_, 1), "abs\n");
}
