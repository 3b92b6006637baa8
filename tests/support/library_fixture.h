// SPDX-License-Identifier: GPL-3.0-or-later
// A world for preset library tests: seven small built-in data files written
// and signed by the data-file writer, packed into a resource store in a
// scratch bundle, user folders in the same scratch folder, and the library
// set up to trust the test key. Helpers write FXP files into bank folders.
#pragma once

#include "params/records/instrument_data.h"
#include "params/records/preset.h"
#include "presets/preset_library.h"
#include "tests/support/test_key_pair.h"
#include "tests/support/test_support.h"
#include "tools/data_file_writer/data_file_writer.h"
#include "tools/store_packer/resource_store_packer.h"

#include <memory>
#include <string>
#include <vector>

namespace qndl::test {

using Bytes = std::vector<unsigned char>;

struct BuiltInFileSpec {
    std::string entryName;
    DataFileSpec fileSpec;
};

// Creates a folder and the folders above it.
void makeFolders(const std::string& path);

InstrumentData libraryInstrument(const std::string& name, const std::string& variant, int32_t instrumentClass);
UserValues valuesOf(const InstrumentData& instrument);
DataFilePreset presetOf(const std::string& name, const InstrumentData& instrument);

// The seven files, in load order, with their instruments and classes:
//   0 grands:   grand/a (class 0) "Concert Grand", "Soft Hall"; grand/b "Soft Hal"
//   1 uprights: upright (7) "Upright One", "Upright Two"
//   2 electric: epiano (8) "Tines"
//   3 historic: fortepiano (1) "Vienna"
//   4 harpsichords: harpsichord (3) "Baroque"
//   5 percussion: vibes (4) "Mallets"
//   6 extras: celesta (10) "Bells"
// grand/a needs per-note sample 21 and the three fixed samples, all stored;
// upright needs per-note sample 30, which is missing.
std::vector<BuiltInFileSpec> sevenBuiltInFiles();
Bytes signedDataFile(const DataFileSpec& fileSpec);

class LibraryWorld {
public:
    // The store holds the files, then the extra resources (a layout folder).
    explicit LibraryWorld(const std::vector<BuiltInFileSpec>& files = sevenBuiltInFiles(),
                          const std::vector<ResourceFile>& extraResources = {});
    ~LibraryWorld();

    // <user root>/Presets and the Addons folders of root 0 or 1.
    std::string presetsFolder(int root = 0) const;
    std::string addonsFolder(int root = 0) const;
    // Writes a user preset of the instrument as <Presets>/<relative>.
    std::string writeFxp(const std::string& relative, const std::string& name, const InstrumentData& instrument,
                         int root = 0) const;

    ScratchDir dir;

private:
    ScopedEnv bundle_;
    ScopedEnv userData_;
    ScopedEnv systemData_;
};

}  // namespace qndl::test
