// SPDX-License-Identifier: GPL-3.0-or-later
// User preset folders: the banks of the preset library (PresetBanks,
// BankEntry). A bank is a folder directly inside one of the two preset
// root folders (the "Presets" folder of the user's root, then that of the
// all-users root); one bank name found under both roots is one bank with
// two folders. The library's scan of those folders (FXP files of the bank
// folders become user presets) is part of PresetsManagerSharedData
// (presets/preset_library.h) and lives in user_presets.cpp.
//
// Threads: message
// The library's banks change under its mutex; a view's copy is read without
// a lock.
//
// Failures: a bank without folders and a bank name asked of a relative path
// or of an empty root list are broken invariants (assertions).
#pragma once

#include "bas/file_path.h"
#include "params/records/preset.h"

#include <list>
#include <string>
#include <vector>

namespace qndl {

struct BankEntry {
    std::string name;              // never empty
    std::list<FilePath> folders;   // never empty while the bank is listed

    const FilePath& firstFolder() const;
};

struct PresetBanks {
    std::vector<BankEntry> banks;  // in the order their first folder was found
    std::vector<FilePath> roots;   // the user's Presets folder, then the all-users one

    // The bank of a path (a file's folder, or the folder itself): the last
    // component of a folder directly inside a root, first root first; ""
    // when it lies directly inside none.
    std::string bankNameFor(const FilePath& path) const;
    void addBankFolder(const FilePath& folder);
    void removeBankFolder(const FilePath& folder);
    void dropEmptyBanks();
    // Kind 2, the file path (made absolute under the user's Presets folder
    // when relative), its bank, and the file name without an "fxp"
    // extension as the name.
    void setUserPresetLocation(const FilePath& file, Preset& preset) const;
};

// The first bank of that name (byte-wise), or null.
const BankEntry* findBankEntry(const std::vector<BankEntry>& banks, const std::string& name);

}  // namespace qndl
