// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's MIDI files: a file reads whole or not at all, every time
// is finite and in order, every channel message's data bytes are below
// 128. Seeds: a short score of every kind of event, in the three layouts.
#include "plugin/render_cli/midi_file_events.h"
#include "tests/fuzz/fuzz_seeds.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace std::string_literals;

std::string big(uint32_t v, int n) {
    std::string out;
    for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string chunk(const char* id, const std::string& body) { return id + big(uint32_t(body.size()), 4) + body; }

// A short score in every kind of event the reader meets: tempo changes,
// notes (one struck again, one by running status), a pedal, a pitch bend,
// a program change, a system-exclusive message and a text.
std::string score() {
    return "\x00\xFF\x51\x03\x07\xA1\x20"s + "\x00\xC0\x05\x00\x90\x3C\x64\x00\x40\x50"s +
           "\x83\x60\xB0\x40\x7F\x00\xF0\x05\x7E\x7F\x09\x01\xF7"s + "\x81\x70\x90\x3C\x30"s +
           "\x00\xFF\x51\x03\x0B\x71\xB0\x00\xE1\x00\x50\x83\x60\x80\x3C\x00\x00\x40\x00"s +
           "\x00\xFF\x01\x05verse\x00\xFF\x2F\x00"s;
}

std::string file(int type, uint16_t division, int tracks) {
    std::string out = chunk("MThd", big(type, 2) + big(tracks, 2) + big(division, 2));
    for (int i = 0; i < tracks; ++i) out += chunk("MTrk", score());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = qndl::fuzz::seedFolder();
    if (folder.empty()) return 0;
    qndl::fuzz::writeSeed(folder, "type0.mid", file(0, 480, 1));
    qndl::fuzz::writeSeed(folder, "type1.mid", file(1, 96, 3));
    qndl::fuzz::writeSeed(folder, "smpte.mid", file(1, 0xE728, 2));
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qndl::MidiFileEvents f;
    std::string reason;
    const bool read = qndl::readMidiFileBytes(std::string_view(reinterpret_cast<const char*>(data), size), f, reason);
    if (!read && (!f.events.empty() || reason.empty())) std::abort();
    double last = 0.0;
    for (const qndl::TimedMidiEvent& e : f.events) {
        if (!std::isfinite(e.seconds) || e.seconds < last || e.bytes.empty()) std::abort();
        last = e.seconds;
        if (e.bytes[0] >= 0x80 && e.bytes[0] < 0xF0)
            for (size_t i = 1; i < e.bytes.size(); ++i)
                if (e.bytes[i] > 0x7F) std::abort();
        (void)qndl::eventSample(e.seconds, 384000.0);
    }
    return 0;
}
