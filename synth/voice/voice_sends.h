// SPDX-License-Identifier: GPL-3.0-or-later
// Which of a voice's gains goes to which of the block's send spans: the
// one mapping both the manager's mix and a voice's own sending output pass
// take, so the two cannot come apart.
// Threads: audio (no lock, no allocation)
#pragma once

#include "synth/voice/generator_base.h"
#include "synth/voice/voice_output_mix.h"

namespace qndl {

// The first board's direct share at the normalised weight, its reflections
// at the raw one, the mix into the voice bus at the resonance send and,
// for a voice that sends into the body (not the pianos), into the body's.
inline VoiceSends voiceSendsInto(const GeneratorBase& voice, const VoiceSendBuses& buses) noexcept {
    VoiceSends sends;
    sends.direct = buses.direct;
    sends.directGain = voice.sendWeight(0);
    sends.reflected = buses.reflected;
    sends.reflectedGain = voice.rawSendWeight(0);
    sends.bus = buses.bus;
    sends.busGain = voice.resonanceSend();
    sends.body = voice.sympatheticSend() != 0.0f ? buses.body : nullptr;
    sends.bodyGain = voice.sympatheticSend();
    return sends;
}

}  // namespace qndl
