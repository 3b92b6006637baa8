// SPDX-License-Identifier: GPL-3.0-or-later
// The program's signal/slot library.
//
// A signal holds connections, each a receiver object (derived from
// HasSlots) and one of its member functions; emitting calls them in
// connection order, synchronously. Connecting the same receiver and member
// function twice adds nothing. Destroying a receiver removes its
// connections from every signal; destroying a signal makes its receivers
// forget it. Signals are used from one thread at a time, so the lock hooks
// do nothing. A slot may disconnect or destroy receivers, itself included,
// while the signal emits; emitting never allocates.
//
// Threads: any (one thread at a time; emitting takes no lock and allocates
// nothing).
#pragma once

#include <cstddef>
#include <vector>

namespace qndl::sigslot {

inline void connectLock() {}
inline void connectUnlock() {}
inline void emitLock() {}
inline void emitUnlock() {}

class SignalBase;

class HasSlots {
public:
    HasSlots() = default;
    // A copy starts without connections; assignment keeps the target's own.
    HasSlots(const HasSlots&) {}
    HasSlots& operator=(const HasSlots&) { return *this; }
    virtual ~HasSlots();

    // Records a sender once.
    void signalConnect(SignalBase* sender);
    void signalDisconnect(SignalBase* sender);
    // Removes every connection of every signal to this receiver.
    void disconnectAll();
    std::size_t senderCount() const { return senders_.size(); }

private:
    std::vector<SignalBase*> senders_;
};

// What every connection has: its receiver.
class ConnectionBase {
public:
    virtual ~ConnectionBase() = default;
    virtual HasSlots* getDest() const = 0;
};

class SignalBase {
public:
    SignalBase() = default;
    SignalBase(const SignalBase&) = delete;
    SignalBase& operator=(const SignalBase&) = delete;
    virtual ~SignalBase();

    // Removes every connection to the receiver (it forgets this signal).
    void disconnect(HasSlots* receiver);
    void disconnectAll();
    std::size_t connectionCount() const;

    // Called by a receiver that goes away or disconnects itself.
    void slotDisconnect(HasSlots* receiver);

protected:
    // Adds the connection unless an identical one exists (then deletes it).
    template <typename Connection> void add(Connection* connection) {
        connectLock();
        for (ConnectionBase* existing : connections_) {
            const Connection* same = dynamic_cast<const Connection*>(existing);
            if (same != nullptr && same->sameAs(*connection)) {
                delete connection;
                connectUnlock();
                return;
            }
        }
        connections_.push_back(connection);
        connection->getDest()->signalConnect(this);
        connectUnlock();
    }

    // Calls each connection made before the emission began; connections
    // removed meanwhile are skipped.
    template <typename Base, typename... Args> void emitAll(Args... args) {
        emitLock();
        ++emitting_;
        const std::size_t count = connections_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (connections_[i] != nullptr) static_cast<Base*>(connections_[i])->emit(args...);
        }
        --emitting_;
        if (emitting_ == 0) compact();
        emitUnlock();
    }

private:
    void compact();

    std::vector<ConnectionBase*> connections_;
    int emitting_ = 0;
};

class ConnectionBase0 : public ConnectionBase {
public:
    virtual void emit() = 0;
    // A copy of this connection for another receiver of the same class;
    // nullptr when the receiver is of another class.
    virtual ConnectionBase0* clone(HasSlots* newDest) const = 0;
};

template <typename A1, typename A2>
class ConnectionBase2 : public ConnectionBase {
public:
    virtual void emit(A1 a1, A2 a2) = 0;
    virtual ConnectionBase2* clone(HasSlots* newDest) const = 0;
};

// What the connections of every arity share: the receiver, one of its
// member functions, identity and cloning for another receiver.
template <typename Derived, typename T, typename Method, typename Base>
class MemberConnection : public Base {
public:
    MemberConnection(T* object, Method method) : object_(object), method_(method) {}
    HasSlots* getDest() const override { return object_; }
    Base* clone(HasSlots* newDest) const override {
        T* other = dynamic_cast<T*>(newDest);
        return other ? new Derived(other, method_) : nullptr;
    }
    bool sameAs(const MemberConnection& other) const { return object_ == other.object_ && method_ == other.method_; }

protected:
    template <typename... Args> void call(Args... args) const { (object_->*method_)(args...); }

private:
    T* object_;
    Method method_;
};

template <typename T>
class Connection0 : public MemberConnection<Connection0<T>, T, void (T::*)(), ConnectionBase0> {
public:
    using Method = void (T::*)();
    using MemberConnection<Connection0<T>, T, Method, ConnectionBase0>::MemberConnection;
    void emit() override { this->call(); }
};

template <typename T, typename A1, typename A2>
class Connection2 : public MemberConnection<Connection2<T, A1, A2>, T, void (T::*)(A1, A2), ConnectionBase2<A1, A2>> {
public:
    using Method = void (T::*)(A1, A2);
    using MemberConnection<Connection2<T, A1, A2>, T, Method, ConnectionBase2<A1, A2>>::MemberConnection;
    void emit(A1 a1, A2 a2) override { this->template call<A1, A2>(a1, a2); }
};

class Signal0 : public SignalBase {
public:
    template <typename T> void connect(T* receiver, void (T::*method)()) {
        add(new Connection0<T>(receiver, method));
    }
    void emit() { emitAll<ConnectionBase0>(); }
    void operator()() { emit(); }
};

template <typename A1, typename A2>
class Signal2 : public SignalBase {
public:
    template <typename T> void connect(T* receiver, void (T::*method)(A1, A2)) {
        add(new Connection2<T, A1, A2>(receiver, method));
    }
    void emit(A1 a1, A2 a2) { this->template emitAll<ConnectionBase2<A1, A2>, A1, A2>(a1, a2); }
    void operator()(A1 a1, A2 a2) { emit(a1, a2); }
};

}  // namespace qndl::sigslot
