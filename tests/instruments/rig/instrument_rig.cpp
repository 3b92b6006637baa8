// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/instruments/rig/instrument_rig.h"

#include "dsp/sample_chunk.h"
#include "formats/store/preset_data_file.h"
#include "formats/store/stream_providers.h"
#include "params/engine/engine_event.h"
#include "synth/synth_manager.h"
#include "tests/instruments/rig/note_measure.h"
#include "tools/instrument_builder/instrument_recipes.h"

#include <algorithm>

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace qndl::test {
namespace {

// The recipe of a record name (a recipe's, or one of its variants').
const instruments::InstrumentRecipe& recipe(const std::string& name) {
    const instruments::InstrumentRecipe* r = instruments::findRecipeOfRecord(name);
    assert(r != nullptr && "no instrument recipe of that name");
    return *r;
}

InstrumentData makeRecord(const std::string& name) {
    (void)recipe(name);  // a name of no recipe is a broken invariant
    return instruments::findInstrumentMaker(name)();
}

std::string dataFilePath(const std::string& instrument) {
    // The lookup goes through the recipe, so a variant's record name leads to the data file of its
    // recipe.
    return std::string(LUMO_DATA_FILE_DIR) + "/" + recipe(instrument).dataFile + ".dat";
}

}  // namespace

// The order of the steps matters: `edit` has to run before the parameters see the data, the
// settings before the output list and caches are derived from them, and the sample references
// before the player is made. `param_` is given the address of `data`, which therefore has to stay
// in place for the rig's lifetime.
InstrumentRig::InstrumentRig(RigSetup setup, const std::function<void(InstrumentData&)>& edit)
    : data(makeRecord(setup.instrument)) {
    if (edit) edit(data);
    param_.setInstrumentData(&data);
    UserValues& user = param_.userValues();
    if (setup.preset != nullptr) user = *setup.preset;
    // The preset is copied in first, so that the instrument's defaults complete it rather than
    // being overwritten by it.
    UserValues::applyInstrumentDefaults(user, &data);
    // The setup's switches come after the preset and win over it. The reverb is forced either way,
    // whereas the resonance is only ever forced to zero: when it is on, the preset's or the
    // instrument's value stays.
    user.reverbSwitch = setup.reverb ? 1 : 0;
    if (!setup.resonance) user.sympatheticResonance = 0.0f;
    EngineSettings& settings = param_.engineSettings();
    // Host and engine both run at kRate, so seconds times kRate index the frames of a take
    // directly.
    settings.hostOutputChannels = 2;
    settings.hostSampleRate = static_cast<float>(kRate);
    settings.requestedEngineRate = static_cast<int>(kRate);
    settings.multicore = 0;
    param_.buildOutputList();
    param_.updateCaches();
    samples_.engineRate = static_cast<float>(kRate);
    if (setup.recordings) {
        // The provider is a member because the sample references hold only locations in this file.
        // It is declared before the player and so destroyed after it.
        recordings_ = std::make_unique<UStreamProviderForFile>(dataFilePath(setup.instrument));
        DataFileContents contents(true);
        readDataFile(contents, *recordings_);
        // Only entries of the recipe's own sample set are taken; entries of another set in the
        // same file are passed over.
        for (const SampleEntry& e : contents.samples)
            if (e.sampleSetName == recipe(setup.instrument).sampleSet)
                samples_.references.push_back({e.kind, e.index, e.location});
    }
    player_ = std::make_unique<EnginePlayer>(param_, samples_);
}

InstrumentRig::~InstrumentRig() = default;

bool InstrumentRig::built() const { return player_->built(); }

const PianoModel& InstrumentRig::model() const { return player_->front().currentModel(); }

// The first preset of that name is taken if there are several. On false, `values` is left as the
// caller had it.
bool builtInPreset(const std::string& name, UserValues& values, const std::string& instrument) {
    DataFileContents contents(true);
    readDataFile(contents, UStreamProviderForFile(dataFilePath(instrument)));
    if (contents.failed()) return false;
    for (const auto& preset : contents.presets) {
        if (preset->info.name != name) continue;
        values = preset->values;
        return true;
    }
    return false;
}

std::vector<std::string> builtInPresetNames(const std::string& instrument) {
    DataFileContents contents(true);
    readDataFile(contents, UStreamProviderForFile(dataFilePath(instrument)));
    std::vector<std::string> names;
    if (contents.failed()) return names;
    for (const auto& preset : contents.presets) names.push_back(preset->info.name);
    return names;
}

// The engine's key index can be negative or lie past the model's notes; both give null. The
// pointer reaches into the current model and must not be kept beyond it.
const NoteModel* InstrumentRig::note(int key) const {
    const int index = player_->front().manager().noteToKey(key);
    const PianoModel& m = model();
    if (index < 0 || static_cast<size_t>(index) >= m.notes.size()) return nullptr;
    return &m.notes[static_cast<size_t>(index)];
}

void InstrumentRig::post(std::int32_t type, int key, float value) { (void)player_->post(type, key, value); }

// Blocks are appended to the take, so successive calls build one continuous recording. The sample
// check only ever turns `allNormal` off: one infinite, NaN or denormal sample marks the whole
// take. Exact zeros pass, since silence is legitimate.
void InstrumentRig::render(double seconds, NoteTake& take) {
    player_->render(seconds, kRate, [&take](const SampleChunk& host) {
        const float* x = host.channel(0);
        for (int n = 0; n < kBlock; ++n) {
            const int kind = std::fpclassify(x[n]);
            take.allNormal = take.allNormal && (kind == FP_NORMAL || kind == FP_ZERO);
        }
        take.left.insert(take.left.end(), x, x + kBlock);
    });
}

void InstrumentRig::reset() { player_->reset(); }

void InstrumentRig::setRestrikeFolding(bool on) { player_->front().setRestrikeFolding(on); }

unsigned InstrumentRig::voicesInUse() const { return player_->front().manager().pool().inUseCount(); }

// The length of the take between the two renders is the frame of the note off, whatever length the
// first render really produced. Velocity is scaled to 0..1, so 80 is posted as about 0.63. The
// reset at the end lets the next note start from rest.
NoteTake InstrumentRig::play(int key, int velocity, double heldSeconds, double tailSeconds) {
    NoteTake take;
    post(kEngineEventNoteOn, key, static_cast<float>(velocity) / 127.0f);
    render(heldSeconds, take);
    take.releaseAt = take.left.size();
    post(kEngineEventNoteOff, key, 0.5f);
    render(tailSeconds, take);
    reset();
    return take;
}

// The note is held for the whole of `toSeconds`, so no release falls into the measured span. A key
// without a note adds 0.0 rather than being skipped, which keeps index and key in step.
std::vector<double> partialT60ByKey(InstrumentRig& rig, int velocity, double fromSeconds, double toSeconds) {
    std::vector<double> out;
    for (int key = rig.data.noteRange[0]; key <= rig.data.noteRange[1]; ++key) {
        const NoteModel* note = rig.note(key);
        const NoteTake t = rig.play(key, velocity, toSeconds, 0.0);
        out.push_back(note ? partialT60(t.left, InstrumentRig::kRate, note->frequency.value(), fromSeconds, toSeconds)
                           : 0.0);
    }
    return out;
}

std::vector<std::vector<double>> modeT60ByKey(const InstrumentRig& rig) {
    std::vector<std::vector<double>> out;
    for (int key = rig.data.noteRange[0]; key <= rig.data.noteRange[1]; ++key) {
        std::vector<double> row;
        if (const NoteModel* note = rig.note(key))
            for (int mode = 0; mode < note->modes.decays.columns; ++mode)
                row.push_back(6.907755278982137 / note->modes.decays.at(0, mode));
        out.push_back(std::move(row));
    }
    return out;
}

KeyDecayFigures keyDecayFigures(const std::vector<std::vector<double>>& rows, size_t upperModes) {
    KeyDecayFigures f;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row with too few modes sets the ratio to 0, and the minimum keeps it there for
        // positive T60s. The row is also left out of the comparison with the key below.
        if (rows[i].size() < upperModes + 1) {
            f.leastUpperRatio = 0.0;
            continue;
        }
        // With T60s of 8, 4 and 2 s and two upper modes, the ratios are 2 and 4, and the least, 2,
        // counts.
        for (size_t m = 1; m <= upperModes; ++m) f.leastUpperRatio = std::min(f.leastUpperRatio, rows[i][0] / rows[i][m]);
        if (i == 0 || rows[i - 1].empty()) continue;
        f.falling = f.falling && rows[i][0] <= rows[i - 1][0];
        // A fall from 8 s to 6 s counts as 0.25. A rise gives a negative number, which the maximum
        // ignores.
        f.largestFall = std::max(f.largestFall, 1.0 - rows[i][0] / rows[i - 1][0]);
    }
    return f;
}

std::vector<double> medianOfFive(const std::vector<double>& values) {
    std::vector<double> out(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t from = i < 2 ? 0 : i - 2;
        const size_t to = std::min(values.size(), i + 3);
        // The window is a copy because nth_element reorders it. At the ends it holds three or four
        // values; with four, the upper of the two middle ones is taken: 3, 9, 4, 5 gives 5.
        std::vector<double> window(values.begin() + static_cast<std::ptrdiff_t>(from),
                                   values.begin() + static_cast<std::ptrdiff_t>(to));
        std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2), window.end());
        out[i] = window[window.size() / 2];
    }
    return out;
}

}  // namespace qndl::test
