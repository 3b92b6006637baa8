// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/store/instrument_data_store.h"

#include "bas/notices.h"
#include "bas/string_utils.h"
#include "formats/preset/preset_ops.h"
#include "formats/store/preset_data_file.h"
#include "presets/instrument_identity.h"

namespace qndl {

namespace {

// Keeps what data files bring and completes their presets for the library list. loadDataFile
// registers the provider, reads the file into a local DataFileContents and, if no error stands,
// passes it to importFileContents. That moves records, samples and blobs into the store first and
// then handles the presets, because a preset may need the instrument data of its own file. Lookups
// search from the back, so that newer entries hide older ones. The mutex covers the store's
// containers, but not the reading of a file or the caller's preset list.
inline constexpr const char* kAssertSource = "pstlo";
constexpr int kMaxNameSuffix = 9999;

std::vector<DataFileKey> builtInKeys() {
    size_t count = 0;
    const DataFileKey* keys = builtInDataFileKeys(count);
    return std::vector<DataFileKey>(keys, keys + count);
}

bool nameTaken(const LibraryPresets& presets, const std::string& bank, const std::string& name) {
    for (const auto& p : presets)
        if (p->info.bank == bank && p->info.name == name) return true;
    return false;
}

}  // namespace

std::string uniqueLibraryName(const LibraryPresets& presets, const std::string& bank, const std::string& name) {
    for (int k = 1; k <= kMaxNameSuffix; ++k) {
        // The first round tries the bare name. If "Grand" and "Grand (2)" are taken, the third
        // round returns "Grand (3)".
        const std::string candidate = k == 1 ? name : name + formatString(" (%d)", k);
        if (!nameTaken(presets, bank, candidate)) return candidate;
    }
    return name;
}

InstrumentDataStore::InstrumentDataStore() : keys_(builtInKeys()) {}

InstrumentDataStore::InstrumentDataStore(std::vector<DataFileKey> keys) : keys_(std::move(keys)) {}

InstrumentDataStore::~InstrumentDataStore() {
    ScopedLock lock(mutex_);
    // Sample locations point at the providers: the entries go first.
    samples_.clear();
    instrumentData_.clear();
    providers_.clear();
    blobs_.clear();
}

const StoredInstrumentData* InstrumentDataStore::findInstrumentData(const InstrumentId& id) const {
    ScopedLock lock(mutex_);
    // Records are appended, so going backwards meets the newest first. The returned pointer
    // outlives the lock: the vector owns each record through a unique_ptr, and growing it moves
    // the pointers, not the records.
    for (auto it = instrumentData_.rbegin(); it != instrumentData_.rend(); ++it)
        if (matches(id, (*it)->data.info)) return it->get();
    return nullptr;
}

const SampleEntry* InstrumentDataStore::findSample(const std::string& sampleSetName, int32_t kind,
                                                   int32_t index) const {
    ScopedLock lock(mutex_);
    for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) {
        const SampleEntry& e = **it;
        if (e.kind == kind && e.index == index && e.sampleSetName == sampleSetName) return it->get();
    }
    return nullptr;
}

bool InstrumentDataStore::addSampleReference(std::vector<SampleReference>& out, const std::string& sampleSetName,
                                             int32_t kind, int32_t index) const {
    // findSample takes and releases the lock itself; the entry can still be read afterwards
    // because entries stay until the store is destroyed.
    const SampleEntry* entry = findSample(sampleSetName, kind, index);
    if (entry == nullptr) return false;
    SampleReference reference;
    reference.kind = kind;
    reference.index = index;
    reference.location = entry->location;
    out.push_back(reference);
    return true;
}

const UStreamProvider* InstrumentDataStore::addStreamProvider(std::unique_ptr<UStreamProvider> provider) {
    // The loop below calls through the provider, so null has to be stopped here.
    QNDL_SPEC_ASSERT(kAssertSource, 1135, provider != nullptr);
    ScopedLock lock(mutex_);
    // On a match the passed provider dies with the parameter, so the caller must go on with the
    // returned pointer, not one it kept.
    for (const auto& registered : providers_)
        if (provider->equals(registered.get())) return registered.get();
    providers_.push_back(std::move(provider));
    return providers_.back().get();
}

