// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as the processor meets it, with the shipped concert grand
// (the build's bundle, its default preset "Concert"), at 44.1 kHz in blocks
// of 512 frames:
//
// BM_TimerTick: the processor's 10 ms timer work (parameter sync and
// broadcast, CPU history, the latest MIDI events, undo and host automation)
// per tick while the host moves the volume (its broadcast reaches every
// widget) and a four-note chord is struck every 20 ticks: 0 with the
// editor closed, 1 with the editor open (main window and keyboard), 2 with
// the preset manager open too. The blocks between ticks are not timed.
//
// BM_OfflineRender: a 10 s offline render of a chord (the timer work every
// 10 ms of audio, as a host's message thread runs it), 0 without an editor
// and 1 with the editor open (its animation ticks every 40 ms of audio);
// reported as the real-time factor.
//
// BM_CreateEditorToFirstPaint: createEditor until the whole editor has been
// painted once (warm picture cache; the first editor of the process is
// built before the timing starts).
//
// Needs a display (xvfb-run) for the preset manager's window.
#include "bench/shipped_grand.h"
#include "editor/editor_component.h"
#include "editor/ui_manager.h"
#include "editor/window_messages.h"
#include "gui/animation_timer_manager.h"
#include "plugin/processor.h"
#include "tests/support/message_pump.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>

namespace qndl {
namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

juce::JUCEApplicationBase* noApplication() { return nullptr; }

// As a program of its own, JUCE sets up the X connection with error
// handlers: a bare virtual display has no window manager's properties.
// Before the first window.
const bool kProgram = (juce::JUCEApplicationBase::createInstance = &noApplication, true);

std::unique_ptr<SonavireJucePlugin> shippedProcessor(benchmark::State& state, bool offline) {
    std::unique_ptr<juce::AudioProcessor> made = createLumoProcessor();
    std::unique_ptr<SonavireJucePlugin> p(dynamic_cast<SonavireJucePlugin*>(made.release()));
    p->setNonRealtime(offline);
    p->prepareToPlay(kRate, kBlock);
    if (p->uiManager() == nullptr || !p->uiManager()->canOpenEditor()) {
        state.SkipWithError("the shipped instrument or its layout does not load (build the bundle first)");
        return nullptr;
    }
    return p;
}

juce::MidiBuffer chord() {
    juce::MidiBuffer midi;
    for (const int note : {48, 60, 64, 67}) midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(80)), 0);
    return midi;
}

void BM_TimerTick(benchmark::State& state) {
    const int open = static_cast<int>(state.range(0));
    const bench::ShippedGrand world;
    std::unique_ptr<SonavireJucePlugin> p = shippedProcessor(state, false);
    if (p == nullptr) return;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (open > 0) editor.reset(p->createEditor());
    if (open > 1) {
        p->uiManager()->showPresetManagerWindow(window_mode::kShow);
        test::runPendingMessages();
    }
    juce::AudioBuffer<float> buffer(2, kBlock);
    const juce::MidiBuffer struck = chord();
    juce::AudioProcessorParameter* volume = p->getParameters()[0];
    for (juce::AudioProcessorParameter* parameter : p->getParameters())
        if (parameter->getName(100).containsIgnoreCase("Volume")) volume = parameter;
    int block = 0;
    for (auto _ : state) {
        state.PauseTiming();
        juce::MidiBuffer midi = (block % 20) == 0 ? struck : juce::MidiBuffer();
        volume->setValueNotifyingHost((block++ % 2) == 0 ? 0.7f : 0.75f);
        p->processBlock(buffer, midi);
        state.ResumeTiming();
        p->timerCallback();
    }
    editor.reset();
}
BENCHMARK(BM_TimerTick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_OfflineRender(benchmark::State& state) {
    const bool withEditor = state.range(0) != 0;
    constexpr double kSeconds = 10.0;
    const bench::ShippedGrand world;
    std::unique_ptr<SonavireJucePlugin> p = shippedProcessor(state, true);
    if (p == nullptr) return;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (withEditor) editor.reset(p->createEditor());
    juce::AudioBuffer<float> buffer(2, kBlock);
    double rendered = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        juce::MidiBuffer midi = chord();
        double sinceTick = 0.0;
        double sinceAnimation = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (double t = 0.0; t < kSeconds; t += kBlock / kRate) {
            p->processBlock(buffer, midi);
            midi.clear();
            sinceTick += kBlock / kRate;
            sinceAnimation += kBlock / kRate;
            if (sinceTick >= 0.01) {
                p->timerCallback();
                sinceTick = 0.0;
            }
            if (withEditor && sinceAnimation >= 0.04) {
                AnimationTimerManager::runOneTick();
                sinceAnimation = 0.0;
            }
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rendered += kSeconds;
    }
    state.counters["realtime_factor"] = wall > 0.0 ? rendered / wall : 0.0;
    editor.reset();
}
BENCHMARK(BM_OfflineRender)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CreateEditorToFirstPaint(benchmark::State& state) {
    const bench::ShippedGrand world;
    std::unique_ptr<SonavireJucePlugin> p = shippedProcessor(state, false);
    if (p == nullptr) return;
    delete p->createEditor();  // the picture cache is filled once per process
    for (auto _ : state) {
        std::unique_ptr<juce::AudioProcessorEditor> editor(p->createEditor());
        juce::Image canvas(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g(canvas);
        editor->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(canvas.getPixelAt(1, 1));
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateEditorToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qndl
