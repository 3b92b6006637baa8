// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/store/resource_store.h"

#include "bas/file_path.h"
#include "bas/mutex.h"
#include "bas/notices.h"
#include "bas/string_utils.h"
#include "formats/bundle_paths.h"
#include "formats/store/resource_store_layout.h"

#include <cstring>

namespace qndl {

namespace {

// Maps the resource file, parses its index and serves unscrambled streams over single entries.
// Construction maps the bytes, then walks the index through the same stream class that
// openStream() hands out. The outcome sits in failure_: empty text means usable, and a failure
// always goes with an empty index. The shared instance lives from the first acquire() to the last
// release(), so get() and the streams belong between those two calls.
inline constexpr const char* kAssertSource = "presources";

// Both variables change only under globalMutex(); outside it gStore is non-null exactly while
// gHolders is above 0.
PResources* gStore = nullptr;
int gHolders = 0;

}  // namespace

bool PResourcesFileMapper::map(std::string& error) {
    // Dropping an earlier mapping first means a failed open leaves data_ null and size_ 0.
    unmap();
    std::string path = path_;
    if (path.empty()) {
        FilePath file = getPluginResourcesFolder().childFile(kResourceStoreFileName);
        file.resolveLinks();
        path = file.toString();
    }
    if (file_.open(path) != 0) {
        error = "could not map resources: " + file_.errorText();
        return false;
    }
    data_ = file_.data();
    size_ = file_.size();
    return true;
}

void PResourcesFileMapper::unmap() {
    file_.close();
    data_ = nullptr;
    size_ = 0;
}

size_t XoredMemUStream::read(void* buffer, size_t length) {
    const size_t n = MemUStream::read(buffer, length);
    // Only the n bytes delivered are unscrambled, which matters after a short read. Every position
    // uses the same byte, so a read may start anywhere: stored 0xF6 becomes 0x51, 'Q'.
    scrambleResourceBytes(static_cast<unsigned char*>(buffer), n);
    return n;
}

bool XoredMemUStream::seek(int64_t offset, int whence) {
    int64_t target = 0;
    if (!resolveSeek(offset, whence, tell(), static_cast<int64_t>(size()), target)) return false;
    if (target > static_cast<int64_t>(size())) return false;
    return MemUStream::seek(target, 0);
}

PResources::PResources(std::unique_ptr<PResourcesMapper> mapper) : mapper_(std::move(mapper)) {
    QNDL_ASSERT(mapper_ != nullptr);
    if (!mapper_->map(failure_)) {
        // isValid() tests for empty text, so a mapper that fails without giving a reason still
        // needs some.
        if (failure_.empty()) failure_ = "could not map resources: ";
    } else {
        failure_ = readIndex();
    }
    if (!failure_.empty()) {
        // readIndex() may have stored entries before it met the fault; clearing them makes every
        // lookup report a missing name.
        entries_.clear();
        warningNotice("%s", failure_.c_str());
    }
}

PResources::~PResources() {
    entries_.clear();
    mapper_->unmap();
}

std::string PResources::readIndex() {
    const int64_t fileSize = static_cast<int64_t>(mapper_->size());
    XoredMemUStream in(mapper_->data(), mapper_->size(), kResourceStoreFileName);
    char magic[kResourceStoreMagicSize];
    if (in.read(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kResourceStoreMagic, sizeof magic) != 0)
        return "corrupt rsrc file";
    const uint32_t count = in.readUInt32();
    if (in.hasError()) return "corrupt rsrc file";
    if (count > kResourceStoreMaxEntries) return formatString("corrupt rsrc file (err 2 - %x)", count);
    int64_t dataEnd = in.tell();
    for (uint32_t i = 0; i < count; ++i) {
        PResourceEntry entry;
        entry.offset = in.readInt32();
        entry.size = in.readInt32();
        if (in.read(entry.digest.data(), entry.digest.size()) != entry.digest.size()) in.failUnexpectedEnd();
        const uint32_t nameLength = in.readUInt32();
        // Tested before the name is allocated, so a corrupt length cannot ask for a huge string.
        if (nameLength > kResourceStoreMaxNameLength) return "corrupt rsrc file (err 3)";
        if (in.hasError() || in.endReached()) return "corrupt rsrc file (err 6 - truncated index)";
        std::string name(nameLength, '\0');
        if (in.read(name.data(), nameLength) != nameLength) return "corrupt rsrc file (err 6 - truncated index)";
        // 64-bit sums: an int32 offset and size cannot overflow them.
        if (entry.offset < 0 || entry.size < 0 ||
            static_cast<int64_t>(entry.offset) + static_cast<int64_t>(entry.size) > fileSize)
            return formatString("corrupt rsrc file (err 7 - entry %u outside the file)", i);
        // A repeated name replaces the earlier entry, so entryCount() can be lower than count.
        entries_[name] = entry;
        // Follows the entry listed last, not the one reaching furthest: offset 100 and size 50 put
        // the end marker at byte 150.
        dataEnd = static_cast<int64_t>(entry.offset) + entry.size;
    }
    const uint32_t marker = in.readUInt32();
    if (in.hasError() || in.endReached() || marker != kResourceIndexMarker) return "corrupt rsrc file (err 4)";
    const bool sought = in.seek(dataEnd, 0);
    const uint32_t endMarker = in.readUInt32();
    // A refused seek leaves the position just after the index, so the value read there must not
    // count.
    if (!sought || in.hasError() || in.endReached() || endMarker != kResourceEndMarker)
        return "corrupt rsrc file (err (5)";
    return std::string();
}

PResources* PResources::acquire() {
    ScopedLock lock(globalMutex());
    // Built under the lock, so a second caller waits for the finished index. A store that failed
    // is kept and counted too, and is not read again until its last holder has released it.
    if (gStore == nullptr) gStore = new PResources(std::make_unique<PResourcesFileMapper>());
    ++gHolders;
    return gStore;
}

void PResources::release() {
    ScopedLock lock(globalMutex());
    QNDL_ASSERT(gHolders > 0);
    if (--gHolders == 0) {
        delete gStore;
        gStore = nullptr;
    }
}

PResources* PResources::instanceIfAny() {
    ScopedLock lock(globalMutex());
    // The lock covers only this read; the pointer stays good afterwards only while some holder
    // remains.
    return gStore;
}

PResources& PResources::get() {
    QNDL_SPEC_ASSERT(kAssertSource, 246, gStore != nullptr);
    return *gStore;
}

const PResourceEntry* PResources::find(const std::string& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::unique_ptr<XoredMemUStream> PResources::openStream(const std::string& name) const {
    const PResourceEntry* entry = find(name);
    if (entry == nullptr) {
        warningNotice("missing prsrc: %s", name.c_str());
        return nullptr;
    }
    // readIndex() has already checked offset and size against the file, so this range lies inside
    // the mapping.
    return std::make_unique<XoredMemUStream>(mapper_->data() + entry->offset, static_cast<size_t>(entry->size),
                                             name);
}

Md5::Digest PResources::computeDigest() const {
    Md5 md5;
    const unsigned char* data = mapper_->data();
    size_t left = mapper_->size();
    // Md5::update takes less than 2^31 bytes at a time.
    constexpr size_t kChunk = size_t{1} << 30;
    // For example, 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
    while (left > 0) {
        const size_t n = left < kChunk ? left : kChunk;
        md5.update(data, n);
        data += n;
        left -= n;
    }
    return md5.finish();
}

bool PResources::digestMatches(const uint8_t expected[8]) const {
    const Md5::Digest digest = computeDigest();
    return std::memcmp(digest.data(), expected, 8) == 0;
}

}  // namespace qndl
