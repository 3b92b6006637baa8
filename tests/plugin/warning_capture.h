// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the warnings a piece of code prints (WarningCapture).
//     test::WarningCapture warnings;  run();  EXPECT_EQ(warnings.count("damaged"), 1);
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qndl::test {

// Warnings printed on standard error while it lives (every warning is,
// while only the first few of a process reach a notice sink).
class WarningCapture {
public:
    WarningCapture() { ::testing::internal::CaptureStderr(); }
    ~WarningCapture() { (void)finish(); }
    // How many warning lines hold the text.
    int count(const std::string& part) {
        const std::string text = finish();
        int n = 0;
        for (size_t at = text.find("WARNING: "); at != std::string::npos; at = text.find("WARNING: ", at + 1)) {
            const size_t end = text.find('\n', at);
            if (text.substr(at, end - at).find(part) != std::string::npos) ++n;
        }
        return n;
    }

private:
    std::string finish() {
        if (!open_) return text_;
        open_ = false;
        text_ = ::testing::internal::GetCapturedStderr();
        return text_;
    }
    bool open_ = true;
    std::string text_;
};

}  // namespace qndl::test
