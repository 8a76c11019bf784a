#include "sim/wire/sim_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <unordered_map>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "sim/wire/driver_requests.h"
#include "sim/wire/json_codec.h"
#include "sim/wire/socket_io.h"
#include "sim/wire/wire_calls.h"

namespace korvix::sim::wire {

namespace {

using Answer = korvix::Result<json::Value>;

// Decodes the arguments of one call, makes it on the connection's port object
// and encodes the result.
template <auto Accessor, auto Method, std::size_t... I>
Answer invoke_with(SimPorts& ports, const json::Array& args, std::index_sequence<I...>) {
    using Arguments = typename method_traits<decltype(Method)>::arguments;
    std::tuple<wire_type_t<std::tuple_element_t<I, Arguments>>...> values;
    korvix::Status decoded;
    // Stops at the first argument that fails; a call without arguments has none to decode.
    static_cast<void>(((decoded = detail::within("argument " + std::to_string(I),
                                                 decode(args[I], std::get<I>(values))),
                        decoded.ok()) &&
                       ...));
    if (!decoded) return korvix::fail(decoded.error().message);
    auto& port = (ports.*Accessor)();
    if constexpr (std::is_void_v<method_result_t<Method>>) {
        (port.*Method)(std::get<I>(values)...);
        return json::Value();
    } else {
        return encode((port.*Method)(std::get<I>(values)...));
    }
}

template <auto Accessor, auto Method>
Answer invoke(SimPorts& ports, const json::Value& args) {
    constexpr std::size_t count =
        std::tuple_size_v<typename method_traits<decltype(Method)>::arguments>;
    if (!args.is_array() || args.as_array().size() != count)
        return korvix::fail("expected " + std::to_string(count) + " arguments");
    return invoke_with<Accessor, Method>(ports, args.as_array(), std::make_index_sequence<count>{});
}

using Handler = Answer (*)(SimPorts&, const json::Value&);

const std::unordered_map<std::string_view, Handler>& port_calls() {
#define KORVIX_SIM_ENTRY(port, method)                \
    {wire_name<&sim_port_t<&SimPorts::port>::method>, \
     &invoke<&SimPorts::port, &sim_port_t<&SimPorts::port>::method>},
    static const std::unordered_map<std::string_view, Handler> table{
        KORVIX_SIM_WIRE_CALLS(KORVIX_SIM_ENTRY, KORVIX_SIM_ENTRY)};
#undef KORVIX_SIM_ENTRY
    return table;
}

}  // namespace

struct SimServer::Connection {
    int fd = -1;
    std::shared_ptr<ClientInbox> inbox = std::make_shared<ClientInbox>();
    // The client's seat at the desktop: its port objects answer the client's calls.
    std::unique_ptr<SimPorts> ports;
    std::mutex write_mutex;
    std::thread reader;
    std::thread writer;
    std::atomic<bool> finished{false};

    bool send(json::Object message) {
        std::lock_guard lock(write_mutex);
        return send_locked(std::move(message));
    }
    bool send_locked(json::Object message) {
        return write_line(fd, json::to_compact(json::Value(std::move(message))));
    }
};

SimServer::SimServer(std::shared_ptr<SimDesktop> desktop, SnapshotRenderer renderer)
    : desktop_(std::move(desktop)), renderer_(std::move(renderer)) {}

SimServer::~SimServer() { stop(); }

korvix::Status SimServer::start(const std::string& socket_path) {
    auto fd = listen_on(socket_path);
    if (!fd) return korvix::fail(fd.error().message);
    if (::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
        ::close(*fd);
        ::unlink(socket_path.c_str());
        return korvix::fail("cannot make the daemon's wake-up pipe");
    }
    path_ = socket_path;
    listen_fd_ = *fd;
    running_ = true;
    acceptor_ = std::thread([this] { accept_loop(); });
    // The desktop's delayed steps and tap time-outs need someone to look at the clock.
    ticker_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (running_) {
            lock.unlock();
            desktop_->run_due_timers();
            lock.lock();
            stop_requested_.wait_for(lock, std::chrono::milliseconds(10),
                                     [&] { return !running_; });
        }
    });
    return {};
}

void SimServer::wait_until_stop_requested() {
    std::unique_lock lock(mutex_);
    stop_requested_.wait(lock, [&] { return stop_wanted_ || !running_; });
}

bool SimServer::stop_requested() {
    std::lock_guard lock(mutex_);
    return stop_wanted_;
}

void SimServer::request_stop() {
    {
        std::lock_guard lock(mutex_);
        stop_wanted_ = true;
    }
    stop_requested_.notify_all();
}

void SimServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        running_ = false;
        stop_wanted_ = true;
    }
    stop_requested_.notify_all();
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_pipe_[1], &byte, 1);
    acceptor_.join();
    ticker_.join();
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& c : connections) ::shutdown(c->fd, SHUT_RDWR);
    for (auto& c : connections) {
        c->reader.join();
        c->writer.join();
        ::close(c->fd);
    }
    ::close(listen_fd_);
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
    ::unlink(path_.c_str());
}

std::size_t SimServer::connection_count() {
    std::lock_guard lock(mutex_);
    std::size_t live = 0;
    for (auto& c : connections_) live += !c->finished;
    return live;
}

std::map<std::string, std::uint64_t, std::less<>> SimServer::port_calls_made() {
    std::lock_guard lock(calls_mutex_);
    return calls_made_;
}

void SimServer::count_call(std::string_view method, const json::Value& args) {
    std::string key(method);
    if (args.is_array()) {
        for (const json::Value& arg : args.as_array()) {
            if (!arg.is_string()) continue;
            key += ' ';
            key += arg.as_string();
            break;
        }
    }
    std::lock_guard lock(calls_mutex_);
    auto it = calls_made_.find(key);
    if (it == calls_made_.end()) it = calls_made_.emplace(std::move(key), 0).first;
    ++it->second;
}

namespace {

// The counts as the "calls" request answers them: {"total": n, "calls": {name: n}}.
json::Value calls_json(const std::map<std::string, std::uint64_t, std::less<>>& calls) {
    json::Object by_call;
    std::uint64_t total = 0;
    for (const auto& [name, count] : calls) {
        by_call.set(name, count);
        total += count;
    }
    return json::Object::from_members({{"total", total}, {"calls", json::Value(std::move(by_call))}});
}

}  // namespace

void SimServer::reap_finished() {
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->finished) {
                done.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : done) {
        c->reader.join();
        c->writer.join();
        ::close(c->fd);
    }
}

void SimServer::accept_loop() {
    while (true) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        reap_finished();
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Only this user's programs may drive this user's desktop.
        if (!peer_is_same_user(fd)) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->ports = std::make_unique<SimPorts>(desktop_, connection->inbox, "client");
        Connection& c = *connection;
        {
            std::lock_guard lock(mutex_);
            connections_.push_back(std::move(connection));
        }
        c.writer = std::thread([this, &c] { send_callbacks(c); });
        c.reader = std::thread([this, &c] { serve(c); });
    }
}

void SimServer::send_callbacks(Connection& c) {
    while (!c.inbox->closed()) {
        c.inbox->wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        // Taken and written under the write lock: a reply sent after a removal
        // then follows every record taken before it, so the client, dropping
        // its own queued records once the reply is in, drops these too.
        std::lock_guard lock(c.write_mutex);
        for (const CallbackRecord& record : c.inbox->take_records()) {
            json::Object message;
            message.set("cb", encode(record));
            if (!c.send_locked(std::move(message))) return;
        }
    }
}

void SimServer::serve(Connection& c) {
    LineReader reader(c.fd);
    const json::Value no_arguments{json::Array{}};
    while (true) {
        auto line = reader.next();
        if (!line || !*line) break;
        auto request = json::parse_value(**line);
        if (!request || !request->is_object()) break;
        const json::Value* name = request->find("m");
        if (!name) break;
        const json::Value* id = request->find("id");
        const json::Value* given = request->find("a");
        const json::Value& args = given ? *given : no_arguments;
        std::string method = name->is_string() ? name->as_string() : "";
        json::Object reply;
        reply.set("id", id ? *id : json::Value());
        auto answer_with = [&](Answer answer, std::string_view failed) {
            if (answer)
                reply.set("r", std::move(*answer));
            else
                reply.set("e", std::string(failed) + answer.error().message);
        };
        if (auto call = port_calls().find(method); call != port_calls().end()) {
            count_call(method, args);
            answer_with(call->second(*c.ports, args), "bad arguments for " + method + ": ");
        } else if (is_driver_request(method)) {
            answer_with(handle_driver_request(*desktop_, method, args, renderer_), "");
        } else if (method == "calls") {
            reply.set("r", calls_json(port_calls_made()));
        } else if (method == "stop") {
            reply.set("r", json::Value());
            request_stop();
        } else {
            reply.set("e", "unknown call " + method);
        }
        if (!c.send(std::move(reply))) break;
    }
    c.ports.reset();  // leaves the desktop, which also closes the inbox and so ends the writer
    ::shutdown(c.fd, SHUT_RDWR);
    c.finished = true;
}

}  // namespace korvix::sim::wire
