// SPDX-License-Identifier: GPL-3.0-or-later
// A byte stream over a standard-library file.
#pragma once

#include "bas/ustream.h"

#include <cstdio>

namespace qndl {

class CFileUStream : public UStream {
public:
    explicit CFileUStream(bool errorsFatal = false);
    ~CFileUStream() override;

    // Closes an open file, names the stream after the path, clears the
    // error and end flag and opens the file with the fopen mode ("rb",
    // "wb", ...). On failure the error text is the system's description of
    // the error and the result is false; a path holding a NUL fails as an
    // invalid argument.
    [[nodiscard]] bool open(const std::string& path, const char* mode);
    // Closes the file if one is open; errno is left as it was. Bytes still
    // buffered that cannot be written record the system's error text, so a
    // writer looks at the error after closing.
    void close() override;
    bool isOpen() const { return file_ != nullptr; }

    // Without an open file reads and writes do nothing and return 0.
    // A read that returns nothing at the end of the file sets the end flag;
    // a failed read or write records the system's error text.
    size_t read(void* buffer, size_t length) override;
    size_t write(const void* buffer, size_t length) override;
    [[nodiscard]] bool seek(int64_t offset, int whence) override;
    int64_t tell() override;

private:
    void recordSystemError(int errorNumber);

    FILE* file_ = nullptr;
};

}  // namespace qndl
