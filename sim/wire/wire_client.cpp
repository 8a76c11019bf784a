#include "sim/wire/wire_client.h"

#include <linux/futex.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include "base/json/compact_text.h"
#include "base/json/pull_reader.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

#include "sim/wire/json_codec.h"
#include "sim/wire/socket_io.h"

namespace korvix::sim::wire {

namespace {

constexpr const char* kGone = "the simulated desktop is gone";

// A futex of this process: each waiting call sleeps on its own word, so a reply
// wakes only the thread that asked, which takes no lock to learn it.
void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr,
              nullptr, 0);
}
void futex_wake(std::atomic<std::uint32_t>& word) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

// A call waiting for its reply, on the asking thread's stack.
struct WireConnection::Pending {
    enum State : std::uint32_t {
        waiting,
        sleeping,      // waiting, with the thread asleep on the word
        answered,      // result or error is set
        reading_turn,  // the thread is to read the socket now
    };
    std::uint64_t id = 0;
    std::atomic<std::uint32_t> state{waiting};
    std::string result;  // the result's JSON text
    std::string error;

    // The waiting thread may leave as soon as it sees the news, so the wake that
    // follows can come after the slot is gone: a futex wake only names the
    // address and at most wakes some later sleeper there, who checks its word.
    // The state it was in.
    State tell(State news) {
        const auto before = state.exchange(news, std::memory_order_acq_rel);
        if (before == sleeping) futex_wake(state);
        return State(before);
    }
    // Sleeps until answered or given the reading turn, and says which.
    State wait() {
        while (true) {
            std::uint32_t now = state.load(std::memory_order_acquire);
            if (now == answered || now == reading_turn) return State(now);
            if (now == waiting && !state.compare_exchange_weak(now, sleeping, std::memory_order_acq_rel)) continue;
            futex_wait(state, sleeping);
        }
    }
    // Takes the reading turn it was given; false when the connection was lost
    // meanwhile and the call is answered already.
    bool take_reading_turn() {
        std::uint32_t turn = reading_turn;
        return state.compare_exchange_strong(turn, waiting, std::memory_order_acq_rel);
    }
    bool is_answered() const { return state.load(std::memory_order_acquire) == answered; }
};

korvix::Result<std::shared_ptr<WireConnection>> WireConnection::open(
    const std::string& socket_path) {
    auto fd = connect_to(socket_path);
    if (!fd) return korvix::fail(fd.error().message);
    const int poll_fd = ::epoll_create1(EPOLL_CLOEXEC);
    const int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event socket_event{EPOLLIN | EPOLLONESHOT, {.fd = *fd}};
    epoll_event wake_event{EPOLLIN, {.fd = wake_fd}};
    if (poll_fd < 0 || wake_fd < 0 || ::epoll_ctl(poll_fd, EPOLL_CTL_ADD, *fd, &socket_event) != 0 ||
        ::epoll_ctl(poll_fd, EPOLL_CTL_ADD, wake_fd, &wake_event) != 0) {
        for (int open_fd : {*fd, poll_fd, wake_fd})
            if (open_fd >= 0) ::close(open_fd);
        return korvix::fail("cannot watch the connection to the simulated desktop");
    }
    std::shared_ptr<WireConnection> connection(new WireConnection(*fd, poll_fd, wake_fd));
    return connection;
}

WireConnection::WireConnection(int fd, int poll_fd, int wake_fd)
    : fd_(fd), poll_fd_(poll_fd), wake_fd_(wake_fd), watching_(true), reader_(fd) {
    watcher_ = std::thread([this] { watch(); });
}

WireConnection::~WireConnection() {
    ::shutdown(fd_, SHUT_RDWR);
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
    watcher_.join();
    ::close(fd_);
    ::close(poll_fd_);
    ::close(wake_fd_);
}

bool WireConnection::connected() {
    std::lock_guard lock(mutex_);
    return connected_;
}

void WireConnection::on_lost(std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    on_lost_ = std::move(callback);
}

