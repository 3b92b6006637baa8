// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/piano_model_builder.h"

#include "bas/notices.h"
#include "model/resonance_data.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "synth/samples/sample_set.h"

#include <algorithm>

namespace qndl {

namespace {
// Drives one model build. Tuning lays out model.notes, so it runs before the profiles and the note
// loop, and each note's update then receives the sorted attack recordings. Microphone paths and
// resonance data come last, from the updated notes.
inline constexpr const char* kAssertSource = "frrbmp";
}

AttackRecordings attackRecordings(const SampleSet& samples) {
    AttackRecordings list;
    for (const SampleReference& ref : samples.references) {
        if (ref.kind != 0) continue;
        QNDL_SPEC_ASSERT(kAssertSource, 1349, ref.buffer != nullptr);
        list.emplace_back(ref.index, ref.buffer);
    }
    // Stable, so recordings that share a key keep the order of the sample set's references.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
}

void buildPianoModel(PianoModel& model, const Param& set, const SampleSet& samples) {
    Param::check(set, kAssertSource);
    model.inharmonicityTables.update(set);
    model.tuning.update(set, model);
    model.profiles.update(set, model);
    const AttackRecordings recordings = attackRecordings(samples);
    model.shared.update(set, samples.findBuffer(1, 0));
    for (NoteModel& note : model.notes) {
        // Notes outside the range stay in the list; their pointers are cleared because a rebuilt
        // model may still hold those of an earlier set.
        if (note.key < set.lowestNote() || note.key > set.highestNote()) {
            note.sharedParams = nullptr;
            note.attackSamples = {nullptr, nullptr};
            continue;
        }
        note.sharedParams = &model.shared;
        note.update(set, recordings);
    }
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    model.instrumentCode = data->info.category;
    model.instrumentName = data->info.name;
    model.micPaths.build(set, model);
    buildResonanceData(set, model);
    // Has to follow both micPaths.build, which yields the distance, and shared.update, which fills
    // every shared field.
    model.shared.meanMicDistance = model.micPaths.meanMicDistance();
}

}  // namespace qndl
