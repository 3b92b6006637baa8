// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/program_choice.h"

#include "bas/archive.h"
#include "bas/cfile_ustream.h"
#include "bas/file_path.h"
#include "bas/mem_ustream.h"
#include "formats/preset/fxp_file.h"
#include "formats/preset/preset_archive.h"
#include "formats/preset/preset_ops.h"
#include "presets/outside_text.h"

#include <filesystem>
#include <system_error>

namespace qndl {

std::vector<std::string> programNames(juce::AudioProcessor& processor) {
    std::vector<std::string> names;
    const int count = processor.getNumPrograms();
    for (int i = 0; i < count; ++i) {
        names.push_back(processor.getProgramName(i).toStdString());
    }
    return names;
}

int findProgram(juce::AudioProcessor& processor, const std::string& name) {
    const std::vector<std::string> names = programNames(processor);
    int caseless = -1;
    int caselessCount = 0;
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

bool loadFxpIntoProcessor(juce::AudioProcessor& processor, const std::string& path, std::string& error) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const FilePath filePath(ec ? path : absolute.string(), true);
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
    if (!reason.empty()) {
        error = "cannot read the FXP file \"" + path + "\": " + reason;
        return false;
    }
    DynamicMemUStream chunk("program chunk");
    Archive ar(chunk, false);
    serializePresetArchive(preset, ar, true);
    if (ar.hasError()) {
        error = "cannot use the FXP file \"" + path + "\": " + ar.errorText();
        return false;
    }
    processor.setCurrentProgramStateInformation(chunk.bytes().data(), static_cast<int>(chunk.bytes().size()));
    return true;
}

}  // namespace qndl
