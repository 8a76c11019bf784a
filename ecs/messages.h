#pragma once
// Typed message queues. A queue keeps two buffers and update() (once per frame, before
// the first phase) drops the older one, so a message stays readable for two updates:
// the frame it was written in and the next. Every message has a running id; a reader
// keeps its own cursor (the id of the next message it has not read), so readers never
// disturb each other and a reader that does not run keeps its place. Messages never
// move while they are readable: a reference to one stays good through later writes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

namespace ecs {

using MessageId = std::uint64_t;

template <class E>
class Messages {
public:
    void write(E message) { current_.push_back(std::move(message)); }
    void write_batch(std::vector<E> batch) {
        current_.insert(current_.end(), std::make_move_iterator(batch.begin()),
                        std::make_move_iterator(batch.end()));
    }

    void update() {
        older_start_ += older_.size();
        std::swap(older_, current_);
        current_.clear();
    }

    MessageId begin_id() const { return older_start_; }
    MessageId end_id() const { return older_start_ + older_.size() + current_.size(); }
    std::size_t size() const { return older_.size() + current_.size(); }
    bool empty() const { return size() == 0; }

    const E& at(MessageId id) const {
        const auto offset = static_cast<std::size_t>(id - older_start_);
        return offset < older_.size() ? older_[offset] : current_[offset - older_.size()];
    }

private:
    // Deques, not vectors: appending never moves the messages already written.
    std::deque<E> older_;
    std::deque<E> current_;
    MessageId older_start_ = 0;
};

// The messages between two ids. Elements are looked up through the queue on every
// step, so writing to the same queue while iterating is safe (new ones are not seen).
template <class E>
class MessageRange {
public:
    class iterator {
    public:
        using value_type = E;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const Messages<E>* queue, MessageId id) : queue_(queue), id_(id) {}
        const E& operator*() const { return queue_->at(id_); }
        const E* operator->() const { return &queue_->at(id_); }
        iterator& operator++() {
            ++id_;
            return *this;
        }
        iterator operator++(int) {
            auto copy = *this;
            ++id_;
            return copy;
        }
        bool operator==(const iterator& other) const { return id_ == other.id_; }

    private:
        const Messages<E>* queue_ = nullptr;
        MessageId id_ = 0;
    };

    MessageRange(const Messages<E>* queue, MessageId first, MessageId last)
        : queue_(queue), first_(first), last_(last) {}
    iterator begin() const { return {queue_, first_}; }
    iterator end() const { return {queue_, last_}; }
    std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
    bool empty() const { return first_ == last_; }

private:
    const Messages<E>* queue_;
    MessageId first_;
    MessageId last_;
};

template <class E>
class MessageReader {
public:
    MessageReader(const Messages<E>& queue, MessageId& cursor) : queue_(&queue), cursor_(&cursor) {}

    // Everything unread; the cursor moves to the end at once.
    MessageRange<E> read() {
        const MessageId first = first_unread();
        *cursor_ = queue_->end_id();
        return {queue_, first, *cursor_};
    }

    // One message at a time, for readers that stop early and leave the rest for later.
    const E* next() {
        const MessageId id = first_unread();
        if (id >= queue_->end_id()) return nullptr;
        *cursor_ = id + 1;
        return &queue_->at(id);
    }

    std::size_t len() const { return static_cast<std::size_t>(queue_->end_id() - first_unread()); }
    bool is_empty() const { return len() == 0; }
    void clear() { *cursor_ = queue_->end_id(); }

private:
    MessageId first_unread() const { return std::max(*cursor_, queue_->begin_id()); }

    const Messages<E>* queue_;
    MessageId* cursor_;
};

template <class E>
class MessageWriter {
public:
    explicit MessageWriter(Messages<E>& queue) : queue_(&queue) {}
    void write(E message) { queue_->write(std::move(message)); }
    void write_batch(std::vector<E> batch) { queue_->write_batch(std::move(batch)); }

private:
    Messages<E>* queue_;
};

}  // namespace ecs
