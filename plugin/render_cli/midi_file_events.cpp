// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/midi_file_events.h"

#include "bas/regular_file.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <iterator>

#include <sys/stat.h>

namespace qndl {

namespace {

// Turns the bytes of a standard MIDI file into one list of messages stamped in seconds. The header
// gives the time format; each track chunk is then read into events counted in ticks, its tempo
// changes going to a list shared by all tracks, and its notes are paired. The tracks are merged by
// tick and a single forward walk along the tempo list converts ticks to seconds, so both lists
// must be sorted before it. Any failure leaves the output empty and a reason set.
inline constexpr size_t kMaxMidiFileBytes = 64u << 20;
inline constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 bpm
inline constexpr uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr uint8_t kMetaTempo = 0x51;

// A cursor over bytes that never reads past their end.
class Bytes {
public:
    // Only borrows the bytes, which must outlive the cursor. A copy moves on its own, so a track
    // can be read without moving the caller's position.
    Bytes(const uint8_t* begin, const uint8_t* end) : p_(begin), end_(end) {}
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    const uint8_t* at() const { return p_; }
    bool byte(uint8_t& v) {
        if (p_ == end_) return false;
        v = *p_++;
        return true;
    }
    // Reads n bytes, at most 4, most significant first: 01 E0 gives 1 * 256 + 224 = 480. When too
    // few are left, nothing is consumed and v keeps its value.
    bool big(int n, uint32_t& v) {
        if (left() < static_cast<size_t>(n)) return false;
        v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | *p_++;
        return true;
    }
    // A variable-length quantity: at most four bytes.
    bool quantity(uint32_t& v) {
        // Each byte adds 7 bits and a set top bit means another follows: 81 48 gives 1 * 128 + 72
        // = 200. A fourth byte that still announces another is refused, so the result stays below
        // 2^28.
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    bool skip(size_t n) {
        if (left() < n) return false;
        p_ += n;
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

bool refuse(std::string& reason, const char* text) {
    reason = text;
    return false;
}

// The tick counts from the start of the track. The bytes are a whole message with its status
// first, even where the file left the status out.
struct TickEvent {
    uint64_t tick = 0;
    std::vector<uint8_t> bytes;
};

struct Tempo {
    uint64_t tick = 0;
    uint32_t microsPerQuarter = kDefaultMicrosPerQuarter;
};

struct Track {
    std::vector<TickEvent> events;
};

// A note-on with velocity 0 counts as a note-off, so no message is both on and off. The size test
// comes first because the other tests index the bytes.
bool isNoteOff(const std::vector<uint8_t>& b) {
    return b.size() == 3 && ((b[0] & 0xF0) == 0x80 || ((b[0] & 0xF0) == 0x90 && b[2] == 0));
}
bool isNoteOn(const std::vector<uint8_t>& b) { return b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] != 0; }

int channelDataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// The data bytes that follow a system common or real-time status.
int systemDataBytes(uint8_t status) {
    if (status == 0xF2) return 2;
    if (status == 0xF1 || status == 0xF3) return 1;
    return 0;
}

// One track chunk's events and tempo changes, in file order.
bool readTrack(Bytes in, Track& track, std::vector<Tempo>& tempos, std::string& reason) {
    // 64 bits wide because one delta can reach 268435455, and seventeen of those already pass the
    // 32-bit range.
    uint64_t tick = 0;
    // The last channel status, reused by events that omit theirs; 0 means none has been seen yet.
    uint8_t running = 0;
    while (in.left() > 0) {
        uint32_t delta = 0;
        uint8_t status = 0;
        if (!in.quantity(delta) || !in.byte(status)) return refuse(reason, "an event cut short");
        tick += delta;
        std::vector<uint8_t> bytes;
        if (status == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            if (!in.byte(type) || !in.quantity(length) || in.left() < length)
                return refuse(reason, "a meta event cut short");
            // The value is three bytes, most significant first: 07 A1 20 is 500000 microseconds a
            // quarter. A shorter event is skipped without changing the tempo.
            if (type == kMetaTempo && length >= 3) {
                const uint8_t* d = in.at();
                tempos.push_back({tick, (uint32_t(d[0]) << 16) | (uint32_t(d[1]) << 8) | d[2]});
            }
            (void)in.skip(length);
            // Whatever follows the end marker in the chunk is ignored.
            if (type == kMetaEndOfTrack) return true;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!in.quantity(length) || in.left() < length) return refuse(reason, "a system-exclusive message cut short");
            // A whole message after F0, or raw bytes after F7 (passed on
            // only when they are a whole message of their own).
            if (status == 0xF0) bytes.push_back(0xF0);
            bytes.insert(bytes.end(), in.at(), in.at() + length);
            (void)in.skip(length);
            if (status == 0xF7 && (bytes.empty() || bytes[0] != 0xF0)) continue;
            track.events.push_back({tick, std::move(bytes)});
            continue;
        }
        int data = 0;
        if (status < 0x80) {
            if (running == 0) return refuse(reason, "a data byte without a status");
            // The byte read as a status is really the first data byte, hence one fewer to read.
            // After 90 3C 64, an event holding just 40 50 becomes 90 40 50.
            bytes = {running, status};
            data = channelDataBytes(running) - 1;
        } else if (status < 0xF0) {
            running = status;
            bytes = {status};
            data = channelDataBytes(status);
        } else {
            bytes = {status};
            data = systemDataBytes(status);
        }
        for (int i = 0; i < data; ++i) {
            uint8_t b = 0;
            if (!in.byte(b)) return refuse(reason, "an event cut short");
            // This also keeps note numbers within the 128 bits per channel that pairNotes indexes.
            if (b > 0x7F) return refuse(reason, "a data byte above 127");
            bytes.push_back(b);
        }
        track.events.push_back({tick, std::move(bytes)});
    }
    // A track that runs out exactly between two events is accepted without an end marker.
    return true;
}

// Within one tick, note-offs come first; a note struck again before its
// note-off is released just before; one pass over the track.
void pairNotes(Track& track) {
    // Stability keeps the file's order among the note-offs of a tick and among its other events.
    std::stable_sort(track.events.begin(), track.events.end(), [](const TickEvent& a, const TickEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return isNoteOff(a.bytes) && !isNoteOff(b.bytes);
    });
    // One bit per channel and note, fresh for each track, so a note held in one track does not
    // cause a release in another.
    std::array<std::bitset<128>, 16> sounding{};
    std::vector<TickEvent> paired;
    paired.reserve(track.events.size());
    for (TickEvent& e : track.events) {
        if (isNoteOn(e.bytes) || isNoteOff(e.bytes)) {
            const int channel = e.bytes[0] & 0x0F;
            const int note = e.bytes[1];
            if (isNoteOn(e.bytes)) {
                // Struck at ticks 0 and 480 and released at 960, a note comes out as on 0, off
                // 480, on 480, off 960.
                if (sounding[channel][note])
                    paired.push_back({e.tick, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note), 0}});
                sounding[channel][note] = true;
            } else {
                // A note-off for a silent note is still passed on.
                sounding[channel][note] = false;
            }
        }
        paired.push_back(std::move(e));
    }
    track.events = std::move(paired);
}

// Seconds per tick of a division in ticks per quarter note, or 0 for SMPTE.
struct TimeFormat {
    // After a successful read exactly one of the two is above 0, and the conversion to seconds
    // picks its rule by that.
    double ticksPerQuarter = 0.0;
    double smpteTicksPerSecond = 0.0;
};

bool readTimeFormat(uint32_t division, TimeFormat& format, std::string& reason) {
    if ((division & 0x8000) == 0) {
        if (division == 0) return refuse(reason, "a time division of 0 ticks");
        format.ticksPerQuarter = division;
        return true;
    }
    // The upper byte is the negated frame rate: for E728, E7 is -25, so 25 frames of 28 hex = 40
    // ticks give 1000 ticks a second.
    const int framesPerSecond = -static_cast<int8_t>(division >> 8);
    const uint32_t ticksPerFrame = division & 0xFF;
    if (ticksPerFrame == 0) return refuse(reason, "an SMPTE time division of 0 ticks a frame");
    double frames = 0.0;
    switch (framesPerSecond) {
        case 24: case 25: case 30: frames = framesPerSecond; break;
        case 29: frames = 30000.0 / 1001.0; break;  // drop frame
        default: return refuse(reason, "an unknown SMPTE frame rate");
    }
    format.smpteTicksPerSecond = frames * ticksPerFrame;
    return true;
}

// The chunks of a RIFF MIDI file (RMID) begin at its "data" chunk's MThd.
size_t headerOffset(std::string_view bytes) {
    if (bytes.substr(0, 4) != "RIFF") return 0;
    const size_t found = bytes.find("MThd");
    // Without an MThd the offset is the end of the data, so the cursor is empty and the header
    // check refuses the file.
    return found == std::string_view::npos ? bytes.size() : found;
}

// Empties the list of a file that failed (the reason is set).
bool cleared(MidiFileEvents& out) {
    out = MidiFileEvents();
    return false;
}

bool refuseFile(MidiFileEvents& out, std::string& reason, const char* text) {
    reason = text;
    return cleared(out);
}

}  // namespace

