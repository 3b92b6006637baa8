// SPDX-License-Identifier: GPL-3.0-or-later
// The velocity maps' curve view (VelocityComponent): one of the note-on
// (parameter 101), note-off (102) and sustain-pedal (103) maps at a time,
// its picture the layout state of that map. Its menu adds the map's
// presets under "Preset" and the three maps under "View" (the shown one
// ticked). The velocities being played light the column of their value for
// about two seconds: received note-ons on the note-on map, note-offs on the
// note-off map (velocity 0 as 0.5), the on-screen keyboard's events of the
// map's kind, and on the sustain map the Sustain Pedal's position when a
// hub notification finds it moved. A line fades over 21 ticks of 100 ms;
// the view repaints only while a line lives.
// Threads: message
//     VelocityComponent view(&pageLink, graphic.findSection("velocity", false, false));
//     view.showMap(1);   // the note-off map, lines cleared
#pragma once

#include "editor/effects/curve_view.h"

#include <vector>

namespace qndl {

class VelocityComponent : public EquVelCommonComponent, private juce::Timer {
public:
    enum : int { kFirstPresetItem = 1000, kFirstMapItem = 5000 };
    static constexpr unsigned kFreshHit = 21;

    VelocityComponent(UILink* parent, const XUIElement& section);
    ~VelocityComponent() override;

    // Maps 0..2 (note on, note off, sustain pedal).
    void showMap(int index);
    int getMapIndex() const { return mapIndex; }

    void applyThemeColours() override;
    void resetCurve() override;
    void editPoint(const ParamRef& keyRef, const ParamRef& valueRef) override;
    void addMenuItems(juce::PopupMenu& menu) override;
    void menuItemChosen(int itemId) override;

    void paramsChanged(const ParamGroupMask& groups) override;
    void midiEventsReceived(const std::vector<TimedMidiMsg>& events) override;
    void keyboardMidiSent(const EngineEvent& event) override;
    void timerCallback() override;
    void paint(juce::Graphics& g) override;

    // One counter per pixel column of the graph area, plus one.
    const std::vector<unsigned>& getHitCounters() const { return hitCounters; }
    // Whether the last tick found a line alive (and so repainted).
    bool didLastTickRepaint() const { return lastTickRepainted; }
    // The colour of a line whose counter is c (above 0).
    static juce::Colour hitLineColour(unsigned c);

private:
    void markHit(float v);
    void clearHits();
    void storeMapCurve(const std::vector<float>& keys, const std::vector<float>& values);

    int mapIndex = 0;
    std::vector<unsigned> hitCounters;
    float lastSustainValue = 0.0f;
    bool lastTickRepainted = false;
};

}  // namespace qndl
