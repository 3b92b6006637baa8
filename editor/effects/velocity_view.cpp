// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/velocity_view.h"

#include "params/engine/engine_event.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qndl {
namespace {

// Shows one of three velocity curves at a time and marks incoming velocities on it as fading
// vertical lines. mapIndex ties it together: it selects the parameter (101 plus the index), the
// presets, the reset curve and the events that count as hits. Curve changes are stored and
// announced, and paramsChanged then reloads the graph. Hits from MIDI, the keyboard or the sustain
// pedal end in markHit, which sets a counter per pixel column; the timer counts these down and
// paint draws them.
constexpr int kFirstMapParam = 101;
constexpr int kVelocityGroup = 30;
constexpr int kSustainPedalParam = 1;
constexpr int kMapCount = 3;
// Map numbers double as event types: paramsChanged puts this one into an event, and
// keyboardMidiSent compares an event's type with mapIndex. They can't be renumbered on their own.
constexpr int kSustainMap = 2;
constexpr int kNoteOffMap = 1;
constexpr int kTickMs = 100;

const char* const kMapNames[kMapCount] = {"Note-on velocity map", "Note-off velocity map",
                                          "Sustain pedal velocity map"};

// Keys and values pair up by index and must have the same length.
struct MapPreset {
    const char* name;
    std::vector<float> keys;
    std::vector<float> values;
};

// Eight points along x = (i / 7)^1.7, y = f(x).
template <typename Shape>
MapPreset curvedPreset(const char* name, Shape shape) {
    MapPreset preset{name, {}, {}};
    for (int i = 0; i < 8; ++i) {
        // The factor is 1/7, so i = 7 lands at about 1. The exponent crowds the points towards 0,
        // where the curves bend most: i = 1 gives x of about 0.037, i = 4 about 0.386.
        const float x = std::pow(static_cast<float>(i) * 0.14285715f, 1.7f);
        preset.keys.push_back(x);
        preset.values.push_back(shape(x));
    }
    return preset;
}

const std::vector<MapPreset>& noteOnPresets() {
    static const std::vector<MapPreset> presets{
        curvedPreset("Slow Keyboard", [](float x) { return std::sqrt(x); }),
        curvedPreset("Moderately Slow Keyboard", [](float x) { return std::pow(x, 0.7f); }),
        {"Normal Keyboard", {0, 1}, {0, 1}},
        curvedPreset("Moderately Fast Keyboard", [](float x) { return std::pow(x, 1.5f); }),
        curvedPreset("Fast Keyboard", [](float x) { return x * x; }),
    };
    return presets;
}

const std::vector<MapPreset>& noteOffPresets() {
    static const std::vector<MapPreset> presets{
        {"Safe Flat preset", {0, 1}, {1, 1}},
        {"Keyboard sending high Note-Off velocities", {0, 0.5f, 1}, {0, 1, 1}},
        {"Keyboard sending low Note-Off velocities", {0, 0.2f, 1}, {0.5f, 1, 1}},
    };
    return presets;
}

// The sustain map has no presets; the empty list makes the menu drop its preset section.
const std::vector<MapPreset>& presetsOf(int map) {
    static const std::vector<MapPreset> none;
    return map == 0 ? noteOnPresets() : map == kNoteOffMap ? noteOffPresets() : none;
}

// The index is not checked here; showMap keeps mapIndex within 0 to 2. The sustain curve is 0 up
// to 25/127 (about 0.2) and 1 from 95/127 (about 0.75).
const MapPreset& resetOf(int map) {
    static const std::array<MapPreset, kMapCount> resets{{
        {"", {0, 1}, {0, 1}},
        {"", {0, 1}, {1, 1}},
        {"", {0, 25.0f / 127.0f, 95.0f / 127.0f, 1}, {0, 0, 1, 1}},
    }};
    return resets[static_cast<size_t>(map)];
}

}  // namespace

VelocityComponent::VelocityComponent(UILink* parent, const XUIElement& section)
    : EquVelCommonComponent(parent, section) {
    startTimer(kTickMs);
    setParamRef(ParamRef(kFirstMapParam));
    applyThemeColours();
    // One counter for each pixel column of the graph, plus one.
    hitCounters.assign(static_cast<size_t>(getGraphArea().getWidth() + 1), 0u);
    setState(0);
}

VelocityComponent::~VelocityComponent() { stopTimer(); }

void VelocityComponent::showMap(int index) {
    if (index < 0 || index >= kMapCount) return;
    mapIndex = index;
    setParamRef(ParamRef(static_cast<std::uint16_t>(kFirstMapParam + index)));
    applyThemeColours();
    // Marks left from the previous map would be misread on the new one.
    clearHits();
    setState(index);
    repaint();
}

void VelocityComponent::applyThemeColours() {
    applyColours("velocity_line", "velocity_fill", "velocity_tic_hilight");
}

void VelocityComponent::storeMapCurve(const std::vector<float>& keys, const std::vector<float>& values) {
    InterpolatedData curve;
    // Reads values at each index of keys, so values must be at least as long.
    for (size_t i = 0; i < keys.size(); ++i) curve.insertPoint(keys[i], values[i]);
    storeAndAnnounce(curve, kVelocityGroup);
}

void VelocityComponent::resetCurve() {
    const MapPreset& reset = resetOf(mapIndex);
    storeMapCurve(reset.keys, reset.values);
}

void VelocityComponent::editPoint(const ParamRef& keyRef, const ParamRef& valueRef) {
    requestPointEdit("Velocity", "X", keyRef, "Y", valueRef);
}