bool readMidiFileBytes(std::string_view bytes, MidiFileEvents& out, std::string& reason) {
    out = MidiFileEvents();
    if (bytes.size() > kMaxMidiFileBytes) return refuseFile(out, reason, "larger than 64 MB");
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    Bytes in(data + headerOffset(bytes), data + bytes.size());
    uint32_t id = 0, length = 0, format = 0, trackCount = 0, division = 0;
    // The length is tested before 6 is subtracted, since the unsigned difference would wrap. A
    // longer header is accepted and its extra bytes skipped.
    if (!in.big(4, id) || id != 0x4D546864 /* MThd */ || !in.big(4, length) || length < 6 || !in.big(2, format) ||
        !in.big(2, trackCount) || !in.big(2, division) || !in.skip(length - 6))
        return refuseFile(out, reason, "no MIDI file header");
    if (format > 2) return refuseFile(out, reason, "an unknown MIDI file type");
    TimeFormat time;
    if (!readTimeFormat(division, time, reason)) return cleared(out);

    std::vector<Track> tracks;
    std::vector<Tempo> tempos;
    // The announced count is only an upper limit: a file that ends with fewer tracks is accepted,
    // and a tail under 8 bytes is ignored.
    while (tracks.size() < trackCount && in.left() >= 8) {
        uint32_t chunk = 0, size = 0;
        (void)in.big(4, chunk);
        (void)in.big(4, size);
        if (in.left() < size) return refuseFile(out, reason, "a chunk cut short");
        Bytes body(in.at(), in.at() + size);
        (void)in.skip(size);
        // Other chunks are passed over and do not count as tracks.
        if (chunk != 0x4D54726B /* MTrk */) continue;
        tracks.emplace_back();
        if (!readTrack(body, tracks.back(), tempos, reason)) return cleared(out);
        pairNotes(tracks.back());
    }

    // Every track's events in one list: by tick, then track, then file.
    std::vector<TickEvent> all;
    size_t total = 0;
    for (const Track& t : tracks) total += t.events.size();
    all.reserve(total);
    for (Track& t : tracks) std::move(t.events.begin(), t.events.end(), std::back_inserter(all));
    std::stable_sort(all.begin(), all.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });

    // One pass over the tempo map: the last change at a tick holds from it.
    out.events.reserve(all.size());
    // Throughout the walk, segmentSeconds is the time at segmentTick and secondsPerTick holds from
    // that tick on.
    size_t next = 0;
    uint64_t segmentTick = 0;
    double segmentSeconds = 0.0;
    double secondsPerTick = time.ticksPerQuarter > 0 ? kDefaultMicrosPerQuarter * 1e-6 / time.ticksPerQuarter : 0.0;
    for (TickEvent& e : all) {
        double seconds = 0.0;
        if (time.smpteTicksPerSecond > 0) {
            // Ticks have a fixed length here, so tempo changes have no effect.
            seconds = static_cast<double>(e.tick) / time.smpteTicksPerSecond;
        } else {
            // With 480 ticks a quarter and a change to 250000 at tick 480, an event at 960 first
            // closes a segment of 0.5 s, then adds 480 ticks at the new rate, 0.25 s, giving 0.75
            // s. A change at the event's own tick can wait, as no ticks have passed under it.
            for (; next < tempos.size() && tempos[next].tick < e.tick; ++next) {
                segmentSeconds += static_cast<double>(tempos[next].tick - segmentTick) * secondsPerTick;
                segmentTick = tempos[next].tick;
                secondsPerTick = tempos[next].microsPerQuarter * 1e-6 / time.ticksPerQuarter;
            }
            seconds = segmentSeconds + static_cast<double>(e.tick - segmentTick) * secondsPerTick;
        }
        out.events.push_back({seconds, std::move(e.bytes)});
    }
    out.fileType = static_cast<int>(format);
    return true;
}

