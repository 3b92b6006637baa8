// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the long text form of a MidiMsg back (mapping files, text entry).
//
// Texts come from files and from the keyboard, so the work per text is
// bounded: a text longer than kMaxMidiMsgTextLength is refused at once,
// runs of white space count as one blank (every pattern allows any amount
// of white space where it allows some), the channel suffix is split off by
// a plain scan, and the expressions are compiled once.
#include "midi/midi_message.h"

#include "bas/notices.h"
#include "bas/regex.h"
#include "bas/string_utils.h"
#include "bas/wildcard.h"

#include <climits>

namespace qndl {

namespace {

bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Every run of white space becomes one blank.
std::string collapseWhiteSpace(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isWhite(text[i])) {
            out += text[i];
        } else if (i == 0 || !isWhite(text[i - 1])) {
            out += ' ';
        }
    }
    return out;
}

constexpr int kMmcPatternCount = MidiMsg::kMmcCommandCount;

// The expressions, compiled once for the process (matching is read-only).
struct TextPatterns {
    Regex controllers;
    Regex pitchBend;
    Regex aftertouch;
    Regex programChange;
    Regex mmc;
    Regex note;
    Regex mmcCommands[kMmcPatternCount];

    TextPatterns() {
        static constexpr const char* kMmcPatterns[kMmcPatternCount] = {
            "Stop", "Play", "Deferred Play", "Forward", "Rewind",
            "Rec\\s*Start", "Rec\\s*Stop", "Rec\\s*Ready", "Pause",
        };
        bool ok = controllers.compile("\\s*(RPN|NRPN|)\\s*Controll?er\\s*(\\d+)", Regex::kIgnoreCase);
        ok &= pitchBend.compile("\\s*Pitch\\s*Bend\\s*(Range)?", Regex::kIgnoreCase);
        ok &= aftertouch.compile("\\s*Aftertouch", Regex::kIgnoreCase);
        ok &= programChange.compile("\\s*Program\\s*Change\\s*(\\d+)", Regex::kIgnoreCase);
        ok &= mmc.compile("MMC\\s*(.*)", Regex::kIgnoreCase);
        ok &= note.compile("Note\\s*(\\d+)\\s*(On|Off|Aftertouch|Tuning)", Regex::kIgnoreCase);
        for (int k = 0; k < kMmcPatternCount; ++k) ok &= mmcCommands[k].compile(kMmcPatterns[k], Regex::kIgnoreCase);
        QNDL_ASSERT(ok);
    }
};

const TextPatterns& patterns() {
    static const TextPatterns compiled;
    return compiled;
}

template <typename... Targets>
bool matchWhole(const Regex& regex, const std::string& text, Targets&... targets) {
    return regex.match(text, RegexArg(&targets)...);
}

bool sameWord(const char* word, const std::string& text) { return wildcardMatch(word, text, kWildcardIgnoreCase); }

// Takes a leading word ignoring case; true when text at pos begins with it.
bool takeWord(const std::string& text, size_t& pos, const char* word) {
    size_t i = pos;
    for (const char* w = word; *w; ++w, ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *w) return false;
    }
    pos = i;
    return true;
}

void skipWhite(const std::string& text, size_t& pos) {
    while (pos < text.size() && isWhite(text[pos])) ++pos;
}

// The channel suffix "/C", "/Ch", "/Chann" or "/Channel" and a number,
// with white space around its parts, at the end of the text: the body is
// what comes before it without its trailing white space. False when the
// text does not end so (or the number does not fit an int).
bool splitChannelSuffix(const std::string& text, std::string& body, int& number) {
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos) return false;
    size_t pos = slash + 1;
    skipWhite(text, pos);
    if (!takeWord(text, pos, "c")) return false;
    if (takeWord(text, pos, "h") && takeWord(text, pos, "ann")) takeWord(text, pos, "el");
    skipWhite(text, pos);
    if (pos == text.size()) return false;
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return false;
    }
    size_t end = slash;
    while (end > 0 && isWhite(text[end - 1])) --end;
    body = text.substr(0, end);
    number = static_cast<int>(value);
    return true;
}

MidiMsg parseControllers(const std::string& text, int channel, bool& done) {
    std::string prefix;
    int n = 0;
    done = false;
    if (!matchWhole(patterns().controllers, text, prefix, n)) return MidiMsg();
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
    for (int k = 0; k < kMmcPatternCount; ++k)
        if (matchWhole(patterns().mmcCommands[k], name)) return k;
    return -1;
}

MidiMsg parseNote(const std::string& text, int channel, bool channelGiven) {
    int n = 0;
    std::string word;
    if (!matchWhole(patterns().note, text, n, word)) return MidiMsg();
    if (n < 0 || n > 127) return MidiMsg();
    if (sameWord("On", word)) return MidiMsg(MidiMsg::NoteOn, n, 0, 7, channel);
    if (sameWord("Off", word)) return MidiMsg(MidiMsg::NoteOff, n, 0, 7, channel);
    if (sameWord("Aftertouch", word)) return MidiMsg(MidiMsg::NoteAftertouch, n, 0, 7, channel);
    if (sameWord("Tuning", word) && !channelGiven)
        return MidiMsg(MidiMsg::NoteTuning, n, 1000, 14, MidiMsg::kAnyChannel);
    return MidiMsg();
}

}  // namespace

MidiMsg MidiMsg::fromString(const std::string& rawText) {
    if (rawText.empty() || rawText.size() > kMaxMidiMsgTextLength) return MidiMsg();
    const std::string text = collapseWhiteSpace(rawText);

    // 1. The channel suffix: "/C", "/Ch", "/Chann" or "/Channel" and 1..16.
    std::string body;
    int channelNumber = 0;
    int channel = kAnyChannel;
    bool channelGiven = splitChannelSuffix(text, body, channelNumber);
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
    if (matchWhole(patterns().pitchBend, body, range)) {
        if (!range.empty()) return MidiMsg(PitchBendRange, 0, 0, 0, channel);
        return MidiMsg(PitchBend, 0, 8192, 14, channel);
    }

    // 4. Channel aftertouch.
    if (matchWhole(patterns().aftertouch, body)) return MidiMsg(Aftertouch, 0, 0, 7, channel);

    // 5. Program change, shown as 1..128.
    int program = 0;
    if (matchWhole(patterns().programChange, body, program) && program >= 1 && program <= 128)
        return MidiMsg(ProgramChange, program - 1, 0, 0, channel);

    // 6. MMC commands, which have no channel.
    std::string command;
    if (!channelGiven && matchWhole(patterns().mmc, body, command)) {
        int k = mmcCommandOf(command);
        if (k >= 0) return MidiMsg(Mmc, k, 0, 0, kAnyChannel);
    }

    // 7. Notes; anything else is Invalid.
    return parseNote(body, channel, channelGiven);
}

}  // namespace qndl