korvix::Result<json::Value> WireConnection::request(std::string_view method,
                                                    const json::Value& args) {
    auto text = request_text(method, json::to_compact(args));
    if (!text) return korvix::fail(text.error().message);
    auto value = json::parse_value(*text);
    if (!value) return korvix::fail("an answer that does not read: " + value.error().text());
    return std::move(*value);
}

korvix::Result<std::string> WireConnection::request_text(std::string_view method,
                                                         std::string_view args_json) {
    Pending slot;
    {
        std::lock_guard lock(mutex_);
        if (!connected_) return korvix::fail(kGone);
        slot.id = next_id_++;
        pending_.push_back(&slot);
    }
    send(slot.id, method, args_json);
    bool read = false;
    {
        std::lock_guard lock(mutex_);
        // With no one reading, the asking thread reads its reply itself.
        if (!slot.is_answered() && !reading_ && connected_) {
            reading_ = true;
            if (watching_) watch_socket(false);
            read = true;
        }
    }
    while (true) {
        if (read) {
            const bool alive = read_until_answered(slot);
            std::lock_guard lock(mutex_);
            if (!alive) lose();
            pass_reading_turn();
            break;
        }
        if (slot.wait() == Pending::answered) break;
        read = slot.take_reading_turn();
    }
    if (!slot.error.empty()) return korvix::fail(slot.error);
    return std::move(slot.result);
}

void WireConnection::send(std::uint64_t id, std::string_view method, std::string_view args_json) {
    std::unique_lock lock(send_mutex_);
    // {"a":…,"id":…,"m":…}, keys in the order a JSON object keeps them.
    outgoing_ += "{\"a\":";
    outgoing_ += args_json;
    outgoing_ += ",\"id\":";
    json::append_number(outgoing_, id);
    outgoing_ += ",\"m\":";
    json::append_quoted(outgoing_, method);
    outgoing_ += "}\n";
    outgoing_ids_.push_back(id);
    if (sending_) return;  // the thread writing now takes it along
    sending_ = true;
    bool sent = true;
    while (sent && !outgoing_.empty()) {
        in_flight_.swap(outgoing_);
        in_flight_ids_.swap(outgoing_ids_);
        lock.unlock();
        sent = write_all(fd_, in_flight_);
        in_flight_.clear();
        // A rare huge request does not stay held.
        if (in_flight_.capacity() > (std::size_t{1} << 20)) std::string().swap(in_flight_);
        lock.lock();
        if (sent) in_flight_ids_.clear();
    }
    sending_ = false;
    if (sent) return;
    // The calls written with it, and those added meanwhile, fail; calls written
    // before still get the replies that came.
    std::vector<std::uint64_t> unsent;
    unsent.swap(in_flight_ids_);
    unsent.insert(unsent.end(), outgoing_ids_.begin(), outgoing_ids_.end());
    outgoing_ids_.clear();
    outgoing_.clear();
    lock.unlock();
    fail_unsent(unsent);
}

void WireConnection::fail_unsent(const std::vector<std::uint64_t>& ids) {
    std::lock_guard lock(mutex_);
    bool turn_dropped = false;
    for (std::uint64_t id : ids) {
        Pending* slot = take_pending(id);
        if (!slot) continue;
        slot->error = kGone;
        turn_dropped |= slot->tell(Pending::answered) == Pending::reading_turn;
    }
    // A turn given and not yet taken goes on to another.
    if (turn_dropped) pass_reading_turn();
}

bool WireConnection::read_until_answered(Pending& slot) {
    while (!slot.is_answered()) {
        auto line = reader_.next(LineReader::Fill::wait);
        if (!line || !*line) return false;
        if (!hand_over(**line)) return false;
    }
    // What came in the same read goes out now: nothing would wake a reader for it.
    return hand_over_what_was_read();
}

bool WireConnection::hand_over_what_was_read() {
    while (true) {
        auto line = reader_.next(LineReader::Fill::none);
        if (!line) return false;
        if (!*line) return true;
        if (!hand_over(**line)) return false;
    }
}

bool WireConnection::read_available() {
    while (true) {
        auto line = reader_.next(LineReader::Fill::available);
        if (!line) return false;
        if (!*line) return !reader_.ended();
        if (!hand_over(**line)) return false;
    }
}

