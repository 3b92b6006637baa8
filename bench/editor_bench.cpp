// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's costs on the message thread, with the plug-in's own
// processor over the built bundle (LUMO_BUNDLE_FOLDER, else <build>/bundle):
// building the editor the first time in the process (pictures loaded and
// cut) and again (warm caches), one paint of the whole editor per theme,
// one tick of the shared animation timer with every widget animating, and
// the hub fan-out of one slider drag step, the options dialog's MIDI page
// over 100 rules and a batch of 1024 events reaching its latest-events
// list, the presets menu's construction over 1000 and 5000 user presets (a
// scratch user folder, LUMO_USER_DATA_DIR), a preset save that rotates
// three backups, the curve grid's pixel tables of a 600 x 200 area on a
// logarithmic axis, the effects page built with its six parts and one
// reverb-settings notice (group 94) through its listeners, the equaliser
// view's paint over 999 points (paths rebuilt), a paste of 999 points and
// a velocity-view tick with every column lit, and the sound recording
// window's placement views: each view's paint per theme, a microphone drag
// step (the three views laid out and painted) and a smooth-scroll step; the
// window's opening, the mixer's meter refresh of 25 cells on group 92 and a
// relative-slider step over nine routes with that refresh. Needs a display
// (xvfb-run).
#include "editor/editor_component.h"
#include "editor/effects/curve_page.h"
#include "editor/effects/effects_page.h"
#include "editor/effects/equaliser_view.h"
#include "editor/effects/velocity_view.h"
#include "editor/main_window/main_window.h"
#include "editor/main_window/param_slider.h"
#include "editor/note_edit_pairs.h"
#include "editor/note_editors/note_bar_graph.h"
#include "editor/note_editors/note_edit_drawing.h"
#include "editor/note_editors/note_param_window.h"
#include "editor/note_editors/spectrum_selector.h"
#include "editor/note_editors/spectrum_window.h"
#include "editor/options/addon_file_entry.h"
#include "editor/options/cpu_load_meter.h"
#include "editor/options/cpu_sub_panel.h"
#include "editor/options/options_midi_page.h"
#include "editor/options/options_perf_page.h"
#include "editor/preset_manager/preset_list_model.h"
#include "editor/preset_manager/preset_manager_window.h"
#include "editor/preset_manager/preset_search_box.h"
#include "editor/param_popup/curve_grid.h"
#include "editor/sound_recording/placement_panel.h"
#include "editor/sound_recording/sound_recording_window.h"
#include "editor/window_messages.h"
#include "gui/detachable_window_manager.h"
#include "editor/toolbar/preset_backups.h"
#include "editor/toolbar/presets_menu.h"
#include "editor/ui_manager.h"
#include "formats/preset/fxp_file.h"
#include "formats/preset/preset_ops.h"
#include "gui/message_presenter.h"
#include "presets/preset_library.h"
#include "presets/preset_order.h"
#include "presets/presets_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/clipboard_access.h"
#include "gui/xui_description.h"
#include "midi/mapping_set.h"
#include "params/records/interpolated_data.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_interpolators.h"
#include "plugin/processor.h"
#include "tools/ui_gallery/editor_shots.h"
#include "tools/ui_gallery/note_edit_shots.h"
#include "tools/ui_gallery/options_shots.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace qndl {
namespace {

// A scratch user folder, made before the library first looks at it.
juce::File scratchUserFolder() {
    static const juce::File folder = [] {
        juce::File f = juce::File::createTempFile("lumo-editor-bench");
        (void)f.createDirectory();
        ::setenv("LUMO_USER_DATA_DIR", f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    return folder;
}

struct World {
    World() {
        if (std::getenv("LUMO_BUNDLE_FOLDER") == nullptr) ::setenv("LUMO_BUNDLE_FOLDER", LUMO_BENCH_BUNDLE, 1);
        (void)scratchUserFolder();
        processor = createLumoProcessor();
        plugin = dynamic_cast<SonavireJucePlugin*>(processor.get());
        plugin->ensureStarted();
        ui = plugin->uiManager();
    }
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor;
    SonavireJucePlugin* plugin = nullptr;
    SonavireUIManager* ui = nullptr;
};

World& world() {
    static World instance;
    return instance;
}

void BM_EditorBuildCold(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
        benchmark::DoNotOptimize(editor.get());
    }
}
// The first editor of the process: once.
BENCHMARK(BM_EditorBuildCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditorBuildWarm(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
        benchmark::DoNotOptimize(editor.get());
    }
}
BENCHMARK(BM_EditorBuildWarm)->Unit(benchmark::kMillisecond);

const char* const kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};

void BM_EditorPaint(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    applyEditorFixture(*w.ui);
    w.ui->layout()->setTheme(kThemes[state.range(0)]);
    juce::Image canvas(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(canvas);
        editor->paintEntireComponent(g, true);
    }
    state.SetLabel(kThemes[state.range(0)]);
    w.ui->layout()->setTheme("default");
}
BENCHMARK(BM_EditorPaint)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_AnimationTickOfAll(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    applyEditorFixture(*w.ui);
    for (auto _ : state) {
        editor->shakeMainWindow();  // the main window animates too
        AnimationTimerManager::runOneTick();
    }
}
BENCHMARK(BM_AnimationTickOfAll)->Unit(benchmark::kMicrosecond);

void BM_SliderDragFanOut(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    XUIParamSlider* volume = editor->mainWindow()->volumeSlider();
    for (auto _ : state) volume->notifyParamGroupChanged(true, group::kAllButStatusFigures);
}
BENCHMARK(BM_SliderDragFanOut)->Unit(benchmark::kMicrosecond);

void BM_EffectsPageBuild(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    MainWindowComponent& main = *editor->mainWindow();
    const XUIElement section = w.ui->layout()->getRootElement().findSection("main", false, false).findSection(
        "effects", false, false);
    for (auto _ : state) {
        EffectsPanel page(&main, section);
        benchmark::DoNotOptimize(page.effectList());
    }
}
BENCHMARK(BM_EffectsPageBuild)->Unit(benchmark::kMicrosecond);

void BM_EffectsReverbNotice(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    ParamGroupMask reverb;
    reverb.setGroup(ReverbSubPanel::kReverbSettings);
    for (auto _ : state) w.ui->broadcastParamChanges(reverb);
}
BENCHMARK(BM_EffectsReverbNotice)->Unit(benchmark::kMicrosecond);

// The placement panel over the processor's editor side, microphones 1, 2
// and 4 on.
struct PlacementBench {
    explicit PlacementBench(World& w)
        : panel(w.ui, w.ui->layout()->getRootElement()
                          .findSection("main", false, false)
                          .findSection("output", false, false)
                          .findSection("output_upper_panel", false, false)) {
        Aup& aup = w.ui->aup();
        {
            const AupLock lock(aup, aup_level::kAll);
            aup.userValues().outputMode = 3;
            for (std::size_t n = 0; n < aup.userValues().mics.size(); ++n)
                aup.userValues().mics[n].enabled = n == 0 || n == 1 || n == 3 ? 1 : 0;
        }
        ParamGroupMask groups;
        groups.setGroup(92);
        w.ui->broadcastParamChanges(groups);
    }
    SR2DView& view(int i) {
        if (i == 0) return panel.topView();
        if (i == 1) return panel.frontView();
        return panel.miniView();
    }
    static void paintInto(SR2DView& view) {
        juce::Image canvas(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g(canvas);
        view.paint(g);
    }
    MicPlacementComponent panel;
};

const char* const kPlacementViews[] = {"top-down", "front", "mini"};

void BM_PlacementViewPaint(benchmark::State& state) {
    World& w = world();
    w.ui->layout()->setTheme(kThemes[state.range(1)]);
    PlacementBench bench(w);
    SR2DView& view = bench.view(static_cast<int>(state.range(0)));
    juce::Image canvas(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(canvas);
        view.paint(g);
    }
    state.SetLabel(std::string(kPlacementViews[state.range(0)]) + " " + kThemes[state.range(1)]);
    w.ui->layout()->setTheme("default");
}
BENCHMARK(BM_PlacementViewPaint)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4, 5}})->Unit(benchmark::kMicrosecond);

