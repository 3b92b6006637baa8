// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument-data store (InstrumentDataStore): everything the preset
// data files bring besides presets: instrument-data records, the locations
// of their recorded samples, named blobs (instrument pictures and the
// like) and the stream providers the samples are read through later.
//
// Later files override earlier ones for lookups (the newest record of an
// identity, the newest sample of a set, kind and index); for blobs the
// first file to bring a name wins. Nothing is removed before destruction,
// so the entries a lookup returns stay valid for the store's life.
//
// Threads: message; model-update
// Files load on the message thread; lookups may come from the model-update
// thread. Every operation takes the store's recursive mutex (after the
// preset library's, docs/locks.md).
//
// Failures: a file that fails to read leaves the store unchanged and its
// status in the caller's LoadStatus (a status already holding an error is
// kept and nothing is loaded). A preset that cannot be completed (its
// instrument is not loaded) or whose values are inconsistent is left out
// with a warning and its text in LoadStatus::skipped; the rest of the file
// loads.
//
//     InstrumentDataStore store;
//     store.loadDataFile(std::make_unique<UStreamProviderForPResourcesData>("grand.snv"), presets, true, texts, status);
//     const StoredInstrumentData* grand = store.findInstrumentData(presets[0]->values.instrument);
#pragma once

#include "bas/mutex.h"
#include "formats/store/data_file_contents.h"
#include "formats/store/data_file_signature.h"
#include "params/records/instrument_id.h"

#include <memory>
#include <string>
#include <vector>

namespace qndl {

using LibraryPresets = std::vector<std::unique_ptr<Preset>>;

class InstrumentDataStore {
public:
    // Current-layout files are checked against the built-in keys.
    InstrumentDataStore();
    // ... or against these.
    explicit InstrumentDataStore(std::vector<DataFileKey> keys);
    ~InstrumentDataStore();
    InstrumentDataStore(const InstrumentDataStore&) = delete;
    InstrumentDataStore& operator=(const InstrumentDataStore&) = delete;

    // The newest record whose description has the identity's name and
    // variant; null when none.
    const StoredInstrumentData* findInstrumentData(const InstrumentId& id) const;
    // The newest sample of the set (byte-wise name), kind and index.
    const SampleEntry* findSample(const std::string& sampleSetName, int32_t kind, int32_t index) const;
    // Appends {kind, index, location, no buffer} when the sample is known.
    [[nodiscard]] bool addSampleReference(std::vector<SampleReference>& out, const std::string& sampleSetName,
                                          int32_t kind, int32_t index) const;
    // Registers a provider (not null), or deletes it and returns the
    // registered one that reads the same source.
    const UStreamProvider* addStreamProvider(std::unique_ptr<UStreamProvider> provider);

    // Loads one data file and imports it; the store keeps the provider.
    void loadDataFile(std::unique_ptr<UStreamProvider> provider, LibraryPresets& libraryPresets, bool builtIn,
                      DataFileTexts& texts, LoadStatus& status);
    // Moves what a read file holds into the store and the preset list.
    void importFileContents(DataFileContents& contents, LibraryPresets& libraryPresets, LoadStatus& status);

    // A copy of the named blob; false when there is none.
    bool copyBlob(const std::string& name, std::vector<char>& bytes) const;
    // The names of every blob, ascending.
    std::vector<std::string> blobNames() const;

    size_t instrumentDataCount() const;
    size_t sampleCount() const;
    size_t providerCount() const;

private:
    std::vector<DataFileKey> keys_;
    mutable Mutex mutex_{true, LockRank::kInstrumentDataStore};
    std::vector<std::unique_ptr<UStreamProvider>> providers_;
    std::vector<std::unique_ptr<StoredInstrumentData>> instrumentData_;
    std::vector<std::unique_ptr<SampleEntry>> samples_;
    std::map<std::string, std::vector<char>> blobs_;
};

// The name a preset takes in a list: itself, or with " (2)" .. " (9999)"
// for the first that no preset of the same bank has; unchanged when all
// are taken.
std::string uniqueLibraryName(const LibraryPresets& presets, const std::string& bank, const std::string& name);

}  // namespace qndl
