// SPDX-License-Identifier: GPL-3.0-or-later
// jack_midi_player: plays a MIDI file into a JACK MIDI port in real time
// and reports what the server went through meanwhile: the xruns it
// reported, its DSP load (mean, 99th percentile, largest) and how far into
// each period the graph had finished (the plug-in's worst block shows
// there first).
//
//   jack_midi_player [--plugin CLIENT] [--lead-in S] [--tail S] FILE.mid
//   jack_midi_player [--plugin CLIENT] --idle S
//
// Two clients: "lumo_player" sends the file from its MIDI output, and
// "lumo_meter" takes the plug-in's first two audio outputs, so it runs
// after the plug-in in every cycle and reads the clock there. --plugin
// connects them to the named client's first MIDI input and audio outputs.
// --idle measures that long without playing anything (the baseline); the
// meter then runs after the player (an audio port between them), so the
// baseline's graph is a chain as well. The
// last line ("figures: ...") is for scripts (scripts/live-check.sh).
#include "bas/sample_percentiles.h"
#include "tools/jack_midi_player/midi_schedule.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using qndl::MidiSchedule;
using qndl::ScheduledMidi;

struct Options {
    std::string file;
    std::string plugin;
    double leadIn = 1.0;
    double tail = 2.0;
    double idle = 0.0;
};

// What the two process callbacks share with the main thread. Only the
// callbacks write the schedule cursor and the figures while playing.
struct Session {
    jack_client_t* player = nullptr;
    jack_client_t* meter = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* chainOut = nullptr;  // idle: the player's silent output to the meter
    jack_port_t* inputs[2] = {nullptr, nullptr};
    MidiSchedule schedule;
    size_t next = 0;
    std::int64_t leadInFrames = 0;
    std::int64_t endFrames = 0;  // the schedule's length and the tail
    std::atomic<bool> armed{false};  // connected: the player may start
    std::int64_t startFrame = -1;
    std::atomic<bool> measuring{false};
    std::atomic<bool> done{false};
    std::atomic<bool> serverGone{false};
    std::atomic<int> xruns{0};
    std::atomic<int> late{0};  // events sent in a later cycle than their own
    std::vector<float> dspLoad;
    std::vector<float> graphTime;  // fraction of the period
    std::atomic<size_t> cycles{0};
};

int playerProcess(jack_nframes_t frames, void* arg) {
    Session& s = *static_cast<Session*>(arg);
    void* buffer = jack_port_get_buffer(s.midiOut, frames);
    jack_midi_clear_buffer(buffer);
    if (s.chainOut != nullptr) {
        auto* silence = static_cast<float*>(jack_port_get_buffer(s.chainOut, frames));
        std::fill(silence, silence + frames, 0.0f);
    }
    if (!s.armed.load(std::memory_order_acquire)) return 0;
    const std::int64_t cycleStart = jack_last_frame_time(s.player);
    if (s.startFrame < 0) s.startFrame = cycleStart + s.leadInFrames;
    const std::int64_t at = cycleStart - s.startFrame;  // the cycle's first frame in the piece
    const std::vector<ScheduledMidi>& events = s.schedule.events;
    while (s.next < events.size() && events[s.next].frame < at + frames) {
        const ScheduledMidi& e = events[s.next];
        const std::int64_t offset = std::max<std::int64_t>(0, e.frame - at);
        if (jack_midi_event_write(buffer, static_cast<jack_nframes_t>(offset), e.bytes, e.size) != 0) break;
        if (e.frame < at) s.late.fetch_add(1, std::memory_order_relaxed);
        ++s.next;
    }
    s.measuring.store(at >= 0 && at < s.endFrames, std::memory_order_relaxed);
    if (at >= s.endFrames) s.done.store(true, std::memory_order_release);
    return 0;
}