void BM_PlacementDragStep(benchmark::State& state) {
    World& w = world();
    PlacementBench bench(w);
    SR2DView& top = bench.panel.topView();
    const juce::Point<float> m = top.micMarkers.front().position;
    const int x = juce::roundToInt(m.x), y = juce::roundToInt(m.y);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    top.pressAt(x, y, left);
    int step = 0;
    for (auto _ : state) {
        top.dragTo(x + (step++ % 2), y, left);
        for (int i = 0; i < 3; ++i) PlacementBench::paintInto(bench.view(i));
    }
    top.releaseAt(x, y, left);
}
BENCHMARK(BM_PlacementDragStep)->Unit(benchmark::kMicrosecond);

void BM_PlacementScrollStep(benchmark::State& state) {
    World& w = world();
    PlacementBench bench(w);
    SR2DMiniView& mini = bench.panel.miniView();
    float direction = 1.0f;
    for (auto _ : state) {
        mini.scrollBy(0.5f * direction, 0.0f);
        direction = -direction;
        mini.timerCallback();
    }
}
BENCHMARK(BM_PlacementScrollStep)->Unit(benchmark::kMicrosecond);

// The window over an open editor, in the microphones mode.
struct RecordingWindowBench {
    explicit RecordingWindowBench(World& w) : editor(w.ui->createEditor()) {
        (void)ParamRef::setInt(ParamRef(87), &w.ui->aup(), 3);
        editor->handleMessage(ShowSoundRecordingWindowMsg(window_mode::kShow));
        auto* entry = w.ui->windowManager()->findEntryByName("Sound Recording");
        window = entry != nullptr ? dynamic_cast<SoundRecordingComponent*>(entry->content.get()) : nullptr;
    }
    ~RecordingWindowBench() { editor->handleMessage(ShowSoundRecordingWindowMsg(window_mode::kHide)); }
    std::unique_ptr<SonavireJuceGUI> editor;
    SoundRecordingComponent* window = nullptr;
};

