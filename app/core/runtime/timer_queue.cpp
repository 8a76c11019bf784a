/*
 * Keeps each waiting job in a map sorted by due time and id, and a second index from id to due
 * time, so that a cancel can rebuild the sorted key. Both change together in each method. Jobs are
 * moved out to the caller and not destroyed here.
 */
#include "app/core/runtime/timer_queue.h"

#include <utility>

namespace korvix_app::runtime {

TimerId TimerQueue::add(SteadyTime due, Job job) {
    const std::uint64_t id = nextId_++;
    // Ids only grow, so among equal due times the earlier added job sorts first: id 4 before id 5.
    jobs_.emplace(std::pair(due, id), std::move(job));
    dueById_.emplace(id, due);
    return TimerId{id};
}

std::optional<Job> TimerQueue::remove(TimerId id) {
    auto found = dueById_.find(id.value);
    if (found == dueById_.end()) return std::nullopt;
    auto job = jobs_.find(std::pair(found->second, id.value));
    std::optional<Job> taken(std::move(job->second));
    jobs_.erase(job);
    dueById_.erase(found);
    return taken;
}

std::optional<Job> TimerQueue::takeDue(SteadyTime now) {
    if (jobs_.empty() || jobs_.begin()->first.first > now) return std::nullopt;
    auto first = jobs_.begin();
    std::optional<Job> taken(std::move(first->second));
    // The id is read from the sorted entry, so this erase must come before that entry goes.
    dueById_.erase(first->first.second);
    jobs_.erase(first);
    return taken;
}

std::optional<SteadyTime> TimerQueue::nextDue() const {
    if (jobs_.empty()) return std::nullopt;
    return jobs_.begin()->first.first;
}

std::map<std::pair<SteadyTime, std::uint64_t>, Job> TimerQueue::takeAll() {
    dueById_.clear();
    return std::exchange(jobs_, {});
}

bool dropWaitingJobs(std::mutex& mutex, std::deque<Job>& ready, TimerQueue& timers) {
    std::deque<Job> readyJobs;
    std::map<std::pair<SteadyTime, std::uint64_t>, Job> timedJobs;
    {
        std::lock_guard lock(mutex);
        readyJobs.swap(ready);
        timedJobs = timers.takeAll();
    }
    return !readyJobs.empty() || !timedJobs.empty();
}

}  // namespace korvix_app::runtime
