// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/midi_filter.h"

#include "bas/notices.h"
#include "bas/thread_role.h"
#include "midi/engine_event_sink.h"
#include "midi/host_param_interface.h"
#include "midi/midi_decoder.h"
#include "params/engine/engine_event.h"
#include "params/sync/all_user_params_record.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qndl {

namespace {

constexpr int kLowestNote = 0;
constexpr int kHighestNote = 127;
constexpr int kMaxChannel = 15;

// The engine event type of an unmatched message, or -1 when it is dropped.
int engineTypeOf(int messageType) {
    switch (messageType) {
    case MidiMsg::AllNotesOff:
        return kEngineEventAllNotesOff;
    case MidiMsg::AllSoundsOff:
        return kEngineEventAllSoundsOff;
    case MidiMsg::AllControllersOff:
        return kEngineEventResetControllers;
    case MidiMsg::NoteOn:
        return kEngineEventNoteOn;
    case MidiMsg::NoteOff:
        return kEngineEventNoteOff;
    default:
        return -1;
    }
}

bool isNote(int messageType) { return messageType == MidiMsg::NoteOn || messageType == MidiMsg::NoteOff; }

// value / divisor, kept finite (messages made by hand may carry any bits).
float finiteQuotient(double value, double divisor) {
    const double q = value / divisor;
    return std::isfinite(q) ? static_cast<float>(q) : 0.0f;
}

}  // namespace

MidiMappingFilter::MidiMappingFilter(HostParamInterface& host)
    : realTimeRecord_(host.realTimeRecord()), engine_(host.engine()) {
    QNDL_ASSERT(engine_ != nullptr);
    QNDL_ASSERT(realTimeRecord_ != nullptr);
    actions_.add(std::make_unique<ParameterChangeAction>(host));
}

MidiMappingFilter::~MidiMappingFilter() = default;

float MidiMappingFilter::normalisedValue(const MidiMsg& message) noexcept {
    if (message.bits == 0) return 1.0f;
    return finiteQuotient(message.value, std::ldexp(1.0, message.bits) - 1.0);
}

float MidiMappingFilter::velocityValue(const MidiMsg& message) noexcept {
    return finiteQuotient(message.value, std::ldexp(1.0, message.bits));
}

bool MidiMappingFilter::lockForMessage() noexcept {
    if (engine_->isRealTime()) return mutex_.tryLock();
    mutex_.lock();
    return true;
}

