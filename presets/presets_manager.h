// SPDX-License-Identifier: GPL-3.0-or-later
// The per-instance preset manager (PresetsManager): an instance's own,
// consistent copy of the shared preset library (presets/preset_library.h)
// with the lookups the instance needs: presets by index or by bank and
// name, the available instruments and banks, the instrument data and
// sample references of an instrument, embedded resources, and the
// completion of a preset from the library preset it was made from.
//
// Readers use the lists directly and lock nothing; they change only in
// refresh(). A refresh that finds a new library revision replaces every
// list: a Preset*, InstrumentEntry* or BankEntry* taken from this manager
// is good only until then. Debug builds free the old copies at once, so
// the sanitizer build reports a holder that keeps one across a refresh as
// a use after free.
//
// Threads: message
// refresh, findInstrumentData, getInstrumentData and getEmbeddedResource
// take the library's mutex; everything else reads this object's copies.
//
// Failures: lookups that find nothing return null, -1, false or an empty
// vector. An index out of range, an empty library, a broken name-distance
// self-check and a corrupted guard word are broken invariants.
//
//     PresetsManager manager;              // acquires and copies the library
//     manager.refresh(false);              // every timer tick; cheap when nothing changed
//     Preset* p = manager.findPreset("Mine", "Warm", nullptr);
#pragma once

#include "bas/signals.h"
#include "presets/preset_library.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

class PresetsManager {
public:
    PresetsManager();
    ~PresetsManager();
    PresetsManager(const PresetsManager&) = delete;
    PresetsManager& operator=(const PresetsManager&) = delete;

    // Brings the copies up to date; emits listsChanged after they changed.
    void refresh(bool force);

    Preset* getPreset(uint32_t index) const;
    Preset* firstPreset() const;
    // The first preset of that bank and name (byte-wise), or null; index
    // receives its position or -1.
    Preset* findPreset(const std::string& bank, const std::string& name, int32_t* index) const;

    const StoredInstrumentData* findInstrumentData(const InstrumentId& id) const;
    bool getInstrumentData(const InstrumentId& id, const StoredInstrumentData*& data,
                           std::vector<SampleReference>& references) const;
    void getEmbeddedResource(const std::string& name, std::vector<char>& bytes) const;

    // The data-file preset of the values' instrument whose name is nearest
    // to the wanted one, or null; exact is set for an equal comparison form.
    Preset* findNearestPreset(const std::string& wantedName, const UserValues& values, bool* exact) const;
    // Takes every setting outside the preset's own group (104) from the
    // nearest library preset; values of an instrument no data-file preset
    // uses switch to the first preset's instrument.
    void applyReferencePreset(const std::string& referenceName, UserValues& values, bool* exact) const;

    PresetsManagerSharedData* shared = nullptr;
    int32_t revision = 0;
    LibraryPresets presets;
    PresetBanks banks;
    std::vector<InstrumentEntry> instruments;
    std::vector<std::string> resourceNames;
    std::vector<DataFileEntry> dataFiles;
    sigslot::Signal0 listsChanged;

private:
    uint32_t guard_;
};

// The first entry of that identity (name and variant), or null.
const InstrumentEntry* findInstrumentEntry(const std::vector<InstrumentEntry>& entries, const InstrumentId& id);

// Lower-case ASCII letters, only the printable non-blank codes 33 to 126.
std::string normalizePresetName(const std::string& name);

// The "Presets" and "Addons" folders of the user's root.
FilePath getUserPresetsFolder();
FilePath getUserAddonsFolder();

}  // namespace qndl
