// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_support.h"

#include "bas/random_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qndl::test {

namespace {
// LUMO_TEST_SEED_SET=n runs a test binary's engines with the draws of seed
// set n (bas/random_stream.h): how far a sound depends on its draws,
// measured by running the same tests over several sets
// (scripts/seed-sets.sh). Unset, the product's set 0.
[[maybe_unused]] const bool kSeedSetRead = [] {
    // This runs during static initialization, so the seed set is chosen before any test builds an
    // engine. Text that doesn't start with a number parses as 0 and selects set 0.
    if (const char* set = std::getenv("LUMO_TEST_SEED_SET")) RandomStream::setSeedSet(std::strtoull(set, nullptr, 10));
    return true;
}();
}  // namespace

// The sink found here is kept for the destructor, so captures nest as long as they end in the
// reverse order of their start.
NoticeCapture::NoticeCapture() : previous_(setNoticeSink(this)) { rearmWarningNotices(); }

NoticeCapture::~NoticeCapture() { setNoticeSink(previous_); }

// Both lists grow together: titles[i] and texts[i] belong to the same notice.
void NoticeCapture::showNotice(const std::string& title, const std::string& text) {
    titles.push_back(title);
    texts.push_back(text);
}

ScratchDir::ScratchDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/lumo-test-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable, null-terminated copy, and path_
    // is read back from that copy.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) std::abort();
    path_ = buf.data();
}

ScratchDir::~ScratchDir() {
    // With an error code, remove_all reports a failed removal here instead of throwing out of the
    // destructor; the result is ignored.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<unsigned char> readFileBytes(const std::string& path) {
    // A file that can't be opened reads as empty, which lets waitForLines poll a log that doesn't
    // exist yet.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives entries in no specified order, so sorting lets tests compare the whole
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string hexText(const unsigned char* bytes, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        // High half first: 0x2f becomes "2f".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // had_ tells an unset variable from an empty one. The old text is copied before the change
    // below, which may invalidate the pointer from getenv. Only the pointer to the name is kept,
    // so the name must outlive this object.
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_, old_.c_str(), 1);
    else
        unsetenv(name_);
}

}  // namespace qndl::test
