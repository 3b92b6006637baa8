// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/open_url.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace qndl;

namespace {

std::string readText(const std::string& path) {
    const std::vector<unsigned char> bytes = test::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Waits (at most ten seconds) until the file holds the given number of lines.
std::string waitForLines(const std::string& path, size_t lines) {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text = readText(path);
        if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return text;
}

// An opener that logs its argument count and each argument on one line.
class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override {
        script_ = scratch_.file("opener.sh");
        log_ = scratch_.file("calls.log");
        std::ofstream(script_) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$*\" >> '" << log_ << "'\n";
        chmod(script_.c_str(), 0755);
        setenv("LUMO_URL_OPENER", script_.c_str(), 1);
    }
    void TearDown() override { unsetenv("LUMO_URL_OPENER"); }

    test::ScratchDir scratch_;
    std::string script_;
    std::string log_;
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
