// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/host_programs.h"

#include "bas/notices.h"
#include "formats/programs_set.h"
#include "presets/outside_text.h"

#include <vector>

namespace qndl {

// Translates the host's program and state calls into calls on programs_, converting between JUCE's
// strings and memory blocks and the standard types the set takes. Whole-state and single-program
// calls share getState and setState, passing -1 for the whole state or the current program's index
// for one program. A nonzero result from the set becomes a notice that carries its lastError text.
int HostPrograms::getNumPrograms() const { return ProgramsSet::kCount; }

int HostPrograms::getCurrentProgram() const { return programs_.currentProgram(); }

void HostPrograms::setCurrentProgram(int index) { (void)programs_.changeProgram(index); }

juce::String HostPrograms::getProgramName(int index) const {
    // Tested before the cast, which would turn -1 into a large unsigned index.
    if (index < 0) return {};
    const std::string name = programs_.getProgramName(static_cast<unsigned>(index));
    return displayTextFromOutside(name);
}

bool HostPrograms::changeProgramName(int index, const juce::String& name) {
    if (index < 0) return false;
    const juce::String current = getProgramName(index);
    // With a 30-character name whose 24th character is a blank, the cut and trimmed form has 23
    // characters, and a host sending that back changes nothing. A name of 24 characters or fewer
    // cannot have been cut, so it goes on to the set.
    if (current.length() > kHostCutLength && current.substring(0, kHostCutLength).trimEnd() == name) return false;
    return programs_.setProgramName(static_cast<unsigned>(index), name.toStdString());
}

void HostPrograms::getState(int index, juce::MemoryBlock& dest) {
    std::vector<unsigned char> bytes;
    if (programs_.getState(index, bytes) != 0) {
        warningNotice("The plug-in state could not be written: %s", programs_.lastError().c_str());
        return;
    }
    if (!bytes.empty()) dest.replaceAll(bytes.data(), bytes.size());
}

void HostPrograms::getStateInformation(juce::MemoryBlock& dest) { getState(-1, dest); }

void HostPrograms::getCurrentProgramStateInformation(juce::MemoryBlock& dest) {
    getState(programs_.currentProgram(), dest);
}

bool HostPrograms::setState(int index, const void* data, int size, const char* what) {
    // Must precede the vector below, whose range would be invalid for a negative size or a null
    // pointer with bytes. Null with size 0 passes as an empty vector, which the set then judges.
    if (size < 0 || (size > 0 && data == nullptr)) {
        warningNotice("The host gave %s that cannot be read (%d bytes).", what, size);
        return false;
    }
    const auto* begin = static_cast<const unsigned char*>(data);
    const std::vector<unsigned char> bytes(begin, begin + size);
    if (programs_.setState(index, bytes) != 0) {
        warningNotice("The host gave %s that cannot be read: %s. Nothing was changed.", what,
                      programs_.lastError().c_str());
        return false;
    }
    return true;
}

bool HostPrograms::setStateInformation(const void* data, int size) {
    return setState(-1, data, size, "a saved state");
}

bool HostPrograms::setCurrentProgramStateInformation(const void* data, int size) {
    return setState(programs_.currentProgram(), data, size, "a saved program");
}

}  // namespace qndl