bool readMidiFileEvents(const std::string& path, MidiFileEvents& out, std::string& error) {
    // Cleared before anything can fail, so a file that cannot be read leaves no old events behind.
    out = MidiFileEvents();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "cannot read the MIDI file \"" + path + "\": no such file";
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "\"" + path + "\" is a folder, not a MIDI file";
        return false;
    }
    std::vector<unsigned char> bytes;
    std::string reason;
    if (!readRegularFile(path, kMaxMidiFileBytes, bytes, &reason)) {
        error = "cannot read the MIDI file \"" + path + "\": " + reason;
        return false;
    }
    if (!readMidiFileBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out, reason)) {
        error = "cannot read the MIDI file \"" + path + "\": not a standard MIDI file, or damaged (" + reason + ")";
        return false;
    }
    return true;
}

// Rounds to the nearest sample: 0.5 s at 44100 Hz is sample 22050. Zero, negative and NaN products
// all give 0.
int64_t eventSample(double seconds, double sampleRate) {
    const double sample = seconds * sampleRate;
    // Far beyond any render, and inside int64_t.
    if (!(sample > 0.0)) return 0;
    // The cap is applied before rounding, because llround has no defined result for a value
    // outside its range.
    return sample < 1e15 ? static_cast<int64_t>(std::llround(sample)) : static_cast<int64_t>(1e15);
}

}  // namespace qndl
