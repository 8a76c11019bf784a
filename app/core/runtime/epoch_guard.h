#pragma once
// The weak-owner / epoch pattern of every long-lived task. A task holds its
// owner (the store, a service) weakly and records the owner's epochs before it
// waits; after every suspension it asks the guard, and drops its work when the
// owner is gone or an epoch was renewed meanwhile (management switched off,
// the configuration edited again, the application quitting).
//
//   Task<void> commitLater(std::weak_ptr<Store> weak) {
//       EpochGuard guard(weak, {&Store::configurationEpoch});
//       co_await sleepFor(seconds(0.3));
//       auto store = guard.check();
//       if (!store) co_return;          // gone or superseded: do nothing
//       store->commit();
//   }

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace korvix_app::runtime {

// A generation: renewing it invalidates every guard that recorded it.
class Epoch {
public:
    std::uint64_t value() const noexcept { return value_; }
    void renew() noexcept { ++value_; }
    friend bool operator==(const Epoch&, const Epoch&) = default;

private:
    std::uint64_t value_ = 0;
};

template <class Owner>
class EpochGuard {
public:
    // Records the owner weakly and the current value of each named epoch.
    EpochGuard(const std::weak_ptr<Owner>& owner, std::initializer_list<Epoch Owner::*> epochs)
        : owner_(owner) {
        auto strong = owner.lock();
        alive_ = strong != nullptr;
        recorded_.reserve(epochs.size());
        for (Epoch Owner::*epoch : epochs) {
            recorded_.push_back({epoch, strong ? ((*strong).*epoch).value() : 0});
        }
    }

    // The owner, when it still exists and none of the recorded epochs was
    // renewed; nullptr otherwise.
    std::shared_ptr<Owner> check() const {
        if (!alive_) return nullptr;
        auto strong = owner_.lock();
        if (!strong) return nullptr;
        for (const Recorded& r : recorded_) {
            if (((*strong).*r.epoch).value() != r.value) return nullptr;
        }
        return strong;
    }

private:
    struct Recorded {
        Epoch Owner::*epoch = nullptr;
        std::uint64_t value = 0;
    };
    std::weak_ptr<Owner> owner_;
    std::vector<Recorded> recorded_;
    bool alive_ = false;
};

}  // namespace korvix_app::runtime
