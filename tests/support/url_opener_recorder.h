// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the desktop's URL opener (UrlOpenerRecorder): while it
// lives, LUMO_URL_OPENER names a script that logs each call as one line,
// "<argument count>|<arguments>", so tests see exactly what openUrl handed
// over. The opener runs without being waited for: read the log with
// waitForLines.
//     test::UrlOpenerRecorder opener;
//     openUrl("https://example.com/");
//     EXPECT_EQ(opener.waitForLines(1), "1|https://example.com/\n");
#pragma once

#include "tests/support/test_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace qndl::test {

// Waits (at most ten seconds) until the file holds the given number of
// lines; returns what it holds then.
inline std::string waitForLines(const std::string& path, size_t lines) {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        const std::vector<unsigned char> bytes = readFileBytes(path);
        text.assign(bytes.begin(), bytes.end());
        if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return text;
}

class UrlOpenerRecorder {
public:
    UrlOpenerRecorder() : script_(scratch_.file("opener.sh")), log_(scratch_.file("calls.log")) {
        std::ofstream(script_) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$*\" >> '" << log_ << "'\n";
        chmod(script_.c_str(), 0755);
        setenv("LUMO_URL_OPENER", script_.c_str(), 1);
    }
    ~UrlOpenerRecorder() { unsetenv("LUMO_URL_OPENER"); }
    UrlOpenerRecorder(const UrlOpenerRecorder&) = delete;
    UrlOpenerRecorder& operator=(const UrlOpenerRecorder&) = delete;

    ScratchDir& scratch() { return scratch_; }
    const std::string& logPath() const { return log_; }
    std::string waitForLines(size_t lines) const { return test::waitForLines(log_, lines); }

private:
    ScratchDir scratch_;
    std::string script_;
    std::string log_;
};

}  // namespace qndl::test
