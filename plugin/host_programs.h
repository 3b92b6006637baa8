// SPDX-License-Identifier: GPL-3.0-or-later
// The processor's program and state calls (`HostPrograms`): thin wrappers
// around the programs set in JUCE's terms. Names are UTF-8 both ways; a
// rename to the first 24 characters of the current name (trailing blanks
// removed) is taken as a host that cut the name, and ignored.
//
// Threads: message
// Whatever thread the host makes its program and state calls on.
//
// Failure: a state or program chunk that does not read changes nothing, is
// reported once (warningNotice naming the reason) and gives false; a state
// that cannot be written leaves the host's block as it was. Program
// indices outside 0..31 are ignored (names empty, renames refused).
//
//     HostPrograms programs(programsSet);
//     programs.getStateInformation(block);   // getStateInformation
//     programs.setStateInformation(data, size);
#pragma once

#include <juce_core/juce_core.h>

namespace qndl {

class ProgramsSet;

class HostPrograms {
public:
    // Characters of a program name that some hosts keep.
    static constexpr int kHostCutLength = 24;

    // The set must outlive this object.
    explicit HostPrograms(ProgramsSet& programs) : programs_(programs) {}

    int getNumPrograms() const;
    int getCurrentProgram() const;
    void setCurrentProgram(int index);
    juce::String getProgramName(int index) const;
    // True when the program took the name.
    bool changeProgramName(int index, const juce::String& name);

    void getStateInformation(juce::MemoryBlock& dest);
    void getCurrentProgramStateInformation(juce::MemoryBlock& dest);
    // True when the whole chunk was read and is now in force.
    bool setStateInformation(const void* data, int size);
    bool setCurrentProgramStateInformation(const void* data, int size);

private:
    void getState(int index, juce::MemoryBlock& dest);
    bool setState(int index, const void* data, int size, const char* what);

    ProgramsSet& programs_;
};

}  // namespace qndl
