#pragma once
// Many independent blocking calls at once (for example one desktop round trip
// per application), answered side by side instead of one after the other.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "ecs/task_pool.h"

namespace ecs {

// Runs work(i) for every i below `count`, on the pool's workers and the calling
// thread together, and returns once every item is done. Items are claimed one at
// a time, so a pool busy with other tasks only leaves more items to the caller,
// which never waits for a task that has not started. Without a pool, or for one
// item, everything runs on the calling thread.
void fan_out(const TaskPool* pool, std::size_t count, const std::function<void(std::size_t)>& work);

namespace detail {
struct FanOutItems;
}

// The same, started now and finished later: the items run on the pool's
// workers while the caller does something else, and finish() runs on the
// calling thread whatever no worker has started yet, waits for the rest and
// rethrows the first failure. Without a pool everything runs in finish().
// Destroying it unfinished finishes it (failures dropped), so `work` may use
// what the caller holds until then.
class StartedFanOut {
public:
    StartedFanOut(const TaskPool* pool, std::size_t count, std::function<void(std::size_t)> work);
    StartedFanOut(StartedFanOut&&) noexcept;
    StartedFanOut& operator=(StartedFanOut&&) = delete;
    ~StartedFanOut();

    void finish();

private:
    StartedFanOut(const TaskPool* pool, std::size_t count, std::function<void(std::size_t)> work,
                  std::size_t helpers);
    friend void fan_out(const TaskPool*, std::size_t, const std::function<void(std::size_t)>&);

    std::shared_ptr<detail::FanOutItems> items_;
    std::vector<Task<void>> helpers_;
};

// The items of each group (indices into `group_of`, in their order), the
// groups in the order their first item comes.
template <class Key>
std::vector<std::vector<std::size_t>> group_items(std::span<const Key> group_of) {
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<Key, std::size_t> index_of;
    for (std::size_t i = 0; i < group_of.size(); ++i) {
        auto [found, fresh] = index_of.try_emplace(group_of[i], groups.size());
        if (fresh) groups.emplace_back();
        groups[found->second].push_back(i);
    }
    return groups;
}

// The same for items that must not overlap within a group (the windows of one
// application, which answers one call at a time): work(i) for every item i, the
// groups side by side, the items of a group one after another in their order.
// `group_of[i]` is item i's group.
template <class Key>
void fan_out_by_group(const TaskPool* pool, std::span<const Key> group_of,
                      const std::function<void(std::size_t)>& work) {
    const std::vector<std::vector<std::size_t>> groups = group_items(group_of);
    fan_out(pool, groups.size(), [&](std::size_t group) {
        for (std::size_t i : groups[group]) work(i);
    });
}

// fan_out_by_group started now and finished later (see StartedFanOut); `work`
// is kept until then.
template <class Key>
StartedFanOut start_fan_out_by_group(const TaskPool* pool, std::span<const Key> group_of,
                                     std::function<void(std::size_t)> work) {
    std::vector<std::vector<std::size_t>> groups = group_items(group_of);
    const std::size_t count = groups.size();
    return StartedFanOut(pool, count, [groups = std::move(groups), work = std::move(work)](std::size_t group) {
        for (std::size_t i : groups[group]) work(i);
    });
}

}  // namespace ecs
