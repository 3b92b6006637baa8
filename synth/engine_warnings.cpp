// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/engine_warnings.h"

#include "bas/notices.h"

#include <atomic>

namespace qndl {

namespace {
// A slot moves from kIdle to kRaised to kDelivered and stays there, so a later raise of the same
// warning does nothing until rearmEngineWarnings sets it back to kIdle.
enum : int { kIdle = 0, kRaised = 1, kDelivered = 2 };
// kCount must stay the last enumerator, because it sizes the slot array that is indexed by the
// warnings' values.
constexpr int kWarnings = static_cast<int>(EngineWarning::kCount);

struct WarningSlot {
    std::atomic<int> state{kIdle};
    std::atomic<float> value{0.0f};
};
WarningSlot gWarnings[kWarnings];

void show(EngineWarning warning, float value) {
    switch (warning) {
    case EngineWarning::kNotEnoughVoices:
        warningNotice("Not enough voices!");
        break;
    case EngineWarning::kLoudOutput:
        warningNotice("The engine output reached %g; it is played as it is.", static_cast<double>(value));
        break;
    case EngineWarning::kRunawayOutput:
        warningNotice("The engine output ran out of range (%g); the sound was stopped and the engine restarted.",
                      static_cast<double>(value));
        break;
    case EngineWarning::kCount:
        break;
    }
}
}  // namespace

void raiseEngineWarning(EngineWarning warning, float value) noexcept {
    WarningSlot& slot = gWarnings[static_cast<int>(warning)];
    int expected = kIdle;
    if (slot.state.load(std::memory_order_relaxed) != kIdle) return;
    // The value goes in before the state: the release exchange below pairs with the acquire in
    // deliverEngineWarnings, so whoever takes a raised slot also sees its value.
    slot.value.store(value, std::memory_order_relaxed);
    slot.state.compare_exchange_strong(expected, kRaised, std::memory_order_release);
}

int deliverEngineWarnings() {
    int shown = 0;
    for (int i = 0; i < kWarnings; ++i) {
        int expected = kRaised;
        // The exchange lets just one caller take a raised slot, so two threads delivering at once
        // don't both show it.
        if (gWarnings[i].state.compare_exchange_strong(expected, kDelivered, std::memory_order_acquire)) {
            show(static_cast<EngineWarning>(i), gWarnings[i].value.load(std::memory_order_relaxed));
            ++shown;
        }
    }
    return shown;
}

void rearmEngineWarnings() {
    for (WarningSlot& slot : gWarnings) slot.state.store(kIdle, std::memory_order_relaxed);
}

}  // namespace qndl
