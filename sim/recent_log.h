#pragma once
// The latest entries of one of the desktop's logs (writes, actions, inputs ...),
// kept for tests to read. An engine arranging hundreds of windows makes
// hundreds of thousands of calls a minute, so a log of all of them would grow
// without end over a long run: the oldest go first.

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace korvix::sim {

template <class T>
class RecentLog {
public:
    explicit RecentLog(std::size_t kept) : kept_(kept) {}

    void push(T entry) {
        if (kept_ == 0) return;
        if (entries_.size() == kept_) entries_.pop_front();
        entries_.push_back(std::move(entry));
    }
    // Keeps no more than `kept` from now on, dropping the oldest beyond it.
    void keep(std::size_t kept) {
        kept_ = kept;
        while (entries_.size() > kept_) entries_.pop_front();
    }
    // The kept entries, oldest first.
    std::vector<T> entries() const { return {entries_.begin(), entries_.end()}; }
    std::size_t size() const { return entries_.size(); }
    std::size_t kept() const { return kept_; }

private:
    std::size_t kept_;
    std::deque<T> entries_;
};

}  // namespace korvix::sim