bool WireConnection::hand_over(std::string_view line) {
    // {"cb":record}, {"id":n,"r":value} or {"e":text,"id":n}; the value stays
    // text for the thread that asked, which reads it into its own type.
    json::PullReader in(line);
    if (!in.begin_object()) return false;
    std::optional<std::uint64_t> id;
    std::optional<std::string_view> result;
    std::optional<std::string> error;
    while (auto key = in.next_key()) {
        if (*key == "cb") {
            CallbackRecord record;
            if (!read_json(in, record)) return false;  // a daemon that speaks something else
            inbox_->push(std::move(record));
        } else if (*key == "id" && in.peek() != '-' && std::isdigit(static_cast<unsigned char>(in.peek()))) {
            std::uint64_t n = 0;
            if (read_json(in, n)) id = n;
        } else if (*key == "r") {
            result = in.skip_value();
        } else if (*key == "e" && in.peek() == '"') {
            error.emplace();
            in.string(*error);
        } else if (*key == "e") {
            error = "error";
            in.skip_value();
        } else {
            in.skip_value();
        }
    }
    if (in.failed()) return false;
    if (!id) return true;
    Pending* slot;
    {
        std::lock_guard lock(mutex_);
        slot = take_pending(*id);
        if (!slot) return true;
    }
    // Out of the list, the slot is this thread's until told.
    if (error)
        slot->error = error->empty() ? "error" : std::move(*error);
    else if (result)
        slot->result = *result;
    else
        slot->result = "null";
    slot->tell(Pending::answered);
    return true;
}

WireConnection::Pending* WireConnection::take_pending(std::uint64_t id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](Pending* p) { return p->id == id; });
    if (it == pending_.end()) return nullptr;
    Pending* slot = *it;
    *it = pending_.back();
    pending_.pop_back();
    return slot;
}

void WireConnection::pass_reading_turn() {
    if (connected_ && !pending_.empty()) {
        // The oldest request is likely answered next: its thread then reads its
        // own reply and wakes no one for it.
        auto oldest = std::min_element(pending_.begin(), pending_.end(),
                                       [](const Pending* a, const Pending* b) { return a->id < b->id; });
        (*oldest)->tell(Pending::reading_turn);
        return;
    }
    reading_ = false;
    if (connected_ && !watching_) watch_socket(true);
}

void WireConnection::watch_socket(bool on) {
    // One shot: the watching thread's wake-up turns it off until it is turned on again.
    epoll_event event{on ? std::uint32_t(EPOLLIN | EPOLLONESHOT) : std::uint32_t(EPOLLONESHOT), {.fd = fd_}};
    ::epoll_ctl(poll_fd_, EPOLL_CTL_MOD, fd_, &event);
    watching_ = on;
}

void WireConnection::lose() {
    if (!connected_) return;
    connected_ = false;
    for (Pending* slot : pending_) {
        slot->error = kGone;
        slot->tell(Pending::answered);
    }
    pending_.clear();
    inbox_->close();
    // The watching thread ends and tells the owner.
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
}

void WireConnection::watch() {
    while (true) {
        epoll_event events[2];
        const int count = ::epoll_wait(poll_fd_, events, 2, -1);
        if (count < 0) {
            if (errno == EINTR) continue;
            break;
        }
        bool woken = false;
        for (int i = 0; i < count; ++i) woken |= events[i].data.fd == wake_fd_;
        if (woken) break;
        std::unique_lock lock(mutex_);
        watching_ = false;  // it fired once
        if (!connected_) break;
        // The thread reading for its reply turns the watch back on when done.
        if (reading_) continue;
        reading_ = true;
        lock.unlock();
        const bool alive = read_available();
        lock.lock();
        if (!alive) lose();
        pass_reading_turn();
        if (!alive) break;
    }
    std::function<void()> lost;
    {
        std::lock_guard lock(mutex_);
        lose();
        lost = std::move(on_lost_);
    }
    if (lost) lost();
}

}  // namespace korvix::sim::wire