void BM_RecordingWindowOpen(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    for (auto _ : state) {
        editor->handleMessage(ShowSoundRecordingWindowMsg(window_mode::kShow));
        editor->handleMessage(ShowSoundRecordingWindowMsg(window_mode::kHide));
    }
}
BENCHMARK(BM_RecordingWindowOpen)->Unit(benchmark::kMillisecond);

void BM_MixerMeterRefresh(benchmark::State& state) {
    World& w = world();
    RecordingWindowBench bench(w);
    MixerMatrix& matrix = bench.window->lowerPanel().mixerMatrix();
    ParamGroupMask routes;
    routes.setGroup(92);
    for (auto _ : state) matrix.paramsChanged(routes);
}
BENCHMARK(BM_MixerMeterRefresh)->Unit(benchmark::kMicrosecond);

void BM_RelativeSliderStepNineRoutes(benchmark::State& state) {
    World& w = world();
    RecordingWindowBench bench(w);
    MixerMatrix& matrix = bench.window->lowerPanel().mixerMatrix();
    const juce::Point<int> from = matrix.cell(6).getBounds().getCentre(), to = matrix.cell(18).getBounds().getCentre();
    matrix.pressAt(from.x, from.y, {});
    matrix.releaseAt(to.x, to.y, from.x, from.y);
    CustomSlider* level = bench.window->lowerPanel().mixerSettings().levelSlider();
    double offset = 0.5;
    for (auto _ : state) {
        level->setValue(offset, true);  // writes nine routes, announces 92: the meters refresh
        offset = -offset;
    }
}
BENCHMARK(BM_RelativeSliderStepNineRoutes)->Unit(benchmark::kMicrosecond);

