// SPDX-License-Identifier: GPL-3.0-or-later
// The host-index half of the host parameter interface (`HostParams`): the
// 35 automatable parameters by host index (entry i of the user-parameter
// list, ascending parameter id), their values on the 0..1 scale, texts and
// names, and the host's rate and channel count in the engine settings. The
// MIDI half, which writes a value and posts the engine event of a direct
// control, is midi/host_param_interface.h; a host write goes through it
// with the channel -1.
//
// Indices are checked below 35 before the list is looked at. The list's
// keys and names are taken once, under level 1 of the real-time record, at
// construction and by refreshEntries() (message thread; a record whose
// list is not filled yet gives the table's list); the index calls read that
// copy, so a host write on the audio thread takes no level-1 lock.
//
// Threads: audio (no lock, no allocation); message
// setParameterByIndex runs on the host's thread of choice (the audio thread
// included; its lock rules are the MIDI half's); everything else, which
// locks the record, on the message thread.
//
// Failure: index 35 or more: getParameter -1, text "???", name empty, writes
// ignored; a value that does not resolve reads 0 and "???". Rates outside
// (1000, 1000000) Hz are ignored.
//
//     HostParams params(hostParamInterface);
//     params.setSampleRate(48000.0f);
//     params.setParameterByIndex(0, 1.0f, 0);   // Sustain down
#pragma once

#include "params/table/automatable_params.h"

#include <array>
#include <string>

namespace qndl {

class HostParamInterface;

class HostParams {
public:
    static constexpr int kCount = AllUserParams::kCount;

    // The interface (and its record) must outlive this object.
    explicit HostParams(HostParamInterface& params);

    // Takes the list's keys and names again (after group 82 changed).
    void refreshEntries();

    // One value write and at most one engine event; true when an engine
    // event was posted and accepted.
    bool setParameterByIndex(unsigned index, float value, int sampleOffset) noexcept;
    // The value on its 0..1 scale read from the real-time record.
    float getParameter(unsigned index) const;
    // UTF-8.
    std::string getParameterText(unsigned index, bool withUnit) const;
    // The short name (at most 16 characters); the long one below.
    std::string getParameterName(unsigned index) const;
    std::string getParameterLongName(unsigned index) const;
    // The key of index i (an empty key above 34).
    ParamRef refAt(unsigned index) const noexcept;

    void setOutputChannelCount(int count);
    void setSampleRate(float rate);

    HostParamInterface& interface() const { return params_; }

private:
    HostParamInterface& params_;
    std::array<UserParamEntry, kCount> entries_;
};

}  // namespace qndl