int meterProcess(jack_nframes_t, void* arg) {
    Session& s = *static_cast<Session*>(arg);
    if (!s.measuring.load(std::memory_order_relaxed)) return 0;
    jack_nframes_t frame = 0;
    jack_time_t cycleUsecs = 0, nextUsecs = 0;
    float periodUsecs = 0.0f;
    if (jack_get_cycle_times(s.meter, &frame, &cycleUsecs, &nextUsecs, &periodUsecs) != 0 || periodUsecs <= 0.0f)
        return 0;
    const jack_time_t now = jack_get_time();
    const size_t n = s.cycles.load(std::memory_order_relaxed);
    if (n >= s.graphTime.size()) return 0;
    s.graphTime[n] = static_cast<float>(now > cycleUsecs ? now - cycleUsecs : 0) / periodUsecs;
    s.dspLoad[n] = jack_cpu_load(s.meter);
    s.cycles.store(n + 1, std::memory_order_release);
    return 0;
}

int onXrun(void* arg) {
    Session& s = *static_cast<Session*>(arg);
    if (s.measuring.load(std::memory_order_relaxed)) s.xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void onShutdown(void* arg) { static_cast<Session*>(arg)->serverGone.store(true); }

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--plugin" && hasValue)
            o.plugin = argv[++i];
        else if (a == "--lead-in" && hasValue)
            o.leadIn = std::atof(argv[++i]);
        else if (a == "--tail" && hasValue)
            o.tail = std::atof(argv[++i]);
        else if (a == "--idle" && hasValue)
            o.idle = std::atof(argv[++i]);
        else if (!a.empty() && a[0] != '-' && o.file.empty())
            o.file = a;
        else
            return false;
    }
    return (o.idle > 0.0) != !o.file.empty() && o.leadIn >= 0.0 && o.tail >= 0.0;
}

