// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the MIDI layer: loading mapping files of about 1 MB, ordinary
// and hostile ones (bytes per second; every file must load or be refused at
// 10 MB/s or more), and the filter's cost per message on the audio thread
// through the "Full-featured" set.
#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "midi/engine_event_sink.h"
#include "midi/host_param_interface.h"
#include "midi/mapping_file.h"
#include "midi/midi_filter.h"
#include "params/sync/all_user_params_record.h"
#include "midi/mapping_set.h"
#include "params/table/param_table.h"
#include "tests/midi/mapping_file_bytes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qndl;

namespace {

using Bytes = test::FileBytes;
using test::putInt;
using test::putString;

// A mapping file of about `target` bytes repeating one record (at most the
// count a file may hold).
Bytes mappingFile(const std::string& event, const std::string& action, size_t target) {
    const size_t perRecord = 12 + event.size() + action.size();
    size_t count = target / perRecord + 1;
    if (count > kMaxMappingsPerFile) count = kMaxMappingsPerFile;
    Bytes payload;
    putInt(payload, 1);
    putInt(payload, -1);
    putInt(payload, 0);
    putInt(payload, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        putInt(payload, 1);
        putString(payload, event);
        putString(payload, action);
    }
    Bytes file;
    putInt(file, static_cast<int32_t>(MidiMappingSet::kChunkTag));
    putInt(file, static_cast<int32_t>(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

void loadFile(benchmark::State& state, const Bytes& file) {
    ParamTableHolder table;
    for (auto _ : state) {
        MemUStream stream(file.data(), file.size());
        Archive archive(stream, true);
        MidiMappingSet set;
        benchmark::DoNotOptimize(readMidiMappingSet(set, archive));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

constexpr size_t kMegabyte = 1000000;

void BM_LoadOrdinaryMappings(benchmark::State& state) {
    loadFile(state, mappingFile("Controller 64 / Channel3", "{SetParameter|3|SustP|0:1}", kMegabyte));
}
void BM_LoadOneHugeBlankText(benchmark::State& state) {
    loadFile(state, mappingFile(std::string(kMegabyte, ' '), "{Undo|0}", kMegabyte));
}
void BM_LoadBlankTextsAtTheBound(benchmark::State& state) {
    loadFile(state, mappingFile(std::string(kMaxMidiMsgTextLength, ' '), "{Undo|0}", kMegabyte));
}
void BM_LoadBlankTextsAboveTheBound(benchmark::State& state) {
    loadFile(state, mappingFile(std::string(1000, ' '), "{Undo|0}", kMegabyte));
}
void BM_LoadDigitRunsAtTheBound(benchmark::State& state) {
    loadFile(state, mappingFile("Note " + std::string(kMaxMidiMsgTextLength - 5, '1'), "{Undo|0}", kMegabyte));
}
void BM_LoadEmptyTexts(benchmark::State& state) { loadFile(state, mappingFile("", "", kMegabyte)); }
void BM_LoadLongRanges(benchmark::State& state) {
    loadFile(state, mappingFile("Controller 7", "{SetParameter|3|SustP|" + std::string(2000, '1') + ":1}", kMegabyte));
}

// An engine that takes every event and keeps none.
class CountingEngine : public IEngineEventSink {
public:
    bool postEvent(const EngineEvent&) noexcept override {
        ++posted;
        return true;
    }
    bool isRealTime() const noexcept override { return true; }
    long posted = 0;
};

// ns per message: a mix of notes (unmatched, to the engine), mapped
// controllers (SetParameter into the record) and unmapped controllers.
void BM_FilterMessage(benchmark::State& state) {
    ParamTableHolder table;
    Aup record(AupCopy::kRealTime);
    CountingEngine engine;
    HostParamInterface host(&engine, &record);
    MidiMappingFilter filter(host);
    MidiMappingSet set;
    set.makeBuiltIn(MidiMappingSet::kFullFeaturedSet);
    {
        AupLock hold(record, aup_level::kLists);
        record.mappingSet().assign(set);
    }
    filter.syncWithPreset();
    const MidiMsg messages[] = {
        MidiMsg(MidiMsg::NoteOn, 60, 100, 7, 0),   MidiMsg(MidiMsg::Controller, 64, 127, 7, 0),
        MidiMsg(MidiMsg::Controller, 1, 40, 7, 0), MidiMsg(MidiMsg::Controller, 20, 5, 7, 0),
        MidiMsg(MidiMsg::NoteOff, 60, 0, 7, 0),    MidiMsg(MidiMsg::PitchBend, 0, 9000, 14, 0),
    };
    size_t i = 0;
    for (auto _ : state) {
        filter.handleMidiMessage(messages[i], 0);
        i = (i + 1) % std::size(messages);
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(engine.posted);
}

}  // namespace

BENCHMARK(BM_FilterMessage);
BENCHMARK(BM_LoadOrdinaryMappings);
BENCHMARK(BM_LoadOneHugeBlankText);
BENCHMARK(BM_LoadBlankTextsAtTheBound);
BENCHMARK(BM_LoadBlankTextsAboveTheBound);
BENCHMARK(BM_LoadDigitRunsAtTheBound);
BENCHMARK(BM_LoadEmptyTexts);
BENCHMARK(BM_LoadLongRanges);
