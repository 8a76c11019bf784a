#include "sim/wire/wire_client.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

#include "base/json/pull_reader.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

#include "sim/wire/json_codec.h"
#include "sim/wire/socket_io.h"

namespace korvix::sim::wire {

struct WireConnection::Pending {
    std::condition_variable replied;
    bool done = false;
    std::string result;  // the result's JSON text
    std::string error;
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
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        if (!connected_) return korvix::fail("the simulated desktop is gone");
        id = next_id_++;
        pending_[id] = &slot;
    }
    // {"a":…,"id":…,"m":…}, keys in the order a JSON object keeps them.
    std::string text;
    text.reserve(args_json.size() + method.size() + 40);
    text += "{\"a\":";
    text += args_json;
    text += ",\"id\":";
    text += std::to_string(id);
    text += ",\"m\":";
    text += json::quote(method);
    text += '}';
    bool sent;
    {
        std::lock_guard lock(write_mutex_);
        sent = write_line(fd_, text);
    }
    std::unique_lock lock(mutex_);
    if (!sent) {
        pending_.erase(id);
        return korvix::fail("the simulated desktop is gone");
    }
    // Alone, the asking thread reads its reply itself. With other requests
    // waiting the watching thread reads, as it reads every reply in turn.
    if (!slot.done && !reading_ && pending_.size() == 1) {
        reading_ = true;
        if (watching_) watch_socket(false);
        lock.unlock();
        const bool alive = read_until_answered(id);
        lock.lock();
        reading_ = false;
        if (!alive)
            lose();
        else if (!watching_)
            watch_socket(true);
    }
    slot.replied.wait(lock, [&] { return slot.done; });
    if (!slot.error.empty()) return korvix::fail(slot.error);
    return std::move(slot.result);
}

bool WireConnection::read_until_answered(std::uint64_t id) {
    while (true) {
        auto line = reader_.next(LineReader::Fill::wait);
        if (!line || !*line) return false;
        auto answered = hand_over(**line);
        if (!answered) return false;
        if (*answered == id) break;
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

bool WireConnection::read_while_asked() {
    while (true) {
        bool asked;
        {
            std::lock_guard lock(mutex_);
            asked = !pending_.empty();
        }
        auto line = reader_.next(asked ? LineReader::Fill::wait : LineReader::Fill::available);
        if (!line) return false;
        if (!*line) {
            if (reader_.ended()) return false;
            if (!asked) return true;
            continue;
        }
        if (!hand_over(**line)) return false;
    }
}

std::optional<std::uint64_t> WireConnection::hand_over(std::string_view line) {
    // {"cb":record}, {"id":n,"r":value} or {"e":text,"id":n}; the value stays
    // text for the thread that asked, which reads it into its own type.
    json::PullReader in(line);
    if (!in.begin_object()) return std::nullopt;
    std::optional<std::uint64_t> id;
    std::optional<std::string_view> result;
    std::optional<std::string> error;
    while (auto key = in.next_key()) {
        if (*key == "cb") {
            CallbackRecord record;
            if (!read_json(in, record)) return std::nullopt;  // a daemon that speaks something else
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
    if (in.failed()) return std::nullopt;
    if (!id) return 0;
    std::lock_guard lock(mutex_);
    auto it = pending_.find(*id);
    if (it == pending_.end()) return 0;
    Pending& slot = *it->second;
    pending_.erase(it);
    if (error)
        slot.error = error->empty() ? "error" : std::move(*error);
    else if (result)
        slot.result = *result;
    else
        slot.result = "null";
    slot.done = true;
    slot.replied.notify_one();
    return *id;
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
    for (auto& [id, slot] : pending_) {
        slot->error = "the simulated desktop is gone";
        slot->done = true;
        slot->replied.notify_one();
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
        const bool alive = read_while_asked();
        lock.lock();
        reading_ = false;
        if (!alive) break;
        if (!watching_) watch_socket(true);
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
