#pragma once
// One thread's worth of serving a listening stream socket whose clients each
// send one message: it accepts connections and reads all of them at once,
// and hands each connection on only when its message is whole. So a client
// that sends nothing, or a byte now and then, costs one descriptor and keeps
// nobody else waiting; it is cut off at its deadline, or earlier when more
// than the allowed number wait (the one that waited longest makes room).
// When accepting fails (no descriptor left), accepting pauses with a growing
// pause while the waiting connections are still read; the listening socket
// is never closed here.
//
//   ConnectionReader reader(listening_fd, limits, handlers);
//   if (int error = reader.start()) ...   // its thread runs until the reader goes
//
// The handlers run on that thread.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/accept_backoff.h"

namespace korvix {

class ConnectionReader {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        // From a connection's start until its message is whole.
        std::chrono::milliseconds deadline{3000};
        // Connections whose message is not whole yet.
        std::size_t waiting = 64;
        AcceptBackoff backoff;
    };

    enum class CutOff { late, pushed_out, failed };

    // Each handler given a descriptor owns it from then on.
    struct Handlers {
        // A connection just accepted; false closes it at once.
        std::function<bool(int fd)> admit;
        // Takes bytes that arrived into the message; true once it is whole.
        std::function<bool(std::string& message, std::string_view bytes)> take;
        // The message is whole, or its sender has finished writing.
        std::function<void(int fd, std::string message)> whole;
        // Cut off before its message was whole; `error` for a failed read.
        std::function<void(int fd, CutOff why, int error)> cut_off;
        // Accepting fails and pauses now (after it last worked); may be empty.
        std::function<void(int error)> accept_failing;
    };

    ConnectionReader(int listening, Limits limits, Handlers handlers)
        : listening_(listening), limits_(limits), handlers_(std::move(handlers)) {
        ::fcntl(listening_, F_SETFL, ::fcntl(listening_, F_GETFL) | O_NONBLOCK);
    }
    ConnectionReader(const ConnectionReader&) = delete;
    ConnectionReader& operator=(const ConnectionReader&) = delete;
    // Stops the thread, then closes the connections still waiting without a word.
    ~ConnectionReader() {
        if (thread_.joinable()) {
            const char byte = 1;
            while (::write(stop_[1], &byte, 1) < 0 && errno == EINTR) {
            }
            thread_.join();
        }
        for (int fd : stop_)
            if (fd >= 0) ::close(fd);
        for (const Waiting& connection : waiting_) ::close(connection.fd);
    }

    // Starts the thread that serves; 0, or the error that kept it from starting.
    int start() {
        if (::pipe2(stop_, O_CLOEXEC) != 0) return errno;
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error& error) {
            return error.code().value();
        }
        return 0;
    }

    std::size_t failed_accepts() const { return failed_accepts_.load(); }
    std::size_t waiting() const { return waiting_count_.load(); }

private:
    struct Waiting {
        int fd = -1;
        std::string message;
        Clock::time_point deadline;
    };

    // Connections taken off the queue in one go, so reading the others goes on
    // however fast new ones come.
    static constexpr int kAcceptsPerTurn = 32;

    // Serves until the stop byte arrives (or poll fails for good).
    void serve() {
        const int stop = stop_[0];
        std::vector<pollfd> watched;
        for (;;) {
            const auto now = Clock::now();
            while (!waiting_.empty() && waiting_.front().deadline <= now) cut_off_front(CutOff::late);
            const bool accepting = !accepting_again_at_ || now >= *accepting_again_at_;
            if (accepting) accepting_again_at_.reset();
            watched.clear();
            watched.push_back({stop, POLLIN, 0});
            // The connection that could not be accepted keeps the listening
            // socket readable: it is not watched while accepting pauses.
            watched.push_back({accepting ? listening_ : -1, POLLIN, 0});
            for (const Waiting& connection : waiting_) watched.push_back({connection.fd, POLLIN, 0});
            waiting_count_.store(waiting_.size());
            if (::poll(watched.data(), watched.size(), poll_timeout()) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (watched[0].revents != 0) return;
            // From the back, so the positions still to look at do not move.
            for (std::size_t i = waiting_.size(); i-- > 0;)
                if (watched[i + 2].revents != 0) read_from(i);
            if (accepting && watched[1].revents != 0) accept_some();
        }
    }

    // Oldest first: every deadline is its start plus the same time, so the
    // first one is always the nearest.
    int poll_timeout() const {
        std::optional<Clock::time_point> first = accepting_again_at_;
        if (!waiting_.empty() && (!first || waiting_.front().deadline < *first)) first = waiting_.front().deadline;
        if (!first) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*first - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
    }

    void cut_off_front(CutOff why, int error = 0) {
        const int fd = waiting_.front().fd;
        waiting_.pop_front();
        handlers_.cut_off(fd, why, error);
    }

    void read_from(std::size_t index) {
        Waiting& connection = waiting_[index];
        char buffer[16 * 1024];
        bool whole = false;
        while (!whole) {
            const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0) {
                const int error = errno;
                if (error == EINTR) continue;
                if (error == EAGAIN || error == EWOULDBLOCK) return;
                const int fd = connection.fd;
                waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
                handlers_.cut_off(fd, CutOff::failed, error);
                return;
            }
            whole = got == 0 || handlers_.take(connection.message, std::string_view(buffer, static_cast<std::size_t>(got)));
        }
        const int fd = connection.fd;
        std::string message = std::move(connection.message);
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
        handlers_.whole(fd, std::move(message));
    }

    void accept_some() {
        for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
            const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                const int error = errno;
                if (error == EAGAIN || error == EWOULDBLOCK) return;
                failed_accepts_.fetch_add(1);
                const auto delay = accept_retry_delay(error, backing_off_, limits_.backoff);
                if (delay.count() > 0 && backing_off_.count() == 0 && handlers_.accept_failing)
                    handlers_.accept_failing(error);
                backing_off_ = delay;
                if (delay.count() > 0) {
                    accepting_again_at_ = Clock::now() + delay;
                    return;
                }
                continue;
            }
            backing_off_ = std::chrono::milliseconds{0};
            if (!handlers_.admit(fd)) {
                ::close(fd);
                continue;
            }
            if (waiting_.size() >= limits_.waiting) cut_off_front(CutOff::pushed_out);
            waiting_.push_back(Waiting{fd, {}, Clock::now() + limits_.deadline});
        }
    }

    int listening_;
    Limits limits_;
    Handlers handlers_;
    std::deque<Waiting> waiting_;
    std::optional<Clock::time_point> accepting_again_at_;
    std::chrono::milliseconds backing_off_{0};
    std::atomic<std::size_t> failed_accepts_{0};
    std::atomic<std::size_t> waiting_count_{0};
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace korvix
