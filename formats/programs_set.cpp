// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/programs_set.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "bas/notices.h"
#include "formats/preset/preset_archive.h"
#include "formats/preset/preset_ops.h"
#include "formats/records/record_io.h"
#include "params/sync/all_user_params_record.h"

#include <span>

namespace qndl {

namespace {

// Moves presets between the 32 slots and the live preset of the real-time record, and turns slots
// into host state chunks and back. The live preset may be newer than the current slot, so
// changeProgram and getState first write it back with storeCurrentState; selectProgram copies the
// other way. Restores go through scratch presets that are settled against the library before they
// replace a slot, after which setState selects the current slot again. AupLock covers the live
// side of these copies, while the slots have no lock of their own.
inline constexpr const char* kAssertSource = "pst";

// The record's preset information and user values; the live user values
// are written under level 2 as well.
constexpr int kPresetLevels = aup_level::kValues | aup_level::kPedals;

constexpr bool useStoredName = true;

}  // namespace

// The slots live on the heap behind a pointer, which lets readAllPrograms replace the whole bank
// by one pointer move.
ProgramsSet::ProgramsSet(Aup& realTimeRecord) : realTime_(realTimeRecord), slots_(std::make_unique<Slots>()) {
    initProgramBank(std::span<Preset, kProgramCount>(*slots_));
}

ProgramsSet::~ProgramsSet() = default;

int ProgramsSet::checkedCurrent() const {
    QNDL_SPEC_ASSERT(kAssertSource, 323, current_ >= 0 && current_ < kCount);
    return current_;
}

const Preset& ProgramsSet::slot(int index) const {
    QNDL_ASSERT(index >= 0 && index < kCount);
    return (*slots_)[static_cast<size_t>(index)];
}

void ProgramsSet::fillFromLibrary(const IProgramsLibrary* library) {
    library_ = library;
    const std::vector<const Preset*> presets = library_ ? library_->presetsInOrder() : std::vector<const Preset*>();
    for (int i = 0; i < kCount; ++i) {
        // Every slot first takes the live preset, then the library overwrites those it can fill.
        // With 10 library presets, slots 0 to 9 come from the library and 10 to 31 keep the live
        // preset; with a null library all 32 do.
        storeCurrentState(i);
        if (static_cast<size_t>(i) < presets.size()) {
            Preset& slot = (*slots_)[static_cast<size_t>(i)];
            slot.info = presets[static_cast<size_t>(i)]->info;
            slot.values = presets[static_cast<size_t>(i)]->values;
        }
    }
}

bool ProgramsSet::changeProgram(int index) {
    if (index < 0 || index >= kCount) return false;
    // Must run before current_ changes, or the outgoing sound would be stored in the slot being
    // selected.
    storeCurrentState(checkedCurrent());
    current_ = index;
    selectProgram(current_);
    return true;
}

bool ProgramsSet::setProgramName(unsigned index, const std::string& name) {
    // The limit counts bytes, not letters: 51 two-byte UTF-8 letters make 102 bytes and are
    // refused.
    if (name.empty() || name.size() > kMaxProgramNameBytes) return false;
    // The live preset is renamed along with the slot, because the next storeCurrentState copies
    // the live info over the slot and would bring the old name back.
    if (index == static_cast<unsigned>(checkedCurrent())) {
        AupLock lock(realTime_, aup_level::kValues);
        setName(realTime_.presetInfo(), name);
    }
    if (index >= static_cast<unsigned>(kCount)) return false;
    setName((*slots_)[index].info, name);
    return true;
}

std::string ProgramsSet::getProgramName(unsigned index) const {
    // The slot's copy of the name can be out of date for the current program, so the live one
    // answers.
    if (index == static_cast<unsigned>(checkedCurrent())) {
        AupLock lock(realTime_, aup_level::kValues);
        return realTime_.presetInfo().name;
    }
    if (index >= static_cast<unsigned>(kCount)) return std::string();
    return (*slots_)[index].info.name;
}

// Leaves current_ alone; changeProgram sets it beforehand. The instrument is resolved on the live
// copy, so the slot itself stays as stored until the next storeCurrentState.
void ProgramsSet::selectProgram(int slot) {
    const Preset& from = this->slot(slot);
    // Held through resolveInstrument as well, so that no other holder of these levels sees info
    // and values from different presets or an unresolved instrument.
    AupLock lock(realTime_, kPresetLevels);
    realTime_.presetInfo() = from.info;
    realTime_.userValues() = from.values;
    resolveInstrument(realTime_.presetInfo(), realTime_.userValues());
}

void ProgramsSet::storeCurrentState(int slot) {
    QNDL_ASSERT(slot >= 0 && slot < kCount);
    Preset& to = (*slots_)[static_cast<size_t>(slot)];
    AupLock lock(realTime_, kPresetLevels);
    to.info = realTime_.presetInfo();
    to.values = realTime_.userValues();
}

void ProgramsSet::resolveInstrument(PresetInfo& info, UserValues& values) const {
    // An instrument the library lacks cannot be kept, so info and values are both replaced by the
    // first library preset. With an empty library the preset stays as it is.
    if (library_ && !library_->hasInstrument(values.instrument)) {
        if (const Preset* first = library_->firstPreset()) {
            info = first->info;
            values = first->values;
        }
    }
    // Tested after the possible replacement, so it applies to the values that will be used. The
    // unset mark comes, for example, from hammer records of versions 0 to 2.
    if (!values.defaultsPending && values.strikePoint == kStrikePointUnset) values.defaultsPending = true;
    if (values.defaultsPending) {
        UserValues::applyInstrumentDefaults(values, library_ ? library_->instrumentData(values.instrument) : nullptr);
    }
}

void ProgramsSet::syncInfoWithLibrary(Preset& preset) const {
    if (!library_) return;
    const Preset* known = library_->findPreset(preset.info.bank, preset.info.name);
    if (!known) return;
    // Starts from the library's info and puts back the preset's own name, bank, comment and
    // author. Everything else, the reference name included, then comes from the library.
    PresetInfo info = known->info;
    info.name = std::move(preset.info.name);
    info.bank = std::move(preset.info.bank);
    info.comment = std::move(preset.info.comment);
    info.author = std::move(preset.info.author);
    preset.info = std::move(info);
}

void ProgramsSet::completeFromLibrary(Preset& preset) const {
    if (!library_) return;
    library_->applyReferencePreset(preset.info.referenceName, preset.values);
}

// The order matters. The sync may change the reference name that completeFromLibrary looks up, and
// resolveInstrument may replace info and values altogether, which would discard a completion made
// earlier.
void ProgramsSet::settleReadPreset(Preset& preset) const {
    syncInfoWithLibrary(preset);
    resolveInstrument(preset.info, preset.values);
    completeFromLibrary(preset);
}

int ProgramsSet::getState(int index, std::vector<unsigned char>& out) {
    // Brings the current slot up to date, so the chunk holds the sound as it is now and not as it
    // was last selected.
    storeCurrentState(checkedCurrent());
    if (index == -1) return writeAllPrograms(out);
    if (index < 0 || index >= kCount) return -1;
    return writeProgram(index, out);
}

int ProgramsSet::writeAllPrograms(std::vector<unsigned char>& out) {
    out.clear();
    DynamicMemUStream stream;
    Archive ar(stream, false);
    serializeArchive(ar);
    // Copied before the error check, so the bytes count only when the result is 0.
    out = stream.bytes();
    lastError_ = ar.errorText();
    return ar.hasError() ? -1 : 0;
}

int ProgramsSet::writeProgram(int slot, std::vector<unsigned char>& out) {
    out.clear();
    DynamicMemUStream stream;
    Archive ar(stream, false);
    serializePresetArchive((*slots_)[static_cast<size_t>(slot)], ar, useStoredName);
    out = stream.bytes();
    lastError_ = ar.errorText();
    return ar.hasError() ? -1 : 0;
}

// The fixed part takes 20 bytes: 4 for the magic, 4 for the version, 8 for the outer chunk's
// header and 4 for the count. Each program adds its own 8-byte chunk header.
void ProgramsSet::serializeArchive(Archive& ar) {
    ar.writeUInt32(kProgramsSetMagic);
    ar.writeUInt32(kProgramsSetVersion);
    ar.beginChunk(kProgramsChunkTag);
    ar.writeUInt32(static_cast<uint32_t>(kCount));
    for (Preset& preset : *slots_) {
        ar.beginChunk(kProgramChunkTag);
        serializePresetArchive(preset, ar, useStoredName);
        ar.endChunk(kProgramChunkTag);
    }
    ar.endChunk(kProgramsChunkTag);
}

int ProgramsSet::setState(int index, const std::vector<unsigned char>& bytes) {
    int result = -1;
    if (index == -1) {
        result = readAllPrograms(bytes);
    } else if (index >= 0 && index < kCount) {
        result = readProgram(bytes, index);
    } else {
        lastError_ = "no program " + std::to_string(index);
    }
    if (result != 0) return result;
    // The chunk does not store which program was current, so a restored set plays from the slot
    // that was already current.
    selectProgram(checkedCurrent());
    return 0;
}

int ProgramsSet::readAllPrograms(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return 0;
    // The scratch bank starts as a copy of the slots, so a chunk with only 4 programs leaves the
    // content of slots 4 to 31 in place for settling.
    auto scratch = std::make_unique<Slots>(*slots_);
    MemUStream stream(bytes.data(), bytes.size());
    Archive ar(stream, true);
    readArchive(ar, *scratch);
    if (ar.hasError()) {
        lastError_ = ar.errorText();
        return -1;
    }
    for (Preset& preset : *scratch) settleReadPreset(preset);
    // Frees the old bank, so references obtained earlier from slot() end here.
    slots_ = std::move(scratch);
    return 0;
}

int ProgramsSet::readProgram(const std::vector<unsigned char>& bytes, int slot) {
    if (bytes.empty()) return 0;
    // The caller has checked the slot index. Working on a copy keeps the slot intact when the read
    // fails halfway.
    Preset scratch = (*slots_)[static_cast<size_t>(slot)];
    MemUStream stream(bytes.data(), bytes.size());
    Archive ar(stream, true);
    readPresetArchive(scratch, ar, useStoredName);
    if (ar.hasError()) {
        lastError_ = ar.errorText();
        return -1;
    }
    settleReadPreset(scratch);
    (*slots_)[static_cast<size_t>(slot)] = std::move(scratch);
    return 0;
}

void ProgramsSet::readArchive(Archive& ar, Slots& slots) {
    const uint32_t magic = ar.readUInt32();
    // A chunk too short to hold the magic gets the same message as a foreign one.
    if (ar.hasError() || magic != kProgramsSetMagic) {
        ar.setError(kNotAProgramsSetText);
        return;
    }
    const uint32_t version = ar.readUInt32();
    if (ar.hasError()) return;
    // Only version 2 gets past these two tests: 3 raises the version error, 1 the format-changed
    // text.
    if (version > kProgramsSetVersion) {
        raiseVersionError(ar);
        return;
    }
    if (version < kProgramsSetVersion) {
        ar.setError(kProgramsFormatChangedText);
        return;
    }
    ar.beginReadChunk(kProgramsChunkTag);
    uint32_t count = ar.readUInt32();
    // Keeps the loop inside the slot array: a stored count of 40 reads the first 32 programs.
    if (count > static_cast<uint32_t>(kCount)) count = kCount;
    if (count == 0) {
        ar.endReadChunk(kProgramsChunkTag);
        return;
    }
    for (uint32_t i = 0; i < count && !ar.hasError(); ++i) {
        ar.beginReadChunk(kProgramChunkTag);
        readPresetArchive(slots[i], ar, useStoredName);
        ar.endReadChunk(kProgramChunkTag);
    }
    ar.endReadChunk(kProgramsChunkTag);
}

}  // namespace qndl
