// SPDX-License-Identifier: GPL-3.0-or-later
// The programs set (`ProgramsSet`): the 32 host programs of an instance,
// which one is current, the moves between the slots and the live preset of
// the real-time record, and the host's state chunks.
//
// The state chunk (all integers little-endian):
//   uint32 magic 0xFE1398A0 (bytes A0 98 13 FE), uint32 version 2
//   chunk 0x00123848: uint32 count (32), then count program chunks
//     chunk 0x38563811: the preset archive of one slot (name and bank stored)
// so its length is 20 + the sum of (8 + archive length). A one-program
// chunk is the slot's preset archive alone.
//
// Names are byte strings (UTF-8), 1 to 100 bytes.
//
// Threads: message
// The host's state and program calls; every copy between a slot and the
// real-time record holds the record's value levels (0 and 2).
//
// Failure: a restore is read into scratch presets and committed only when
// the whole chunk read: a damaged chunk changes no slot and not the live
// preset; the call gives -1 and lastError() says why. A bad index gives -1.
// Renames outside the length limit or beyond slot 31 are refused.
//
//     ProgramsSet programs(realTimeRecord);
//     programs.fillFromLibrary(&library);
//     programs.getState(-1, bytes);  ...  programs.setState(-1, bytes);
#pragma once

#include "params/records/preset.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qndl {

class Archive;
class Aup;
struct InstrumentData;
struct InstrumentId;

inline constexpr uint32_t kProgramsSetMagic = 0xFE1398A0;
inline constexpr uint32_t kProgramsSetVersion = 2;
inline constexpr uint32_t kProgramsChunkTag = 0x00123848;
inline constexpr uint32_t kProgramChunkTag = 0x38563811;
inline constexpr size_t kMaxProgramNameBytes = 100;

inline constexpr const char* kNotAProgramsSetText = "Not a Sonavire programs set!";
inline constexpr const char* kProgramsFormatChangedText =
    "This version of Sonavire cannot read these programs (format has changed)";

// The preset library as the programs set needs it. The plug-in implements
// it over the instance's preset manager; pointers it hands out are good
// until the library next changes.
class IProgramsLibrary {
public:
    // Every library preset in the library's order (by instrument).
    virtual std::vector<const Preset*> presetsInOrder() const = 0;
    // The first library preset (the starting sound); null for an empty library.
    virtual const Preset* firstPreset() const = 0;
    virtual bool hasInstrument(const InstrumentId& id) const = 0;
    // The instrument's data, null when the library lacks it.
    virtual const InstrumentData* instrumentData(const InstrumentId& id) const = 0;
    // The library preset of exactly that bank and name, or null.
    virtual const Preset* findPreset(const std::string& bank, const std::string& name) const = 0;
    // Completes values from the library preset nearest to the reference name.
    virtual void applyReferencePreset(const std::string& referenceName, UserValues& values) const = 0;

protected:
    ~IProgramsLibrary() = default;
};

class ProgramsSet {
public:
    static constexpr int kCount = kProgramCount;
    using Slots = std::array<Preset, kProgramCount>;

    // Slots Program0 .. Program31 with default values; current program 0.
    // The record must outlive the set.
    explicit ProgramsSet(Aup& realTimeRecord);
    ~ProgramsSet();
    ProgramsSet(const ProgramsSet&) = delete;
    ProgramsSet& operator=(const ProgramsSet&) = delete;

    // Attaches the library (which must outlive the set) and fills the slots
    // in library order; slots past the library's size hold the live preset.
    void fillFromLibrary(const IProgramsLibrary* library);

    int currentProgram() const { return current_; }
    // The host's program change: an index outside 0..31 is ignored (false);
    // else the live preset goes back into the current slot and slot index
    // becomes the live preset.
    bool changeProgram(int index);

    // True when the slot took the name (1 to 100 bytes, index at most 31).
    // Renaming the current program renames the live preset too.
    [[nodiscard]] bool setProgramName(unsigned index, const std::string& name);
    // The live preset's name for the current program; empty above 31.
    std::string getProgramName(unsigned index) const;

    // Slot -> live preset, its instrument resolved against the library.
    void selectProgram(int slot);
    // Live preset -> slot.
    void storeCurrentState(int slot);

    // Index -1: the whole set; 0..31: that program. 0 on success with the
    // chunk in out; -1 on an archive error or a bad index.
    [[nodiscard]] int getState(int index, std::vector<unsigned char>& out);
    // 0 on success (the current slot then becomes the live preset); -1 on a
    // bad index or a chunk that does not read, with nothing changed.
    [[nodiscard]] int setState(int index, const std::vector<unsigned char>& bytes);
    // The archive error of the last failed getState or setState.
    const std::string& lastError() const { return lastError_; }

    const Preset& slot(int index) const;

private:
    int readAllPrograms(const std::vector<unsigned char>& bytes);
    int readProgram(const std::vector<unsigned char>& bytes, int slot);
    int writeAllPrograms(std::vector<unsigned char>& out);
    int writeProgram(int slot, std::vector<unsigned char>& out);
    // Fills scratch slots from 0 on; errors are left in the archive.
    static void readArchive(Archive& ar, Slots& slots);
    void serializeArchive(Archive& ar);
    // What a read slot needs before it can play: library info, a present
    // instrument, completed values.
    void settleReadPreset(Preset& preset) const;
    void syncInfoWithLibrary(Preset& preset) const;
    void resolveInstrument(PresetInfo& info, UserValues& values) const;
    void completeFromLibrary(Preset& preset) const;
    int checkedCurrent() const;

    Aup& realTime_;
    const IProgramsLibrary* library_ = nullptr;
    std::unique_ptr<Slots> slots_;
    int current_ = 0;
    std::string lastError_;
};

}  // namespace qndl
