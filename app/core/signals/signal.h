#pragma once
// A plain change signal: observers connect a function and are called, in the
// order they connected, each time the owner emits. The Qt layer connects here
// and turns each call into widget updates; app/core itself has no Qt signals.
//
//   Signal<Field> changed;
//   Connection c = changed.connect([](Field f) { ... });   // disconnects when c goes
//   changed.emit(Field::state);
//
// Emitting is safe while observers connect or disconnect: an observer removed
// during an emission is not called after its removal. Single-threaded.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korvix_app::signals {

// Ends one observer's connection when it goes out of scope (or on disconnect()).
class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto d = std::exchange(disconnect_, {})) d();
    }

private:
    std::function<void()> disconnect_;
};

template <class... Args>
class Signal {
public:
    using Slot = std::function<void(const Args&...)>;

    [[nodiscard]] Connection connect(Slot slot) {
        auto entry = std::make_shared<Entry>(Entry{std::move(slot), true});
        slots_->push_back(entry);
        return Connection([weak = std::weak_ptr<List>(slots_), entry] {
            entry->connected = false;
            if (auto list = weak.lock()) std::erase(*list, entry);
        });
    }

    void emit(const Args&... args) const {
        const List snapshot = *slots_;
        for (const auto& entry : snapshot)
            if (entry->connected) entry->slot(args...);
    }

    std::size_t observerCount() const { return slots_->size(); }

private:
    struct Entry {
        Slot slot;
        bool connected = false;
    };
    using List = std::vector<std::shared_ptr<Entry>>;
    std::shared_ptr<List> slots_ = std::make_shared<List>();
};

}  // namespace korvix_app::signals
