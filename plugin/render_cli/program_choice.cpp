// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/program_choice.h"

#include "bas/archive.h"
#include "bas/cfile_ustream.h"
#include "bas/file_path.h"
#include "bas/mem_ustream.h"
#include "editor/ui_processor.h"
#include "formats/preset/fxp_file.h"
#include "formats/preset/preset_archive.h"
#include "formats/preset/preset_ops.h"
#include "presets/outside_text.h"
#include "presets/preset_order.h"
#include "presets/presets_manager.h"

#include <algorithm>

#include <filesystem>
#include <system_error>

namespace qndl {

// Finds a sound by name or file and hands it to a processor as its current program. Program names
// and library preset names go through the same matcher, findName. Library lookups return pointers
// to presets that the manager keeps, while an FXP file is read into a local Preset.
// loadPresetIntoProcessor takes either kind, writes it as one archive into memory and passes on
// those bytes.
std::vector<std::string> programNames(juce::AudioProcessor& processor) {
    std::vector<std::string> names;
    const int count = processor.getNumPrograms();
    for (int i = 0; i < count; ++i) {
        names.push_back(processor.getProgramName(i).toStdString());
    }
    return names;
}

int findProgram(juce::AudioProcessor& processor, const std::string& name) {
    return findName(programNames(processor), name);
}

// An exact match returns at once, even after matches without case, and the first of several exact
// duplicates wins. Among "Lead" and "LEAD", the name "LEAD" gives 1, but "lead" matches both
// without case and gives -1.
int findName(const std::vector<std::string>& names, const std::string& name) {
    int caseless = -1;
    int caselessCount = 0;
    // Both sides of the comparison without case go through the same text conversion; the exact
    // comparison uses the raw strings.
    const juce::String wanted = displayTextFromOutside(name);
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
        if (displayTextFromOutside(names[i]).equalsIgnoreCase(wanted)) {
            caseless = static_cast<int>(i);
            ++caselessCount;
        }
    }
    return caselessCount == 1 ? caseless : -1;
}

std::vector<const Preset*> libraryPresets(juce::AudioProcessor& processor) {
    auto* withLibrary = dynamic_cast<UIProcessor*>(&processor);
    // A program call starts a lazily started processor, whose library is
    // there only afterwards; one without a library (disabled: its
    // built-in files are missing) has no first program's name.
    if (withLibrary == nullptr || processor.getNumPrograms() == 0 || processor.getProgramName(0).isEmpty()) {
        return {};
    }
    const PresetsManager& manager = withLibrary->getPresetsManager();
    std::vector<Preset*> all;
    all.reserve(manager.presets.size());
    for (const auto& p : manager.presets) {
        all.push_back(p.get());
    }
    // The stable sort keeps presets that compare equal in their stored order. It moves only the
    // pointers, so the manager's own list is unchanged.
    std::stable_sort(all.begin(), all.end(), PresetLess(&manager.instruments, PresetLess::kByInstrument));
    return std::vector<const Preset*>(all.begin(), all.end());
}

// The names are gathered in the same order as the presets, so the index from findName fits both
// lists.
const Preset* findLibraryPreset(juce::AudioProcessor& processor, const std::string& name) {
    const std::vector<const Preset*> presets = libraryPresets(processor);
    std::vector<std::string> names;
    names.reserve(presets.size());
    for (const Preset* p : presets) {
        names.push_back(p->info.name);
    }
    const int index = findName(names, name);
    return index < 0 ? nullptr : presets[static_cast<size_t>(index)];
}

bool loadPresetIntoProcessor(juce::AudioProcessor& processor, const Preset& preset, std::string& error) {
    // The archive's calls read and write; the library's own copy stays as it is.
    Preset copy = preset;
    DynamicMemUStream chunk("program chunk");
    Archive ar(chunk, false);
    serializePresetArchive(copy, ar, true);
    if (ar.hasError()) {
        error = ar.errorText();
        return false;
    }
    // Reached only when the archive reports no error, so a failed write leaves the processor's
    // program untouched.
    processor.setCurrentProgramStateInformation(chunk.bytes().data(), static_cast<int>(chunk.bytes().size()));
    return true;
}

bool loadFxpIntoProcessor(juce::AudioProcessor& processor, const std::string& path, std::string& error) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If the path cannot be made absolute, the path as given is used.
    const FilePath filePath(ec ? path : absolute.string(), true);
    // The name is checked before the file is opened, so a directory or another extension is
    // refused without reading anything.
    if (!filePath.hasExtension("fxp") || std::filesystem::is_directory(absolute, ec)) {
        error = "cannot read the FXP file \"" + path + "\": an FXP program file's name ends in .fxp";
        return false;
    }
    CFileUStream stream;
    if (!stream.open(filePath.toString(), "rb")) {
        error = "cannot read the FXP file \"" + path + "\": " + stream.errorText();
        return false;
    }
    // The importer names the preset after the file, repaired by the header.
    Preset preset;
    preset.info.name = absolute.stem().string();
    setFilePath(preset.info, filePath);
    std::string reason;
    loadFxp(preset, stream, reason);
    // The outcome of loadFxp is judged by the reason alone: empty text means that the preset was
    // read.
    if (!reason.empty()) {
        error = "cannot read the FXP file \"" + path + "\": " + reason;
        return false;
    }
    if (!loadPresetIntoProcessor(processor, preset, reason)) {
        error = "cannot use the FXP file \"" + path + "\": " + reason;
        return false;
    }
    return true;
}

}  // namespace qndl