void MidiMappingFilter::handleMidiMessage(const MidiMsg& message, unsigned sampleOffset) noexcept {
    QNDL_EXPECT_THREAD(kAudio);
    if (!lockForMessage()) {
        busyDrops_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    bool matched = false;
    for (unsigned i = 0; i < rules_.size(); ++i) {
        const MidiMappingRule& rule = rules_[i];
        if (!rule.mapping.event.matches(message)) continue;
        matched = true;
        if (rule.action->runsOnAudioThread) {
            rule.action->execute(message, rule.mapping.action, normalisedValue(message), sampleOffset);
        } else if (queued_ < kMaxQueuedActions) {
            queue_[queued_++] = QueuedMidiAction{message, i};
        }
    }
    if (!matched) passToEngine(message, sampleOffset);
    mutex_.unlock();
}

void MidiMappingFilter::passToEngine(const MidiMsg& message, unsigned sampleOffset) noexcept {
    const int type = engineTypeOf(message.type);
    if (type < 0) return;
    const bool hasChannel = message.channel != MidiMsg::kAnyChannel;
    if (isNote(message.type) && hasChannel && channelFilter_ != -1 && message.channel != channelFilter_) return;
    EngineEvent event;
    event.type = type;
    event.channel = hasChannel && message.channel <= kMaxChannel ? message.channel : 0;
    if (message.type >= MidiMsg::NoteOn) {
        const int64_t note = static_cast<int64_t>(message.number) + transpose_;
        event.note = static_cast<int32_t>(std::clamp<int64_t>(note, kLowestNote, kHighestNote));
    }
    if (isNote(message.type)) event.value = velocityValue(message);
    event.offset = static_cast<int32_t>(std::min<unsigned>(sampleOffset, INT32_MAX));
    (void)engine_->postEvent(event);
}

void MidiMappingFilter::runQueuedActions() {
    QNDL_EXPECT_THREAD(kMessage);
    reportPendingMidiWarnings();
    std::array<QueuedMidiAction, kMaxQueuedActions> taken;
    unsigned count = 0;
    {
        ScopedLock hold(mutex_);
        std::copy_n(queue_.begin(), queued_, taken.begin());
        count = queued_;
        queued_ = 0;
    }
    // The rules change only on this thread, and every change empties the
    // queue; an action that changes them while the taken entries run ends
    // the run, so no entry ever reaches a rule that is gone.
    const unsigned generation = rulesGeneration_;
    for (unsigned k = 0; k < count && rulesGeneration_ == generation; ++k) {
        QNDL_ASSERT(taken[k].rule < rules_.size());
        // A copy, in case the action replaces the rules while it runs.
        const MidiMappingRule rule = rules_[taken[k].rule];
        rule.action->execute(taken[k].message, rule.mapping.action, normalisedValue(taken[k].message), 0);
    }
}

void MidiMappingFilter::clearQueuedActions() {
    reportPendingMidiWarnings();
    ScopedLock hold(mutex_);
    queued_ = 0;
}

unsigned MidiMappingFilter::queuedCount() const {
    ScopedLock hold(mutex_);
    return queued_;
}

unsigned MidiMappingFilter::ruleCount() const {
    ScopedLock hold(mutex_);
    return static_cast<unsigned>(rules_.size());
}

void MidiMappingFilter::syncWithPreset() {
    QNDL_EXPECT_THREAD(kMessage);
    bool copied = false;
    {
        AupLock hold(*realTimeRecord_, aup_level::kLists);
        const auto* set = dynamic_cast<const MidiMappingSet*>(realTimeRecord_->mappingSet().get());
        const MidiMappingSet empty;
        const MidiMappingSet& wanted = set ? *set : empty;
        // The content comparison: a set from a preset may not have its
        // digest yet.
        if (!wanted.sameAs(current_)) {
            current_ = wanted;
            copied = true;
        }
    }
    if (!copied) return;
    if (!current_.isDigestValid()) current_.sortAndUpdateDigest();
    rebuildRules();
}

void MidiMappingFilter::installRules(std::vector<MidiMappingRule>& rules) {
    {
        ScopedLock hold(mutex_);
        rules_.swap(rules);
        channelFilter_ = current_.getChannel();
        transpose_ = current_.getTranspose();
        queued_ = 0;
        ++rulesGeneration_;
    }
    // The replaced rules are freed here, outside the mutex.
    rules.clear();
}

void MidiMappingFilter::rebuildRules() {
    QNDL_EXPECT_THREAD(kMessage);
    // Built without the mutex, so the audio thread is held up only by the
    // swap: the registry changes only on this thread.
    std::vector<MidiMappingRule> rules;
    rules.reserve(current_.size());
    for (const MidiMapping& m : current_.mappings()) {
        IMidiMappingAction* action = actions_.find(m.action.name);
        if (action != nullptr) rules.push_back(MidiMappingRule{m, action});
    }
    installRules(rules);
}

void MidiMappingFilter::registerAction(std::unique_ptr<IMidiMappingAction> action) {
    QNDL_ASSERT(action != nullptr);
    std::unique_ptr<IMidiMappingAction> replaced;
    {
        ScopedLock hold(mutex_);
        queued_ = 0;
        ++rulesGeneration_;
        IMidiMappingAction* added = action.get();
        replaced = actions_.add(std::move(action));
        if (replaced) {
            for (MidiMappingRule& rule : rules_)
                if (rule.action == replaced.get()) rule.action = added;
        }
    }
    // The old action is freed outside the mutex, once no rule names it.
}

}  // namespace qndl
