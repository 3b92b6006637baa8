// SPDX-License-Identifier: GPL-3.0-or-later
// The resource store (PResources): the read-only file "presources.dat" of
// the bundle's Resources folder, mapped once per process, with its index of
// named entries and unscrambling read streams over single entries.
//
// The store is a reference-counted process-wide singleton; each plug-in
// instance acquires it on construction and releases it on destruction.
// Offsets and sizes are bytes from the start of the file.
//
// Threads: message; model-update; worker
// Acquire and release run under the process-wide mutex; lookups, streams
// and the digest take no lock (the index and the mapping do not change
// between the first acquire and the last release); each stream is used by
// one thread at a time.
//
// Failures never end the process: a file that cannot be mapped or whose
// index is broken leaves the store empty and not valid, with its message
// in failureText() and one warning notice; the instance that finds it so
// disables itself. Opening a missing entry gives no stream and the warning
// "missing prsrc: <name>".
//
//     PResources* store = PResources::acquire();
//     if (store->isValid()) std::unique_ptr<UStream> s = store->openStream("layout.xml");
//     PResources::release();
#pragma once

#include "bas/mapped_file.h"
#include "bas/md5.h"
#include "bas/mem_ustream.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qndl {

struct PResourceEntry {
    int32_t offset = 0;
    int32_t size = 0;
    std::array<uint8_t, 16> digest{};
};

// Holder of the mapped bytes of the store.
class PResourcesMapper {
public:
    virtual ~PResourcesMapper() = default;
    // Makes the bytes available; false with the reason in error.
    virtual bool map(std::string& error) = 0;
    virtual void unmap() = 0;
    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

protected:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

// Maps a file read-only: by default "presources.dat" of the plug-in's
// Resources folder, after following symbolic links.
class PResourcesFileMapper : public PResourcesMapper {
public:
    PResourcesFileMapper() = default;
    explicit PResourcesFileMapper(std::string path) : path_(std::move(path)) {}
    ~PResourcesFileMapper() override { unmap(); }
    // Error text: "could not map resources: " and the mapped file's reason.
    bool map(std::string& error) override;
    void unmap() override;

private:
    std::string path_;
    MappedFile file_;
};

// A read-only stream over scrambled bytes that hands out the plain bytes.
// Unlike a plain memory stream it refuses a seek outside its bytes.
class XoredMemUStream : public MemUStream {
public:
    using MemUStream::MemUStream;
    size_t read(void* buffer, size_t length) override;
    // False, position unchanged, for a target below 0 or beyond the end.
    bool seek(int64_t offset, int whence) override;
};

class PResources {
public:
    // Maps the bytes and reads the index.
    explicit PResources(std::unique_ptr<PResourcesMapper> mapper);
    ~PResources();
    PResources(const PResources&) = delete;
    PResources& operator=(const PResources&) = delete;

    // Creates the store on first use and counts one more holder; never null.
    static PResources* acquire();
    // Counts one holder less; the last release destroys the store.
    static void release();
    // The store; a broken invariant while no holder exists.
    static PResources& get();
    // The store, or null while no holder exists.
    static PResources* instanceIfAny();

    bool isValid() const { return failure_.empty(); }
    const std::string& failureText() const { return failure_; }

    bool contains(const std::string& name) const { return entries_.count(name) != 0; }
    const PResourceEntry* find(const std::string& name) const;
    size_t entryCount() const { return entries_.size(); }
    // A new stream over the entry's plain bytes, or null (with a warning)
    // when the store has no such entry. Streams must go before the store.
    std::unique_ptr<XoredMemUStream> openStream(const std::string& name) const;

    // MD5 of every byte of the file as stored (scrambled).
    Md5::Digest computeDigest() const;
    // Whether the first 8 bytes of that digest are the expected ones.
    bool digestMatches(const uint8_t expected[8]) const;

private:
    // Empty on success, otherwise the message of the first fault.
    std::string readIndex();

    std::unique_ptr<PResourcesMapper> mapper_;
    std::map<std::string, PResourceEntry> entries_;
    std::string failure_;
};

}  // namespace qndl
