// SPDX-License-Identifier: GPL-3.0-or-later
// The editable copy of what the placement views show and move
// (SR2DPositions, SR2DMicRecord): the enabled microphones, the binaural
// head (position, diameter, angle) and the lid's opening, with the output
// class that says which of them apply, the picture family of the
// instrument and the limits of the coordinates. It reloads from the
// editor-side record on groups 92 (microphones, head, lid, output mode),
// 39 (Lid Position), 36 (Piano Size) and 0 (instrument), tells its clients,
// lets the views change its copy while a marker is dragged, and writes the
// copy back (clamped to the limits, with host notices and one announcement
// of group 105) when the mouse is released.
//
// Units: metres (x along the keys from A0, y from the key line towards the
// tail, z up from the floor: the engine's frame), Head Diameter in cm, Head
// Angle in degrees, Lid Position 0 closed .. 1 open, the lid's full opening
// in radians.
// Threads: message
// Failure: the record is validated (five microphones of three finite
// coordinates, a head of three), so the list indices stay 0..4. Instrument
// data without a board takes the built-in board and an opening of 0; an
// instrument class without a picture family (above 14) keeps the last key,
// and an empty key reads as "grand" in the pictures.
//
//     SR2DPositions positions(&windowLink);
//     positions.clients.push_back(&view);  // the views do this themselves
//     positions.mics[0].position[0] = 1.2f;
//     positions.commit();
#pragma once

#include "editor/sound_recording/mic_positions_client.h"
#include "editor/ui_link.h"
#include "synth/room/mic_ray_model.h"

#include <string>
#include <vector>

namespace qndl {

struct SR2DMicRecord {
    std::vector<float> position;  // x, y, z
    int listIndex = 0;            // index in the record's microphone list
};

class SR2DPositions : public UILink {
public:
    explicit SR2DPositions(UILink* parent);
    ~SR2DPositions() override = default;

    void paramsChanged(const ParamGroupMask& groups) override;
    void reload();
    void commit();

    // 0 no placement (stereo, mono), 1 microphones, 2 binaural head; any
    // other mode: previous.
    static int outputClassFor(int outputMode, int previous);
    // The picture family of an instrument class; above 14 (or below 0):
    // previous.
    static std::string familyKeyFor(int instrumentClass, const std::string& previous);

    std::vector<SR2DPositionsClient*> clients;
    std::vector<SR2DMicRecord> mics;
    std::vector<float> headPosition;
    float headDiameter = 0.0f;
    float headDiameterMin = 0.0f;
    float headDiameterMax = 0.0f;
    float headAngle = 0.0f;
    float lidPosition = 0.0f;
    float lidOpeningAngle = 0.0f;
    std::string familyKey;
    int outputClass = 0;
    bool modified = false;
    std::vector<float> minCorner;
    std::vector<float> maxCorner;
    // The radiating board as the engine's paths leave it, for the outline.
    RayBoardGeometry board;

private:
    void clampToLimits(std::vector<float>& v) const;
};

}  // namespace qndl
