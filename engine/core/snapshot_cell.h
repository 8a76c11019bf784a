#pragma once
// A cell holding an immutable value that readers take without a lock while a writer
// replaces it whole. A reader gets a shared reference to the value current at that
// moment and may keep it as long as it likes; a replaced value is freed with its
// last reference.
//
// Readers announce themselves for the few instructions in which they copy the
// current reference; a writer publishes the new value, then waits until no reader
// is in that window before it drops the cell's reference to the old one. Readers
// never wait; writers are rare and wait only for copies already under way.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace korvix_engine::core {

template <class T>
class SnapshotCell {
public:
    explicit SnapshotCell(T initial = T())
        : current_(new Slot{std::make_shared<const T>(std::move(initial))}) {}
    ~SnapshotCell() { delete current_.load(); }
    SnapshotCell(const SnapshotCell&) = delete;
    SnapshotCell& operator=(const SnapshotCell&) = delete;

    std::shared_ptr<const T> load() const {
        readers_copying_.fetch_add(1);
        std::shared_ptr<const T> snapshot = current_.load()->value;
        readers_copying_.fetch_sub(1, std::memory_order_release);
        return snapshot;
    }

    void store(T value) {
        auto* replacement = new Slot{std::make_shared<const T>(std::move(value))};
        std::lock_guard writing(writer_);
        Slot* replaced = current_.exchange(replacement);
        // Whoever still copies from `replaced` entered before the exchange.
        while (readers_copying_.load() != 0) std::this_thread::yield();
        delete replaced;
    }

private:
    struct Slot {
        std::shared_ptr<const T> value;
    };

    std::atomic<Slot*> current_;
    mutable std::atomic<long> readers_copying_{0};
    std::mutex writer_;
};

}  // namespace korvix_engine::core