void BM_CurveGridPixelTables(benchmark::State& state) {
    const auto hertz = ParamLogInterpolator::create(20.0, 20000.0);
    const auto decibels = ParamPowInterpolator::createLinear(-24.0, 24.0);
    CurveGrid grid(hertz.get(), decibels.get());
    grid.setGridArea({8, 8, 600, 200});
    for (auto _ : state) {
        grid.updatePixelTables();
        benchmark::DoNotOptimize(grid.columns().data());
    }
}
BENCHMARK(BM_CurveGridPixelTables)->Unit(benchmark::kMicrosecond);

// The equaliser text of 999 points, log-spaced over the axis, gains in a
// wave shifted by the offset (dB).
juce::String equaliserText(float offset) {
    juce::String keys, gains;
    for (int i = 0; i < 999; ++i) {
        const double hz = 60.0 * std::pow(14000.0 / 60.0, i / 998.0);
        keys << (i ? ", " : "") << juce::String(hz, 2);
        gains << (i ? ", " : "") << juce::String(12.0 * std::sin(i * 0.05) + offset, 1);
    }
    return "Equalizer = [" + keys + "; " + gains + "]";
}

void BM_CurveViewPaint999Points(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    EqualizerComponent& view = *editor->mainWindow()->equalizerVelocityPanel()->equalizerView();
    MemoryClipboard clipboard;
    clipboard.text = equaliserText(0.0f);
    view.pasteCurveFromClipboard();
    juce::Image canvas(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state) {
        view.getEditor()->invalidatePaths();
        juce::Graphics g(canvas);
        view.paintEntireComponent(g, true);
    }
    state.SetLabel(juce::String(static_cast<int>(view.getCurve().pointCount())).toStdString() + " points");
}
BENCHMARK(BM_CurveViewPaint999Points)->Unit(benchmark::kMicrosecond);

void BM_CurvePaste999Points(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    EqualizerComponent& view = *editor->mainWindow()->equalizerVelocityPanel()->equalizerView();
    MemoryClipboard clipboard;
    const juce::String texts[2] = {equaliserText(1.0f), equaliserText(-1.0f)};
    int n = 0;
    for (auto _ : state) {
        clipboard.text = texts[n++ & 1];  // a new curve every time: each paste stores and announces
        view.pasteCurveFromClipboard();
    }
}
BENCHMARK(BM_CurvePaste999Points)->Unit(benchmark::kMicrosecond);

void BM_VelocityTickAllColumnsLit(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    VelocityComponent& view = *editor->mainWindow()->equalizerVelocityPanel()->velocityView();
    const size_t n = view.getHitCounters().size();
    EngineEvent hit;
    hit.type = view.getMapIndex();
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            hit.value = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            view.keyboardMidiSent(hit);
        }
        view.timerCallback();
    }
    state.SetLabel(std::to_string(n) + " columns lit, then one tick");
}
BENCHMARK(BM_VelocityTickAllColumnsLit)->Unit(benchmark::kMicrosecond);

// The options dialog's MIDI page over a set of 100 rules (its list shows
// the rows that fit).
void BM_MidiPageBuild100Rules(benchmark::State& state) {
    World& w = world();
    MidiMappingSet set;
    set.setName("Bench rules");
    for (int i = 0; i < 100; ++i)
        set.addMapping({MidiMsg(MidiMsg::Controller, i % 128, 0, 7, i % 16),
                        MidiMappingActionData::makeSetParameter(ParamRef(1), 0.0f, 1.0f)},
                       false);
    set.sortAndUpdateDigest();
    {
        const AupLock lock(w.ui->aup(), aup_level::kLists);
        w.ui->aup().mappingSet().assign(set);
    }
    for (auto _ : state) {
        auto page = std::make_unique<MidiPanel>(w.ui);
        page->ruleList().updateContent();
        benchmark::DoNotOptimize(page.get());
    }
}
BENCHMARK(BM_MidiPageBuild100Rules)->Unit(benchmark::kMillisecond);

