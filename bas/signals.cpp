// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/signals.h"

#include <algorithm>

namespace qndl::sigslot {

// Keeps two lists in step: a signal owns its connections, and each receiver remembers the signals
// that point at it, so whichever side is destroyed first can unhook the other. Connections removed
// during an emission are only set to null, and the list is compacted when the outermost emission
// ends.
HasSlots::~HasSlots() { disconnectAll(); }

void HasSlots::signalConnect(SignalBase* sender) {
    if (std::find(senders_.begin(), senders_.end(), sender) == senders_.end()) senders_.push_back(sender);
}

void HasSlots::signalDisconnect(SignalBase* sender) {
    senders_.erase(std::remove(senders_.begin(), senders_.end(), sender), senders_.end());
}

void HasSlots::disconnectAll() {
    connectLock();
    // Each signal drops its connections to this receiver; the list is
    // taken first because slotDisconnect does not touch it.
    std::vector<SignalBase*> senders;
    // Swapping also leaves senders_ empty before any signal is called.
    senders.swap(senders_);
    for (SignalBase* sender : senders) sender->slotDisconnect(this);
    connectUnlock();
}

SignalBase::~SignalBase() { disconnectAll(); }

void SignalBase::slotDisconnect(HasSlots* receiver) {
    for (ConnectionBase*& connection : connections_) {
        if (connection != nullptr && connection->getDest() == receiver) {
            delete connection;
            // Nulled rather than erased, because a running emitAll() walks the list by index up to
            // a count taken at its start.
            connection = nullptr;
        }
    }
    if (emitting_ == 0) compact();
}

void SignalBase::disconnect(HasSlots* receiver) {
    connectLock();
    slotDisconnect(receiver);
    receiver->signalDisconnect(this);
    connectUnlock();
}

void SignalBase::disconnectAll() {
    connectLock();
    for (ConnectionBase*& connection : connections_) {
        if (connection == nullptr) continue;
        // The receiver is reached through the connection, so this must come before the delete.
        connection->getDest()->signalDisconnect(this);
        delete connection;
        connection = nullptr;
    }
    if (emitting_ == 0) compact();
    connectUnlock();
}

std::size_t SignalBase::connectionCount() const {
    return static_cast<std::size_t>(
        std::count_if(connections_.begin(), connections_.end(), [](const ConnectionBase* c) { return c != nullptr; }));
}

void SignalBase::compact() {
    connections_.erase(std::remove(connections_.begin(), connections_.end(), nullptr), connections_.end());
}

}  // namespace qndl::sigslot