void InstrumentDataStore::loadDataFile(std::unique_ptr<UStreamProvider> provider, LibraryPresets& libraryPresets,
                                       bool builtIn, DataFileTexts& texts, LoadStatus& status) {
    // Registered before the reading, because each sample location read from the file stores a
    // pointer to this provider.
    const UStreamProvider* registered = addStreamProvider(std::move(provider));
    DataFileContents contents(builtIn);
    // Runs without the mutex and fills only the local contents, so a long read does not hold up
    // lookups on the other thread.
    readDataFile(contents, *registered, keys_.data(), keys_.size());
    // An error the caller brought in stays, and the test further down then blocks the import too.
    // The texts are handed back in either case.
    if (status.code == kDataFileOk) {
        status.text = contents.statusText;
        status.code = contents.statusCode;
    }
    texts.description = contents.description;
    texts.build = contents.build;
    texts.rank = contents.rank;
    if (status.code == kDataFileOk) importFileContents(contents, libraryPresets, status);
}

void InstrumentDataStore::importFileContents(DataFileContents& contents, LibraryPresets& libraryPresets,
                                             LoadStatus& status) {
    {
        ScopedLock lock(mutex_);
        // A record without a sample set is not moved and is deleted by the clear below, along with
        // the empty pointers the moves leave.
        for (auto& record : contents.instrumentData)
            if (!record->sampleSetName.empty()) instrumentData_.push_back(std::move(record));
        contents.instrumentData.clear();
        for (const SampleEntry& entry : contents.samples) samples_.push_back(std::make_unique<SampleEntry>(entry));
        contents.samples.clear();
        for (auto& [name, bytes] : contents.blobs) {
            // try_emplace leaves an existing blob alone; only a new, empty entry takes over the
            // bytes, by a swap instead of a copy.
            auto [it, added] = blobs_.try_emplace(name);
            if (added) it->second.swap(bytes);
        }
        contents.blobs.clear();
    }
    // The mutex is free again here; findInstrumentData takes it for each preset that needs a
    // record.
    for (auto& preset : contents.presets) {
        UserValues& values = preset->values;
        const std::string& name = preset->info.name;
        std::string skipped;
        if (values.defaultsPending) {
            // The file's own records are already in the store and are the newest, so they win over
            // records of the same identity from earlier files.
            const StoredInstrumentData* data = findInstrumentData(values.instrument);
            if (data == nullptr)
                skipped = "preset " + name + " left out: its instrument " + getDisplayName(values.instrument) +
                          " is not loaded";
            else
                UserValues::applyInstrumentDefaults(values, &data->data);
        }
        if (skipped.empty()) {
            // Comes after the defaults, so the values checked are the completed ones.
            const int code = UserValues::validate(values);
            if (code != kUserValuesOk) skipped = formatString("preset %s left out: inconsistent values (%d)", name.c_str(), code);
        }
        // The readers refuse these; a preset made elsewhere must not break the list.
        if (skipped.empty() && (name.empty() || !preset->info.bank.empty()))
            skipped = "preset " + name + " left out: no name, or a bank";
        if (!skipped.empty()) {
            warningNotice("%s", skipped.c_str());
            status.skipped.push_back(skipped);
            continue;
        }
        // The name is chosen against the list as it stands, which includes presets added in
        // earlier rounds, so two equal names within one file are told apart as well. The bank is
        // empty at this point.
        setName(preset->info, uniqueLibraryName(libraryPresets, preset->info.bank, name));
        libraryPresets.push_back(std::move(preset));
    }
    contents.presets.clear();
}

bool InstrumentDataStore::copyBlob(const std::string& name, std::vector<char>& bytes) const {
    ScopedLock lock(mutex_);
    const auto it = blobs_.find(name);
    if (it == blobs_.end()) return false;
    // The caller gets its own copy, made under the lock, and can use it without the mutex.
    bytes = it->second;
    return true;
}

std::vector<std::string> InstrumentDataStore::blobNames() const {
    ScopedLock lock(mutex_);
    std::vector<std::string> names;
    names.reserve(blobs_.size());
    for (const auto& entry : blobs_) names.push_back(entry.first);
    return names;
}

size_t InstrumentDataStore::instrumentDataCount() const {
    ScopedLock lock(mutex_);
    // Includes records hidden by newer ones of the same identity, since loading replaces nothing.
    return instrumentData_.size();
}

size_t InstrumentDataStore::sampleCount() const {
    ScopedLock lock(mutex_);
    return samples_.size();
}

size_t InstrumentDataStore::providerCount() const {
    ScopedLock lock(mutex_);
    return providers_.size();
}

}  // namespace qndl
