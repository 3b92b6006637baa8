// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the unit tests.
#pragma once

#include "bas/notices.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace qndl::test {

// Records every notice while it lives (and restores the previous sink); the
// first eight warnings from its start reach it, whatever warned before.
class NoticeCapture : public NoticeSink {
public:
    NoticeCapture();
    ~NoticeCapture() override;
    void showNotice(const std::string& title, const std::string& text) override;
    std::vector<std::string> titles;
    std::vector<std::string> texts;

private:
    NoticeSink* previous_;
};

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes away. path() ends without "/".
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets (or, with nullptr, removes) an environment variable while it lives,
// then restores what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Lower-case hexadecimal text of bytes (digests in expectations).
std::string hexText(const unsigned char* bytes, size_t size);
template <size_t N>
std::string hexText(const std::array<unsigned char, N>& bytes) {
    return hexText(bytes.data(), N);
}

// Reads and writes whole files as bytes.
std::vector<unsigned char> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// The names in a folder (hidden ones too), sorted: what a failed write left.
std::vector<std::string> folderEntries(const std::string& folder);

}  // namespace qndl::test
