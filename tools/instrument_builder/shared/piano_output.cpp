// SPDX-License-Identifier: GPL-3.0-or-later
// What every piano's output shares: the open strings' body that sounds
// with the sustain pedal, the room, the head filter, the output processor
// and the tremolo's phases; and the order a piano's parts are made in.
#include "tools/instrument_builder/shared/piano_parts.h"

#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/mode_levels.h"
#include "tools/instrument_builder/shared/unread_curves.h"

namespace qndl::instruments {

void setPianoBodyAndRoom(InstrumentData& d) {
    InstrumentExtras& e = d.instrumentExtras;
    // The open strings' body: the engine multiplies its comb taps by the
    // pedal's damper value, so it sounds only while the sustain pedal is
    // down, fed by the resonance bank (shared/piano_decay.cpp). A quarter second
    // of dense combs; the longest comb comes first (the engine gives the
    // taps alternating signs from a negative first one, and weights them
    // by the square root of the first delay over their own): the low range
    // then adds to the note instead of cancelling it.
    MicRendererSettings& body = d.micRendererSettings;
    body.values = {0.25f, 0.0f, 12000.0f, 0.0f};
    body.integerSetting = 32;  // taps of its 12 kHz low pass (16 move the treble by 1.5 dB)
    body.tables[0] = {0.0053f, 0.0023f, 0.0041f, 0.0031f};
    body.tables[1] = {0.0059f, 0.0027f, 0.0045f, 0.0035f};
    body.tables[2] = {0.0011f, 0.0017f};
    body.tables[3] = {0.5f, 0.5f};

    // The room: early reflections and comb delays as fractions of a 42 m
    // room, mutually prime so that no two echoes pile up.
    e.reverbEarlyGain = 0.5f;
    e.reverbSpreadBase = 0.2f;
    e.reverbLevelConstant = 1;
    e.reverbTimeExponent = 1.0f;
    e.reverbEarlyReflectionsFirst = {0.12f, 0.21f, 0.33f, 0.47f, 0.62f, 0.81f};
    e.reverbEarlyReflectionsSecond = {0.15f, 0.27f, 0.39f, 0.55f, 0.73f, 0.93f};
    e.reverbCombDelaysFirst = {0.0531f, 0.0617f, 0.0713f, 0.0797f, 0.0883f, 0.0967f};
    e.reverbCombDelaysSecond = {0.0557f, 0.0641f, 0.0739f, 0.0821f, 0.0911f, 0.0991f};

    d.headFilterSettings.setDefaults();
    d.outputProcessorSettings.setDefaults();
    d.tremoloPhases = {0.0f, 0.5f};
    e.tremoloShape = 0.0f;
}

void setBoardPathKinds(InstrumentSubModel& b) {
    // The paths of each kind leave together: five points half a metre
    // apart would otherwise comb the middle of the range with notches a
    // real board's smooth surface does not make.
    b.curve3.setConstantVector({0.0f, 0.0f, 0.0f});
    // No echo on the lid paths: their taps repeat at their own arrival
    // time after the first sound (a third of a millisecond at a grand's
    // player), a resonant comb that lifted the range below 500 Hz by
    // 9.5 dB over its trough at 1.5 kHz. The floor's echo stands for the
    // sound that runs between the floor (or wall) and the board.
    b.curve4.setConstantVector({0.0f, 0.0f, 0.3f});
}

void setPlayersEars(InstrumentData& d, float leftX, float monoX, float rightX, float y) {
    d.stereoPositions = {std::vector<float>{leftX, y, 1.2f}, std::vector<float>{rightX, y, 1.2f}};
    d.monoPosition = {monoX, y, 1.2f};
    // The distance shelf kept mild: at the player's position it takes a
    // few dB off the whole band and leaves the tone alone (a stronger one
    // thins the bass and sharpens the attacks).
    d.micDistanceShelf = {16000.0f, 1.2f};
    // Key delays of the two outputs: the bass reaches the left ear first.
    InstrumentExtras& e = d.instrumentExtras;
    e.micPathNotes = {21.0f, 108.0f};
    e.micPathFirst = {0.0f, 0.0007f};
    e.micPathSecond = {0.0007f, 0.0f};
}

void setPianoLevels(InstrumentData& d, const std::vector<float>& levelsDb, float outputDb) {
    std::vector<float> levels = levelsDb;
    for (float& db : levels) db += kVolumeCurveLiftDb;
    d.volumeCurve = pointCurve({21, 36, 48, 60, 72, 84, 96, 108}, levels);
    d.volumeOffsetsDb = {outputDb - kModeLevelDb - kVolumeCurveLiftDb};
}

InstrumentData makePiano(const PianoDesign& p, void (*identity)(InstrumentData&), void (*output)(InstrumentData&)) {
    InstrumentData d;
    setUnreadCurves(d);
    identity(d);
    setPianoStrings(d, p);
    setPianoHammerAndSpectra(d, p);
    setPianoBridgeAndDecay(d, p);
    setPianoDampersAndNoises(d, p);
    setPianoSympatheticResonance(d, p);
    setPianoBodyAndRoom(d);
    output(d);
    return d;
}

}  // namespace qndl::instruments