// A batch of 1024 MIDI events reaching the open latest-events list.
void BM_LatestEventsBatch1024(benchmark::State& state) {
    World& w = world();
    auto page = std::make_unique<MidiPanel>(w.ui);
    std::vector<TimedMidiMsg> batch;
    for (int i = 0; i < 1024; ++i) batch.push_back({MidiMsg(MidiMsg::NoteOn, 36 + i % 60, 100, 7, 0), 0.001 * i});
    for (auto _ : state) w.ui->addLatestMidiEvents(batch);
    benchmark::DoNotOptimize(page->latestEvents().getNumRows());
}
BENCHMARK(BM_LatestEventsBatch1024)->Unit(benchmark::kMicrosecond);

// The options dialog's performance page (its three blocks, the rate list
// and the load meter).
void BM_PerfPageBuild(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        auto page = std::make_unique<PerfPanel>(w.ui);
        benchmark::DoNotOptimize(page.get());
    }
}
BENCHMARK(BM_PerfPageBuild)->Unit(benchmark::kMicrosecond);

// One repaint of the audio-load meter at its layout width (258 px) over a
// full history.
void BM_LoadMeterRepaint258(benchmark::State& state) {
    World& w = world();
    applyPerfPageFixture(*w.ui);
    auto page = std::make_unique<PerfPanel>(w.ui);
    CpuAudioLoad& meter = page->cpuPanel().loadMeter();
    juce::Image image(juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(image);
        meter.paint(g);
    }
    benchmark::DoNotOptimize(image.getPixelAt(1, 1));
}
BENCHMARK(BM_LoadMeterRepaint258)->Unit(benchmark::kMicrosecond);

