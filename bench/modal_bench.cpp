// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the modal computation: one three-string note (A4) and every note
// of an 88-key keyboard (one, two and three strings), in ms per build; the
// phase alignment's inner loops in their plain and AVX2 forms (argument 0
// plain, 1 AVX2) over a buffer of two periods of A0.
#include "model/modal_kernels.h"
#include "model/modal_solver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace qndl;

namespace {

// A plausible grand: string counts by register, inharmonicity rising
// towards both ends, a bridge with a mild reactance and two resonances.
struct KeyboardFixture {
    std::vector<float> spectrum = std::vector<float>(300);
    std::vector<float> resonanceFrequencies{180.0f, 2200.0f};
    std::vector<float> resonanceGains{3.0f, -4.0f};
    InterpolatedData phaseCurve;
    InterpolatedSurfaceData losses;

    KeyboardFixture() {
        // Falls as 1/n: 1, 0.5, 0.333 and so on over 300 entries.
        for (size_t k = 0; k < spectrum.size(); ++k) spectrum[k] = 1.0f / static_cast<float>(k + 1);
        phaseCurve.setLine(50.0f, 10000.0f, 10.0f, -30.0f);
        losses.setConstant(0.0f);
    }

    // Builds the solver's input for one MIDI key. The result points into this fixture's spectrum,
    // curves and resonance lists instead of owning them, so the fixture must outlive every
    // ModalInputs it hands out.
    ModalInputs note(int key) const {
        ModalInputs in;
        // Equal temperament around key 69 at 440 Hz: key 57 gives 220 Hz and key 21 gives 27.5 Hz.
        in.frequency = 440.0f * std::pow(2.0f, static_cast<float>(key - 69) / 12.0f);
        const float x = static_cast<float>(key - 45);
        // One exponential grows towards the treble and the other towards the bass. The sum is
        // 1.5e-4 at key 45, close to its minimum, about 4.6e-4 at key 21 and about 3.2e-3 at key
        // 108.
        in.inharmonicity = 1e-4f * (std::exp(0.055f * x) + 0.5f * std::exp(-0.09f * x));
        in.pitch = static_cast<float>(key);
        // Keys 21 to 28 have one string, 29 to 42 two, and 43 upwards three.
        const size_t strings = key < 29 ? 1 : key < 43 ? 2 : 3;
        in.unisonDetune.assign(strings, 0.0f);
        // Gives -0.4 for one string, -0.4 and 0 for two, and -0.4, 0 and 0.4 for three.
        for (size_t i = 0; i < strings; ++i) in.unisonDetune[i] = 0.4f * static_cast<float>(i) - 0.4f;
        in.unisonInharmonicitySpread = 1.0f;
        in.engineRate = 48000.0f;
        in.maxModeFrequency = 12000.0f;
        in.slowModeDecayRatio = 4.0f;
        in.couplingRandomDepth = 0.05f;
        in.directSoundDb = 6.0f;
        in.bumpFrequency = 3000.0f;
        in.bumpBandwidth = 800.0f;
        in.bumpGainDb = 2.0f;
        in.spectrum = &spectrum;
        in.lossCurves = &losses;
        in.bridge.impedance = 2000.0f;
        in.bridge.cutoffFrequency = 4000.0f;
        in.bridge.qFactor = 3.0f;
        in.bridge.phaseCurve = &phaseCurve;
        in.bridge.resonanceFrequencies = &resonanceFrequencies;
        in.bridge.resonanceGains = &resonanceGains;
        return in;
    }
};

void BM_ModalThreeStringNote(benchmark::State& state) {
    const KeyboardFixture keyboard;
    const ModalInputs in = keyboard.note(69);
    // Declared outside the loop because the partial count is read from the last result afterwards.
    ModeTable table;
    const char* why = nullptr;
    for (auto _ : state) {
        const bool ok = solveNoteModes(in, table, &why);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(table.amplitudes.values.data());
    }
    state.counters["partials"] = static_cast<double>(table.partials());
}

// One iteration solves all 88 keys. Inputs are prepared beforehand, and each note has its own
// table so that the modes, strings times partials, can be totalled after the timing.
void BM_ModalAllNotes(benchmark::State& state) {
    const KeyboardFixture keyboard;
    std::vector<ModalInputs> notes;
    for (int key = 21; key <= 108; ++key) notes.push_back(keyboard.note(key));
    std::vector<ModeTable> tables(notes.size());
    const char* why = nullptr;
    for (auto _ : state) {
        for (size_t i = 0; i < notes.size(); ++i) {
            const bool ok = solveNoteModes(notes[i], tables[i], &why);
            benchmark::DoNotOptimize(ok);
        }
        // Makes the compiler treat the tables as read, so their writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    size_t modes = 0;
    for (const ModeTable& t : tables) modes += t.strings() * t.partials();
    state.counters["modes"] = static_cast<double>(modes);
}

// One period is 48000 / 27.5 = 1745.45 samples; two make 3490.9, cut to whole samples.
constexpr size_t kAlignmentBuffer = 3490;  // two periods of 27.5 Hz at 48 kHz

// Returns true when the AVX2 form is asked for on a processor that lacks it. The caller must then
// return at once: running the kernel would execute instructions the processor does not have.
bool skipWithoutAvx2(benchmark::State& state) {
    if (state.range(0) == 1 && !modal::detail::wideKernels()) {
        state.SkipWithError("no AVX2 on this processor");
        return true;
    }
    return false;
}

// The three sines of a three-string partial.
void BM_ModalDecayingSines(benchmark::State& state) {
    if (skipWithoutAvx2(state)) return;
    // Chosen before the loop, so the choice itself is not timed and both forms are called through
    // the same kind of pointer.
    const auto kernel =
        state.range(0) == 1 ? modal::detail::sumDecayingSinesAvx2 : modal::detail::sumDecayingSinesPlain;
    // The third values differ by at most 0.0002, as for strings almost in unison.
    const modal::DecayingSine sines[] = {{0.5, 1e-4, 0.2}, {0.3, 2e-4, 0.2001}, {0.3, 3e-4, 0.1999}};
    std::vector<double> out(kAlignmentBuffer, 0.0);
    for (auto _ : state) {
        kernel(out.data(), out.size(), sines, 3);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_ModalAccumulate(benchmark::State& state) {
    if (skipWithoutAvx2(state)) return;
    const auto kernel = state.range(0) == 1 ? modal::detail::addScaledAvx2 : modal::detail::addScaledPlain;
    std::vector<double> acc(kAlignmentBuffer, 0.0), src(kAlignmentBuffer, 1e-3);
    for (auto _ : state) {
        // The destination starts one element into its buffer, which takes it off the alignment of
        // the allocation. The length is one shorter to match, or the last write would pass the
        // end; the item count below uses the same 3489.
        kernel(acc.data() + 1, src.data(), -1.0, acc.size() - 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (acc.size() - 1)));
}

void BM_ModalLargestMagnitude(benchmark::State& state) {
    if (skipWithoutAvx2(state)) return;
    const auto kernel =
        state.range(0) == 1 ? modal::detail::indexOfMaxMagnitudeAvx2 : modal::detail::indexOfMaxMagnitudePlain;
    std::vector<double> v(kAlignmentBuffer);
    // A decaying sine whose largest magnitude, about 0.86, comes near index 147. The scan still
    // has to cover all 3490 values, since a larger one could follow.
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::sin(0.01 * static_cast<double>(i)) * std::exp(-1e-3 * i);
    // The index is the kernel's only result, so it has to be kept alive or the call could be
    // optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(kernel(v.data(), v.data() + v.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}

}  // namespace

BENCHMARK(BM_ModalDecayingSines)->Arg(0)->Arg(1);
BENCHMARK(BM_ModalAccumulate)->Arg(0)->Arg(1);
BENCHMARK(BM_ModalLargestMagnitude)->Arg(0)->Arg(1);
BENCHMARK(BM_ModalThreeStringNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModalAllNotes)->Unit(benchmark::kMillisecond);
