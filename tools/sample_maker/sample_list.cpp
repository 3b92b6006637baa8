// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sample_maker/sample_list.h"

#include "tools/sample_maker/sample_models.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qndl {

namespace {

// Longest sample the tool makes: a minute.
constexpr double kMaxSeconds = 60.0;

// Expects an empty error on entry: the result is simply whether error is still empty, so a
// leftover message would fail a good line. Only the first broken rule is reported.
bool parseEntry(const std::string& line, SampleListEntry& entry, std::string& error) {
    std::istringstream in(line);
    if (!(in >> entry.kind >> entry.index >> entry.sampleRate >> entry.channels >> entry.seconds)) {
        error = "needs kind, index, rate, channels and length";
        return false;
    }
    // Takes the rest of the line, inner blanks included. With nothing left the read fails
    // unnoticed and the description stays empty, so it is optional.
    std::getline(in >> std::ws, entry.what);
    if (entry.kind < 0 || entry.kind > 3)
        error = "kind must be 0..3";
    else if (entry.kind == 0 && (entry.index < 0 || entry.index > 127))
        error = "an attack recording's index is a MIDI key 0..127";
    else if (entry.kind != 0 && entry.index != 0)
        error = "a fixed sample has index 0";
    else if (entry.sampleRate < 8000 || entry.sampleRate > 192000)
        error = "rate must be 8000..192000 Hz";
    else if (entry.channels < 1 || entry.channels > 2)
        error = "channels must be 1 or 2";
    else if (!(entry.seconds > 0.0 && entry.seconds <= kMaxSeconds))
        error = "length must be above 0 and at most 60 s";
    return error.empty();
}

// A line that names the body or the exciter of the samples after it.
struct NamingLine {
    const char* word;
    const char* what;
    bool (*known)(const std::string&);
    // Points at the parser's running value, so a successful naming line changes every later entry.
    std::string* name;
};

// The word must be followed by a blank, a tab or the line's end: "body grand" matches "body",
// "bodywork" does not.
bool startsWithWord(const std::string& line, size_t first, const char* word) {
    const size_t n = std::string(word).size();
    return line.compare(first, n, word) == 0 && (line.size() == first + n || line[first + n] == ' ' || line[first + n] == '\t');
}

// The one name after the word, when the models know it.
bool readName(const std::string& rest, bool (*known)(const std::string&), std::string& name) {
    std::istringstream words(rest);
    std::string word, extra;
    // Exactly one known word is accepted; otherwise name keeps its old value.
    if (!(words >> word) || (words >> extra) || !known(word)) return false;
    name = word;
    return true;
}

// Whether the exciter makes sounds of that kind (false with the reason).
bool exciterMakesKind(const std::string& exciter, int kind, std::string& error) {
    if (exciter == "mallet" && kind != 0)
        error = "a mallet makes attack recordings only";
    else if (exciter == "damper-bar" && kind == 0)
        error = "a damper bar makes the fixed samples only";
    return error.empty();
}

}  // namespace

// A tiny positive length can round to no frames: 0.00001 s at 8000 Hz is 0.08, giving 0. The
// longest accepted, 60 s at 192000 Hz, is 11520000 and fits.
int32_t SampleListEntry::frames() const { return static_cast<int32_t>(std::lround(seconds * sampleRate)); }

// Appends to entries without clearing it, so samples read before a bad line remain there after a
// failure. The error string must start empty, as the checks below test it.
bool parseSampleList(const std::string& text, std::vector<SampleListEntry>& entries, std::string& error) {
    std::istringstream in(text);
    std::string line;
    std::string body = "grand";
    std::string exciter = "hammer";
    // Counts skipped lines too, so the number in a message matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const NamingLine naming[] = {{"body", "body", &isKnownBody, &body},
                                     {"exciter", "exciter", &isKnownExciter, &exciter}};
        bool named = false;
        for (const NamingLine& n : naming) {
            if (!startsWithWord(line, first, n.word)) continue;
            if (!readName(line.substr(first + std::string(n.word).size()), n.known, *n.name)) {
                error = "line " + std::to_string(number) + ": \"" + n.word + "\" takes the name of a known " + n.what;
                return false;
            }
            named = true;
        }
        if (named) continue;
        SampleListEntry entry;
        // Copies the names in force now; later naming lines leave this entry alone.
        entry.body = body;
        entry.exciter = exciter;
        // The exciter check runs only once the fields have passed, while error is still empty.
        // After "exciter mallet", a line of kind 1 fails here.
        if (!parseEntry(line, entry, error) || !exciterMakesKind(exciter, entry.kind, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
        // Kind and index alone identify a sample, whatever its rate or body, because the output
        // file is named from these two.
        for (const SampleListEntry& e : entries) {
            if (e.kind != entry.kind || e.index != entry.index) continue;
            error = "line " + std::to_string(number) + ": sample listed twice";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool readSampleListFile(const std::string& path, std::vector<SampleListEntry>& entries, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // The extra parentheses keep this from being read as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseSampleList(text, entries, error);
}

}  // namespace qndl