void VelocityComponent::addMenuItems(juce::PopupMenu& menu) {
    const std::vector<MapPreset>& presets = presetsOf(mapIndex);
    if (!presets.empty()) {
        menu.addSectionHeader("Preset");
        for (size_t i = 0; i < presets.size(); ++i)
            menu.addItem(kFirstPresetItem + static_cast<int>(i), presets[i].name);
    }
    menu.addSectionHeader("View");
    for (int map = 0; map < kMapCount; ++map) menu.addItem(kFirstMapItem + map, kMapNames[map], true, map == mapIndex);
}

void VelocityComponent::menuItemChosen(int itemId) {
    if (itemId >= kFirstMapItem && itemId < kFirstMapItem + kMapCount) {
        // Choosing the map already shown keeps its marks, since showMap would clear them.
        if (itemId - kFirstMapItem != mapIndex) showMap(itemId - kFirstMapItem);
        return;
    }
    const std::vector<MapPreset>& presets = presetsOf(mapIndex);
    // Preset ids are the same for each map, so the answer is read against the list of the current
    // one. Ids below the range turn negative and are ignored.
    const int preset = itemId - kFirstPresetItem;
    if (preset >= 0 && preset < static_cast<int>(presets.size()))
        storeMapCurve(presets[static_cast<size_t>(preset)].keys, presets[static_cast<size_t>(preset)].values);
}

void VelocityComponent::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(kVelocityGroup)) reloadCurve();
    // Pedal marks matter only while the sustain map is shown.
    if (mapIndex != kSustainMap) return;
    float sustain = 0.0f;
    // Other parameter changes arrive here too; without the comparison each would mark the pedal's
    // resting position again.
    if (!ParamRef::getUnitValue(ParamRef(kSustainPedalParam), hub()->aup(), &sustain) || sustain == lastSustainValue)
        return;
    lastSustainValue = sustain;
    EngineEvent pedal;
    // Equals mapIndex at this point, so keyboardMidiSent lets the event through.
    pedal.type = kSustainMap;
    pedal.value = sustain;
    keyboardMidiSent(pedal);
}

void VelocityComponent::midiEventsReceived(const std::vector<TimedMidiMsg>& events) {
    // The sustain map takes nothing from MIDI here, as its marks come from the pedal parameter in
    // paramsChanged.
    const int wanted = mapIndex == 0 ? MidiMsg::NoteOn : mapIndex == kNoteOffMap ? MidiMsg::NoteOff : -1;
    if (wanted < 0) return;
    for (const TimedMidiMsg& event : events) {
        if (event.message.type != wanted) continue;
        // The largest value for the message's width: 7 bits give 127, so a value of 64 becomes
        // about 0.504. A width of 0 gives 0 and is kept out of the division.
        const float full = static_cast<float>((1u << event.message.bits) - 1u);
        float v = full > 0.0f ? static_cast<float>(event.message.value) / full : 0.0f;
        // A note-off with velocity 0 is marked mid-graph instead of at the left edge;
        // keyboardMidiSent does the same.
        if (mapIndex == kNoteOffMap && v == 0.0f) v = 0.5f;
        markHit(v);
    }
}

void VelocityComponent::keyboardMidiSent(const EngineEvent& event) {
    if (event.type != mapIndex) return;
    float v = event.value;
    if (mapIndex == kNoteOffMap && v == 0.0f) v = 0.5f;
    markHit(v);
}

void VelocityComponent::markHit(float v) {
    if (hitCounters.empty()) return;
    const size_t n = hitCounters.size();
    const float scaled = v * static_cast<float>(n);
    // With 201 columns, 0.5 gives 100.5 and so column 100, while 1.0 gives 201 and is held at 200.
    // Limiting before the conversion matters, because a float too large for the integer type has
    // no defined result. Negative values go to column 0.
    size_t column = scaled > 0.0f ? static_cast<size_t>(std::min(scaled, static_cast<float>(n - 1))) : 0;
    column = std::min(column, n - 1);
    // A repeated hit restarts the fade instead of adding to it.
    hitCounters[column] = kFreshHit;
}

void VelocityComponent::clearHits() {
    hitCounters.assign(static_cast<size_t>(getGraphArea().getWidth() + 1), 0u);
}

void VelocityComponent::timerCallback() {
    bool alive = false;
    for (unsigned& c : hitCounters)
        if (c > 0) {
            --c;
            // Set also when a counter has just reached 0, so one more repaint follows and erases
            // the line.
            alive = true;
        }
    lastTickRepainted = alive;
    if (alive) repaint();
}

juce::Colour VelocityComponent::hitLineColour(unsigned c) {
    // This is 0.075 per count: 10 gives an alpha of 0.75, 14 already exceeds 1 and is capped
    // below, and from 15 on the colour is brightened as well.
    const float a = static_cast<float>(c) * 0.05f * 1.5f;
    juce::Colour colour(0xff70c070);
    if (a > 1.1f) colour = colour.brighter((a - 1.1f) * 3.0f);
    return colour.withAlpha(std::min(a, 1.0f));
}

void VelocityComponent::paint(juce::Graphics& g) {
    // Drawn first, so that the hit lines lie on top.
    XUISection::paint(g);
    const juce::Rectangle<int>& area = getGraphArea();
    for (size_t i = 0; i < hitCounters.size(); ++i) {
        if (hitCounters[i] == 0) continue;
        g.setColour(hitLineColour(hitCounters[i]));
        g.fillRect(area.getX() + static_cast<int>(i), area.getY(), 2, area.getHeight());
    }
}

}  // namespace qndl
