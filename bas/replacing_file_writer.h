// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a file so that the file it replaces survives every failure: the
// bytes go to a new temporary file in the target's folder, which is flushed
// to disk and renamed over the target only when complete. Until commit()
// succeeds the target is untouched; an abandoned temporary file is removed.
#pragma once

#include <cstddef>
#include <string>

namespace qndl {

class ReplacingFileWriter {
public:
    ReplacingFileWriter() = default;
    ~ReplacingFileWriter();
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

    // Creates the temporary file beside the target (a symbolic link as
    // target is followed, so the link stays). An existing target lends the
    // new file its permission bits. False with reason() on a failure.
    [[nodiscard]] bool open(const std::string& targetPath);
    // Writes all bytes; false with reason() on a failure.
    [[nodiscard]] bool write(const void* data, size_t size);
    // Flushes and closes the temporary file and renames it over the target;
    // false with reason() on a failure, the target then left as it was.
    [[nodiscard]] bool commit();
    // Closes and removes the temporary file; the target stays as it was.
    void abandon();

    // The system's description of the last failure.
    const std::string& reason() const { return reason_; }
    // The temporary file while one is open ("" otherwise).
    const std::string& temporaryPath() const { return tempPath_; }

private:
    bool fail(int errorNumber);

    int fd_ = -1;
    std::string target_;
    std::string tempPath_;
    std::string reason_;
};

}  // namespace qndl
