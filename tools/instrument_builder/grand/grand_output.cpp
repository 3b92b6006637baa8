// SPDX-License-Identifier: GPL-3.0-or-later
// The soundboard as a radiator, the lid, the listening positions, the
// case's body resonance, the room and the output levels.
#include "tools/instrument_builder/grand/grand_instrument.h"
#include "tools/instrument_builder/shared/instrument_curves.h"
#include "tools/instrument_builder/shared/mode_levels.h"

namespace qndl::instruments::grand {

void setBoardMicrophonesAndRoom(InstrumentData& d) {
    // One board. Axes: x along the keyboard from A0, y from the keys to
    // the tail, z above the floor. The board of a 2.7 m grand spans about
    // 1.45 m along the keyboard and 2.2 m towards the tail, 0.72 m above
    // the floor; the hammers strike 0.1 m behind the key line.
    InstrumentData::resetSubModels(d.subModels);
    InstrumentSubModel& b = d.subModels[0];
    b.scalar1 = 2.2f;
    b.scalar2 = 1.45f;
    b.scalar3 = 0.72f;
    b.scalar4 = 0.1f;
    b.scalar5 = 50.0f;  // lid on its long stick
    b.vector1 = {0.72f, 1.0f, 0.72f};
    // A 2 x 3 grid; the cell at the tail's treble side lies outside the
    // bent side of the case.
    b.integer2 = 2;
    b.vector7 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    // The paths of each kind (direct, lid, floor) leave together: five
    // points half a metre apart would otherwise comb the middle of the
    // range with notches a real board's smooth surface does not make.
    b.curve3.setConstantVector({0.0f, 0.0f, 0.0f});
    // No echo on the lid paths: their taps repeat at their own arrival
    // time after the first sound (a third of a millisecond at the player's
    // position), a resonant comb that lifted the range below 500 Hz by
    // 9.5 dB over its trough at 1.5 kHz. The floor's echo stands for the
    // sound that runs between the floor and the board's underside.
    b.curve4.setConstantVector({0.0f, 0.0f, 0.3f});
    // Gains of the direct, lid and floor paths over the Lid Position. The
    // lid is a finite board reflecting part of what its mirror plane would:
    // at full strength its reflection, a quarter of a millisecond behind
    // the direct sound at the player's ears, cut a 10 dB notch near 2 kHz.
    // As the lid comes down, the points where it would reflect towards the
    // player move forward past its front edge, and at Lid Position 0.77
    // the left ear rises above its plane: the reflection fades out by 0.8
    // rather than vanishing there at once.
    b.curve5.setFloatPoints({0.0f, 0.8f, 1.0f}, {1.0f, 0.0f, 0.3f, 1.0f, 0.0f, 0.3f, 1.0f, 0.5f, 0.3f});

    // The lid closed dulls the treble: dB over ln(frequency), weighted by
    // how far the lid is from open.
    d.lidCurve = pointCurve({6.2f, 7.6f, 8.99f, 9.9f}, {0.0f, -4.0f, -10.0f, -14.0f});

    // Listening positions: the player's ears (0.24 m apart) 0.45 m in
    // front of the keys and 1.2 m above the floor; the mono one between.
    d.stereoPositions = {std::vector<float>{0.60f, -0.45f, 1.2f}, std::vector<float>{0.84f, -0.45f, 1.2f}};
    d.monoPosition = {0.72f, -0.45f, 1.2f};
    // The distance shelf kept mild: at the player's position it takes a
    // few dB off the whole band and leaves the tone alone (a stronger one
    // thins the bass and sharpens the attacks).
    d.micDistanceShelf = {16000.0f, 1.2f};
    InstrumentExtras& e = d.instrumentExtras;
    // Key delays of the two outputs: the bass reaches the left ear first.
    e.micPathNotes = {21.0f, 108.0f};
    e.micPathFirst = {0.0f, 0.0007f};
    e.micPathSecond = {0.0007f, 0.0f};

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

    // Levels: the engine normalises each note's modes, so the volume curve
    // carries the loudness along the keyboard: the bass a little above the
    // middle, the top octaves falling away as on real grands (levelled on
    // the peaks of rendered notes at velocity 80 heard at the player's
    // position, whose paths favour the middle of the board). It also
    // carries 28 dB of the 52 the modes are normalised down by, the output
    // offset the other 24 (mode_levels.h).
    // The output offset, -1 dB past that lift, sets the whole instrument
    // where a recorded concert grand sits, as loud as the output limiter's
    // soft knee allows: a pedalled fortissimo chord of ten keys peaks near
    // -7 dBFS with the limiter idle (its knee takes a quarter of a dB
    // there), mezzo-forte notes around -30 dBFS. It was -6.7 dB while the
    // pedal's body wash added 13-17 dB to every pedalled note.
    const std::vector<float> keys = {21, 36, 48, 60, 72, 84, 96, 108};
    std::vector<float> levels = {-12.0f, -14.0f, -16.0f, -14.5f, -12.0f, -9.5f, -12.5f, -15.0f};
    for (float& db : levels) db += kVolumeCurveLiftDb;
    d.volumeCurve = pointCurve(keys, levels);
    d.volumeOffsetsDb = {-1.0f - kModeLevelDb - kVolumeCurveLiftDb};
}

}  // namespace qndl::instruments::grand
