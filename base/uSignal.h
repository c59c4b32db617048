#pragma once
// A small signal: any number of listeners, called in the order they connected.
//
// Not thread-safe by itself: a signal is emitted on the thread that made the change, and its
// listeners are connected and disconnected on that thread too. A listener that must reach another
// thread (a window) posts the news there itself.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using TQXConnectionId = uint64_t;
// Never handed out by Connect; disconnecting it does nothing.
inline constexpr TQXConnectionId QXNoConnection = 0;

namespace QXSignalDetail {

// What a scoped connection needs to know of a signal whatever its arguments.
class TState {
public:
    virtual ~TState() = default;
    virtual bool Disconnect(TQXConnectionId Id) = 0;
};

} // namespace QXSignalDetail

template <class... TArgs>
class TQXSignal {
public:
    using TListener = std::function<void(TArgs...)>;

    TQXSignal() : FState(std::make_shared<TSlots>()) {}
    // Listeners belong to the object that owns the signal, so copying that object copies none of
    // them: a copy starts without listeners, an assignment keeps the ones it had.
    TQXSignal(const TQXSignal&) : TQXSignal() {}
    TQXSignal& operator=(const TQXSignal&) { return *this; }

    // Adds a listener after the present ones; an empty function is not added (QXNoConnection).
    // A listener connected while the signal is being emitted is first called by the next Emit.
    TQXConnectionId Connect(TListener Listener) {
        if (!Listener) return QXNoConnection;
        const TQXConnectionId Id = FState->FNextId++;
        (FState->FEmitting > 0 ? FState->FAdded : FState->FSlots).push_back({Id, std::move(Listener)});
        return Id;
    }
    // Removes a listener; false when Id is not connected. Safe from inside a listener (also its
    // own): a listener removed during an Emit is not called by it any more.
    bool Disconnect(TQXConnectionId Id) { return FState->Disconnect(Id); }

    // Calls every listener in connection order. A listener's exception ends the Emit and propagates.
    void Emit(TArgs... Args) const {
        // A listener may destroy the signal's owner: the listeners live on until the Emit ends.
        std::shared_ptr<TSlots> State = FState;
        TEmitting Guard(*State);
        const size_t Count = State->FSlots.size(); // no slot moves while an Emit runs
        for (size_t i = 0; i < Count; ++i)
            if (State->FSlots[i].Id != QXNoConnection) State->FSlots[i].Listener(Args...);
    }

    size_t ListenerCount() const {
        size_t Count = FState->FAdded.size();
        for (const TSlot& Slot : FState->FSlots) Count += Slot.Id != QXNoConnection;
        return Count;
    }

private:
    friend class TQXScopedConnection;

    struct TSlot {
        TQXConnectionId Id;
        TListener Listener;
    };

    struct TSlots final : QXSignalDetail::TState {
        std::vector<TSlot> FSlots;
        std::vector<TSlot> FAdded; // connected during an Emit
        TQXConnectionId FNextId = 1;
        int FEmitting = 0;
        bool FRemoved = false; // FSlots holds disconnected entries to drop after the Emit

        bool Disconnect(TQXConnectionId Id) override {
            if (Id == QXNoConnection) return false;
            for (TSlot& Slot : FSlots)
                if (Slot.Id == Id) {
                    if (FEmitting > 0) {
                        // The listener may be running right now: keep its function alive.
                        Slot.Id = QXNoConnection;
                        FRemoved = true;
                    } else {
                        FSlots.erase(FSlots.begin() + (&Slot - FSlots.data()));
                    }
                    return true;
                }
            for (auto It = FAdded.begin(); It != FAdded.end(); ++It)
                if (It->Id == Id) {
                    FAdded.erase(It);
                    return true;
                }
            return false;
        }
    };

    class TEmitting {
    public:
        explicit TEmitting(TSlots& State) : FState(State) { ++FState.FEmitting; }
        ~TEmitting() {
            if (--FState.FEmitting > 0) return;
            if (FState.FRemoved) {
                std::erase_if(FState.FSlots, [](const TSlot& Slot) { return Slot.Id == QXNoConnection; });
                FState.FRemoved = false;
            }
            for (TSlot& Slot : FState.FAdded) FState.FSlots.push_back(std::move(Slot));
            FState.FAdded.clear();
        }
        TEmitting(const TEmitting&) = delete;
        TEmitting& operator=(const TEmitting&) = delete;

    private:
        TSlots& FState;
    };

    std::shared_ptr<TSlots> FState;
};

// Disconnects its listener when it goes out of scope; harmless when the signal is gone already.
class TQXScopedConnection {
public:
    TQXScopedConnection() = default;
    template <class... TArgs>
    TQXScopedConnection(TQXSignal<TArgs...>& Signal, typename TQXSignal<TArgs...>::TListener Listener)
        : FState(Signal.FState), FId(Signal.Connect(std::move(Listener))) {}
    ~TQXScopedConnection() { Disconnect(); }
    TQXScopedConnection(TQXScopedConnection&& Other) noexcept
        : FState(std::move(Other.FState)), FId(std::exchange(Other.FId, QXNoConnection)) {}
    TQXScopedConnection& operator=(TQXScopedConnection&& Other) noexcept {
        if (this != &Other) {
            Disconnect();
            FState = std::move(Other.FState);
            FId = std::exchange(Other.FId, QXNoConnection);
        }
        return *this;
    }
    TQXScopedConnection(const TQXScopedConnection&) = delete;
    TQXScopedConnection& operator=(const TQXScopedConnection&) = delete;

    bool Connected() const { return FId != QXNoConnection && !FState.expired(); }
    void Disconnect() {
        if (auto State = FState.lock()) State->Disconnect(FId);
        FState.reset();
        FId = QXNoConnection;
    }

private:
    std::weak_ptr<QXSignalDetail::TState> FState;
    TQXConnectionId FId = QXNoConnection;
};

// Holds a notification back until the outermost of nested scopes ends, so that a public call
// that runs other public calls notifies once. Ending by an exception still notifies (the object
// may have changed before the failure), but a listener's own exception is then dropped so that
// the first failure is the one reported.
template <class TNotify>
class TQXNotifyScope {
public:
    TQXNotifyScope(int& Depth, TNotify Notify)
        : FDepth(Depth), FNotify(std::move(Notify)), FUncaught(std::uncaught_exceptions()) {
        ++FDepth;
    }
    ~TQXNotifyScope() noexcept(false) {
        if (--FDepth > 0) return;
        if (std::uncaught_exceptions() <= FUncaught) {
            FNotify();
            return;
        }
        try {
            FNotify();
        } catch (...) {
        }
    }
    TQXNotifyScope(const TQXNotifyScope&) = delete;
    TQXNotifyScope& operator=(const TQXNotifyScope&) = delete;

private:
    int& FDepth;
    TNotify FNotify;
    int FUncaught;
};
