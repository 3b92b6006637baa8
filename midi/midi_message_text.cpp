// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the long text form of a MidiMsg back (mapping files, text entry).
#include "midi/midi_message.h"

#include "bas/regex.h"
#include "bas/string_utils.h"
#include "bas/wildcard.h"

namespace qndl {

namespace {

// Compiles the expression case-insensitive and matches the whole text.
template <typename... Targets>
bool matchWhole(const char* pattern, const std::string& text, Targets&... targets) {
    Regex regex;
    if (!regex.compile(pattern, Regex::kIgnoreCase)) return false;
    return regex.match(text, RegexArg(&targets)...);
}

bool sameWord(const char* word, const std::string& text) { return wildcardMatch(word, text, kWildcardIgnoreCase); }

constexpr const char* kMmcPatterns[MidiMsg::kMmcCommandCount] = {
    "Stop", "Play", "Deferred Play", "Forward", "Rewind",
    "Rec\\s*Start", "Rec\\s*Stop", "Rec\\s*Ready", "Pause",
};

MidiMsg parseControllers(const std::string& text, int channel, bool& done) {
    std::string prefix;
    int n = 0;
    done = false;
    if (!matchWhole("\\s*(RPN|NRPN|)\\s*Controll?er\\s*(\\d+)", text, prefix, n)) return MidiMsg();
    if (sameWord("rpn", prefix)) {
        done = true;
        return MidiMsg(MidiMsg::Rpn, n, 0, 7, channel);
    }
    if (sameWord("nrpn", prefix)) {
        done = true;
        return MidiMsg(MidiMsg::Nrpn, n, 0, 7, channel);
    }
    if (prefix.empty() && n >= 0 && MidiMsg::isMappableController(static_cast<unsigned>(n))) {
        done = true;
        return MidiMsg(MidiMsg::Controller, n, 0, 7, channel);
    }
    return MidiMsg();
}

int mmcCommandOf(const std::string& name) {
    for (int k = 0; k < MidiMsg::kMmcCommandCount; ++k)
        if (matchWhole(kMmcPatterns[k], name)) return k;
    return -1;
}

MidiMsg parseNote(const std::string& text, int channel, bool channelGiven) {
    int n = 0;
    std::string word;
    if (!matchWhole("Note\\s*(\\d+)\\s*(On|Off|Aftertouch|Tuning)", text, n, word)) return MidiMsg();
    if (n < 0 || n > 127) return MidiMsg();
    if (sameWord("On", word)) return MidiMsg(MidiMsg::NoteOn, n, 0, 7, channel);
    if (sameWord("Off", word)) return MidiMsg(MidiMsg::NoteOff, n, 0, 7, channel);
    if (sameWord("Aftertouch", word)) return MidiMsg(MidiMsg::NoteAftertouch, n, 0, 7, channel);
    if (sameWord("Tuning", word) && !channelGiven)
        return MidiMsg(MidiMsg::NoteTuning, n, 1000, 14, MidiMsg::kAnyChannel);
    return MidiMsg();
}

}  // namespace

MidiMsg MidiMsg::fromString(const std::string& text) {
    // 1. The channel suffix: "/C", "/Ch", "/Chann" or "/Channel" and 1..16.
    std::string body;
    int channelNumber = 0;
    int channel = kAnyChannel;
    bool channelGiven = matchWhole("(.*?)\\s*/\\s*C(?:h(?:ann(?:el)?)?)?\\s*(\\d+)", text, body, channelNumber);
    if (channelGiven) {
        if (channelNumber < 1 || channelNumber > 16) return MidiMsg();
        channel = channelNumber - 1;
    } else {
        body = text;
    }

    // 2. Controllers.
    bool done = false;
    MidiMsg controller = parseControllers(body, channel, done);
    if (done) return controller;

    // 3. Pitch bend and its range.
    std::string range;
    if (matchWhole("\\s*Pitch\\s*Bend\\s*(Range)?", body, range)) {
        if (!range.empty()) return MidiMsg(PitchBendRange, 0, 0, 0, channel);
        return MidiMsg(PitchBend, 0, 8192, 14, channel);
    }

    // 4. Channel aftertouch.
    if (matchWhole("\\s*Aftertouch", body)) return MidiMsg(Aftertouch, 0, 0, 7, channel);

    // 5. Program change, shown as 1..128.
    int program = 0;
    if (matchWhole("\\s*Program\\s*Change\\s*(\\d+)", body, program) && program >= 1 && program <= 128)
        return MidiMsg(ProgramChange, program - 1, 0, 0, channel);

    // 6. MMC commands, which have no channel.
    std::string command;
    if (!channelGiven && matchWhole("MMC\\s*(.*)", body, command)) {
        int k = mmcCommandOf(command);
        if (k >= 0) return MidiMsg(Mmc, k, 0, 0, kAnyChannel);
    }

    // 7. Notes; anything else is Invalid.
    return parseNote(body, channel, channelGiven);
}

}  // namespace qndl