// The add-on list's rows made from a library of 50 data files and 200
// instruments (four a file), sorted.
void BM_AddonListRefresh50Files200Instruments(benchmark::State& state) {
    std::vector<InstrumentEntry> instruments;
    std::vector<DataFileEntry> files;
    for (int f = 0; f < 50; ++f) {
        const std::string path = "/home/pianist/Addons/Addon " + std::to_string(f) + ".snv";
        DataFileEntry file;
        file.path = FilePath(path, true);
        file.texts = {"An add-on with <b>four</b> instruments", std::to_string(f % 7), f % 5};
        file.loading = 0;
        files.push_back(file);
        for (int i = 0; i < 4; ++i) {
            InstrumentEntry entry;
            entry.id = {"Instrument " + std::to_string(f * 4 + i), i % 2 == 0 ? "A" : "B", "Instrument"};
            entry.dataFilePath = file.path;
            instruments.push_back(entry);
        }
    }
    for (auto _ : state) {
        std::vector<AddonFileEntry> rows = buildAddonEntries(instruments, files);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_AddonListRefresh50Files200Instruments)->Unit(benchmark::kMicrosecond);

// Menus are recorded as dismissed: the benchmark times their construction.
struct DismissingPresenter : MessagePresenter {
    void showMessage(MessageIcon, const juce::String&, const juce::String&) override {}
    void showMenu(const juce::PopupMenu&, juce::Component*, std::function<void(int)> callback) override {
        if (callback) callback(0);
    }
};

// Fills the bank "Bench" with `count` user presets made from the first
// library preset.
void fillBenchBank(World& w, int count) {
    PresetsManager& library = w.plugin->getPresetsManager();
    const FilePath folder = getUserPresetsFolder().childFolder("Bench");
    (void)folder.createFolders();
    Preset preset = *library.getPreset(0);
    for (int i = 0; i < count; ++i) {
        preset.info.name = "Bench " + std::to_string(i);
        FilePath file = folder;
        file.setFileName(preset.info.name + ".fxp");
        if (file.exists()) continue;
        std::string error;
        saveFxp(preset, file.toString(), error);
    }
    library.refresh(true);
}

void BM_PresetsMenuBuild(benchmark::State& state) {
    World& w = world();
    fillBenchBank(w, static_cast<int>(state.range(0)));
    DismissingPresenter presenter;
    MessagePresenter* previous = setMessagePresenter(&presenter);
    for (auto _ : state) showPresetsMenu(*w.ui, nullptr, true, nullptr);
    setMessagePresenter(previous);
    state.counters["presets"] = static_cast<double>(w.plugin->getPresetsManager().presets.size());
}
BENCHMARK(BM_PresetsMenuBuild)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A mapping set of 100 rules, each loading one of the bench presets.
void installLoadRules(World& w) {
    MidiMappingSet set;
    set.setName("Bench loads");
    for (int i = 0; i < 100; ++i)
        set.addMapping({MidiMsg(MidiMsg::Controller, i % 128, 0, 7, i % 16),
                        MidiMappingActionData::makeLoadPreset("Bench", "Bench " + std::to_string(i * 7))},
                       false);
    set.sortAndUpdateDigest();
    const AupLock lock(w.ui->aup(), aup_level::kLists);
    w.ui->aup().mappingSet().assign(set);
}

// An editor with the preset manager window's content over it.
struct OpenPresetManager {
    explicit OpenPresetManager(World& w)
        : editor(w.ui->createEditor()), content(createPresetManagerWindow(editor.get())) {}
    ObfPMComp* window() const { return dynamic_cast<ObfPMComp*>(content.get()); }
    std::unique_ptr<SonavireJuceGUI> editor;
    std::unique_ptr<juce::Component> content;
};

// One keystroke in the preset manager's search box: the list rebuilt over
// the library and the 100-rule set, the live row looked for.
void BM_PresetListKeystroke(benchmark::State& state) {
    World& w = world();
    fillBenchBank(w, static_cast<int>(state.range(0)));
    installLoadRules(w);
    OpenPresetManager open(w);
    ObfPMComp* window = open.window();
    if (window == nullptr) {
        state.SkipWithError("no preset manager window in the layout");
        return;
    }
    juce::TextEditor& search = window->searchBox().editor();
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        search.setText(narrow ? "Bench 1" : "Bench", false);
        window->textEditorTextChanged(search);
    }
    search.setText("", false);
    window->textEditorTextChanged(search);
    state.counters["presets"] = static_cast<double>(w.plugin->getPresetsManager().presets.size());
}
BENCHMARK(BM_PresetListKeystroke)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Painting 100 visible rows of the preset manager's list.
void BM_PresetListPaint100Rows(benchmark::State& state) {
    World& w = world();
    fillBenchBank(w, 1000);
    OpenPresetManager open(w);
    ObfPMComp* window = open.window();
    if (window == nullptr) {
        state.SkipWithError("no preset manager window in the layout");
        return;
    }
    juce::ListBox& list = window->list();
    list.setSize(list.getWidth(), AvailablePresetsListBoxModel::rowHeight() * 100 + list.getHeaderComponent()->getHeight());
    list.updateContent();
    juce::Image canvas(juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(canvas);
        list.paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_PresetListPaint100Rows)->Unit(benchmark::kMillisecond);

void BM_SaveWithThreeBackups(benchmark::State& state) {
    World& w = world();
    const Preset preset = *w.plugin->getPresetsManager().getPreset(0);
    const std::string path = scratchUserFolder().getChildFile("Saved/Saved.fxp").getFullPathName().toStdString();
    std::string error;
    for (int i = 0; i < 4; ++i) (void)writePresetWithBackup(preset, path, error);
    for (auto _ : state) benchmark::DoNotOptimize(writePresetWithBackup(preset, path, error));
}
BENCHMARK(BM_SaveWithThreeBackups)->Unit(benchmark::kMicrosecond);

// The note edit window's background stretched to the largest window.
void BM_NoteBackgroundStretch(benchmark::State& state) {
    juce::Image picture(juce::Image::ARGB, 624, 206, true);
    picture.clear(picture.getBounds(), juce::Colours::darkgrey);
    for (auto _ : state) benchmark::DoNotOptimize(stretchBackground(picture, 2000, 1600));
}
BENCHMARK(BM_NoteBackgroundStretch)->Unit(benchmark::kMillisecond);

// One bar edited: the commit, the rebuild it announces and a paint of 88 keys.
void BM_NoteGraphCommitRebuildPaint(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    fillEngineKeys(w.ui->aup(), 88, 21.0f, 12, 39);
    std::unique_ptr<juce::Component> window(FineTuneComponent::create(findNoteEditParam(ParamRef(27)), w.ui));
    FTBarGraph& graph = *dynamic_cast<NoteParamFineTuneComponent&>(*window).graph();
    juce::Image canvas(juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    float value = 0.1f;
    for (auto _ : state) {
        value = value > 0.4f ? 0.1f : value + 0.01f;
        graph.bars[40].value = value;
        graph.commitBars();
        juce::Graphics g(canvas);
        graph.paintEntireComponent(g, true);
    }
}
BENCHMARK(BM_NoteGraphCommitRebuildPaint)->Unit(benchmark::kMicrosecond);

// The list menu's modified marks: the test of all 23 pairs.
void BM_NoteListModifiedMarks(benchmark::State& state) {
    World& w = world();
    fillEngineKeys(w.ui->aup(), 88, 21.0f, 12, 39);
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    for (auto _ : state)
        for (const NoteEditParam& pair : pairs) benchmark::DoNotOptimize(FineTuneComponent::isModified(*w.ui, pair));
}
BENCHMARK(BM_NoteListModifiedMarks)->Unit(benchmark::kMillisecond);

// The spectrum window's rail after an instrument change (127 keys, every
// note's partials again), and a rebuild that finds nothing changed.
void BM_SpectrumSelectorRebuild(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    fillEngineKeys(w.ui->aup(), 127, 1.0f, 12, 59);
    std::unique_ptr<juce::Component> window(FineTuneComponent::create(findNoteEditParam(ParamRef(24)), w.ui));
    FTProfileControlSelector& selector = dynamic_cast<SpectrumFineTuneComponent&>(*window).selector();
    const bool changing = state.range(0) != 0;
    for (auto _ : state) {
        if (changing) selector.instrumentId.variant += "x";
        selector.rebuild();
    }
    state.SetLabel(changing ? "instrument changed" : "unchanged");
}
BENCHMARK(BM_SpectrumSelectorRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One announcement of group 105 with both note windows open.
void BM_NoteWindowsHearAChange(benchmark::State& state) {
    World& w = world();
    std::unique_ptr<SonavireJuceGUI> editor(w.ui->createEditor());
    fillEngineKeys(w.ui->aup(), 88, 21.0f, 12, 39);
    std::unique_ptr<juce::Component> spectrum(FineTuneComponent::create(findNoteEditParam(ParamRef(24)), w.ui));
    std::unique_ptr<juce::Component> strike(FineTuneComponent::create(findNoteEditParam(ParamRef(27)), w.ui));
    FTBarGraph& graph = *dynamic_cast<NoteParamFineTuneComponent&>(*strike).graph();
    float value = 0.1f;
    for (auto _ : state) {
        value = value > 0.4f ? 0.1f : value + 0.01f;
        graph.bars[40].value = value;
        graph.commitBars();
    }
}
BENCHMARK(BM_NoteWindowsHearAChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qndl