// Port `index` of `client` of that type and direction; waits up to 30 s
// for the client to register it.
std::string findPort(jack_client_t* c, const std::string& client, const char* type, unsigned long flags, int index) {
    const std::string pattern = "^" + client + ":";
    for (int tries = 0; tries < 300; ++tries) {
        const char** ports = jack_get_ports(c, pattern.c_str(), type, flags);
        std::string found;
        if (ports != nullptr) {
            for (int i = 0; ports[i] != nullptr; ++i)
                if (i == index) found = ports[i];
            jack_free(ports);
        }
        if (!found.empty()) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

bool connectPlugin(Session& s, const std::string& plugin) {
    const std::string midiIn = findPort(s.player, plugin, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (midiIn.empty() || jack_connect(s.player, jack_port_name(s.midiOut), midiIn.c_str()) != 0) {
        std::fprintf(stderr, "jack_midi_player: cannot connect to a MIDI input of %s\n", plugin.c_str());
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        const std::string out = findPort(s.meter, plugin, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, i);
        if (out.empty() || jack_connect(s.meter, out.c_str(), jack_port_name(s.inputs[i])) != 0) {
            std::fprintf(stderr, "jack_midi_player: cannot connect audio output %d of %s\n", i + 1, plugin.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: jack_midi_player [--plugin CLIENT] [--lead-in S] [--tail S] FILE.mid\n"
                     "       jack_midi_player [--plugin CLIENT] --idle S\n");
        return 2;
    }
    Session s;
    jack_status_t status{};
    s.player = jack_client_open("lumo_player", JackNoStartServer, &status);
    s.meter = s.player ? jack_client_open("lumo_meter", JackNoStartServer, &status) : nullptr;
    if (s.player == nullptr || s.meter == nullptr) {
        std::fprintf(stderr, "jack_midi_player: no JACK server to connect to (status 0x%x)\n", status);
        return 1;
    }
    const double rate = jack_get_sample_rate(s.player);
    const jack_nframes_t period = jack_get_buffer_size(s.player);
    std::string error;
    if (!options.file.empty()) {
        s.schedule = qndl::loadMidiSchedule(options.file, rate, error);
        if (!error.empty()) {
            std::fprintf(stderr, "jack_midi_player: %s\n", error.c_str());
            return 1;
        }
    }
    const double seconds = options.file.empty() ? options.idle : s.schedule.lengthFrames / rate + options.tail;
    s.leadInFrames = static_cast<std::int64_t>(options.leadIn * rate);
    s.endFrames = static_cast<std::int64_t>(seconds * rate);
    const size_t capacity = static_cast<size_t>(seconds * rate / period) + 64;
    s.dspLoad.assign(capacity, 0.0f);
    s.graphTime.assign(capacity, 0.0f);

    s.midiOut = jack_port_register(s.player, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    s.inputs[0] = jack_port_register(s.meter, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    s.inputs[1] = jack_port_register(s.meter, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (options.plugin.empty())
        s.chainOut = jack_port_register(s.player, "chain_out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (s.midiOut == nullptr || s.inputs[0] == nullptr || s.inputs[1] == nullptr ||
        (options.plugin.empty() && s.chainOut == nullptr)) {
        std::fprintf(stderr, "jack_midi_player: cannot register its ports\n");
        return 1;
    }
    jack_set_process_callback(s.player, playerProcess, &s);
    jack_set_process_callback(s.meter, meterProcess, &s);
    jack_set_xrun_callback(s.player, onXrun, &s);
    jack_on_shutdown(s.player, onShutdown, &s);
    jack_on_shutdown(s.meter, onShutdown, &s);
    if (jack_activate(s.meter) != 0 || jack_activate(s.player) != 0 ||
        (!options.plugin.empty() && !connectPlugin(s, options.plugin)) ||
        (s.chainOut != nullptr && jack_connect(s.player, jack_port_name(s.chainOut), jack_port_name(s.inputs[0])) != 0)) {
        std::fprintf(stderr, "jack_midi_player: cannot start playing\n");
        return 1;
    }
    // The piece starts a lead-in after the graph is whole.
    s.armed.store(true, std::memory_order_release);
    while (!s.done.load(std::memory_order_acquire) && !s.serverGone.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool realtime = jack_is_realtime(s.player) != 0;
    jack_deactivate(s.player);
    jack_deactivate(s.meter);
    if (s.serverGone.load()) {
        std::fprintf(stderr, "jack_midi_player: the JACK server went away\n");
        return 1;
    }
    const size_t n = s.cycles.load(std::memory_order_acquire);
    std::vector<double> dsp(s.dspLoad.begin(), s.dspLoad.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<double> graph;
    for (size_t i = 0; i < n; ++i) graph.push_back(100.0 * s.graphTime[i]);
    const qndl::SampleSummary d = qndl::summarise(dsp);
    const qndl::SampleSummary g = qndl::summarise(graph);
    const int xruns = s.xruns.load();
    std::printf("%s: %.1f s at %u frames, %.0f Hz (%.2f ms a period), %s, %d notes\n",
                options.file.empty() ? "idle" : options.file.c_str(), seconds, period, rate, 1000.0 * period / rate,
                realtime ? "realtime" : "not realtime", s.schedule.notes);
    std::printf("xruns %d, cycles measured %zu, events sent late %d\n", xruns, n, s.late.load());
    std::printf("DSP load %%: mean %.1f, 99th %.1f, max %.1f\n", d.mean, d.p99, d.max);
    std::printf("graph done at %% of the period: mean %.1f, 99th %.1f, 99.9th %.1f, max %.1f\n", g.mean, g.p99, g.p999,
                g.max);
    std::printf("figures: xruns=%d cycles=%zu realtime=%d period=%u rate=%.0f dsp_mean=%.1f dsp_p99=%.1f dsp_max=%.1f "
                "graph_mean=%.1f graph_p99=%.1f graph_p999=%.1f graph_max=%.1f\n",
                xruns, n, realtime ? 1 : 0, period, rate, d.mean, d.p99, d.max, g.mean, g.p99, g.p999, g.max);
    jack_client_close(s.player);
    jack_client_close(s.meter);
    return 0;
}
