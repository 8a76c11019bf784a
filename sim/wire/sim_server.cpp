#include "sim/wire/sim_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <unordered_map>
#include <utility>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "sim/wire/call_lanes.h"
#include "sim/wire/driver_requests.h"
#include "sim/wire/json_codec.h"
#include "sim/wire/socket_io.h"
#include "sim/wire/wire_calls.h"

namespace korvix::sim::wire {

namespace {

// Decodes the arguments of one call, makes it on the connection's port object
// and writes its result as the reply's value. Writes nothing when the arguments
// do not fit.
template <auto Accessor, auto Method, std::size_t... I>
korvix::Status invoke_with(SimPorts& ports, const json::Array& args, json::Writer& result,
                           std::index_sequence<I...>) {
    using Arguments = typename method_traits<decltype(Method)>::arguments;
    std::tuple<wire_type_t<std::tuple_element_t<I, Arguments>>...> values;
    korvix::Status decoded;
    // Stops at the first argument that fails; a call without arguments has none to decode.
    static_cast<void>(((decoded = detail::within("argument " + std::to_string(I),
                                                 decode(args[I], std::get<I>(values))),
                        decoded.ok()) &&
                       ...));
    if (!decoded) return decoded;
    auto& port = (ports.*Accessor)();
    if constexpr (std::is_void_v<method_result_t<Method>>) {
        (port.*Method)(std::get<I>(values)...);
        result.null();
    } else {
        write_json(result, (port.*Method)(std::get<I>(values)...));
    }
    return {};
}

template <auto Accessor, auto Method>
korvix::Status invoke(SimPorts& ports, const json::Value& args, json::Writer& result) {
    constexpr std::size_t count =
        std::tuple_size_v<typename method_traits<decltype(Method)>::arguments>;
    if (!args.is_array() || args.as_array().size() != count)
        return korvix::fail("expected " + std::to_string(count) + " arguments");
    return invoke_with<Accessor, Method>(ports, args.as_array(), result,
                                         std::make_index_sequence<count>{});
}

template <class A>
constexpr bool is_element = std::is_same_v<std::remove_cvref_t<A>, macos::AxElement> ||
                            std::is_same_v<std::remove_cvref_t<A>, korvix_app::ports::AxElement>;

// Which argument names the application a call is made to (an element of it), or -1:
// only calls on elements reach the application itself.
template <auto Method>
constexpr int application_argument() {
    using Arguments = typename method_traits<decltype(Method)>::arguments;
    return []<std::size_t... I>(std::index_sequence<I...>) {
        int found = -1;
        static_cast<void>(((found < 0 && is_element<std::tuple_element_t<I, Arguments>>
                                ? (found = int(I), true)
                                : false) ||
                           ...));
        return found;
    }(std::make_index_sequence<std::tuple_size_v<Arguments>>{});
}

struct PortCall {
    korvix::Status (*invoke)(SimPorts&, const json::Value&, json::Writer&);
    int application_argument;
};

const std::unordered_map<std::string_view, PortCall>& port_calls() {
#define KORVIX_SIM_ENTRY(port, method)                                                   \
    {wire_name<&sim_port_t<&SimPorts::port>::method>,                                    \
     {&invoke<&SimPorts::port, &sim_port_t<&SimPorts::port>::method>,                    \
      application_argument<&sim_port_t<&SimPorts::port>::method>()}},
    static const std::unordered_map<std::string_view, PortCall> table{
        KORVIX_SIM_WIRE_CALLS(KORVIX_SIM_ENTRY, KORVIX_SIM_ENTRY)};
#undef KORVIX_SIM_ENTRY
    return table;
}

const PortCall* find_port_call(const json::Value& request) {
    const json::Value* name = request.find("m");
    if (!name || !name->is_string()) return nullptr;
    auto call = port_calls().find(name->as_string());
    return call == port_calls().end() ? nullptr : &call->second;
}

// The lane of a request: the application its element belongs to, else the system's.
std::int64_t lane_of(const json::Value& request) {
    const PortCall* call = find_port_call(request);
    const json::Value* args = request.find("a");
    if (!call || call->application_argument < 0 || !args || !args->is_array()) return kSystemLane;
    const json::Array& list = args->as_array();
    if (std::size_t(call->application_argument) >= list.size()) return kSystemLane;
    const json::Value* pid = list[std::size_t(call->application_argument)].find("pid");
    if (!pid || pid->kind() != json::Value::Kind::Unsigned || pid->as_unsigned() > INT32_MAX)
        return kSystemLane;
    return std::int64_t(pid->as_unsigned());
}

// A callback record as its message line.
void append_record_line(std::string& out, const CallbackRecord& record) {
    json::StringSink sink(out);
    json::Writer writer(sink, json::Layout::Compact);
    writer.begin_object();
    writer.key("cb");
    write_json(writer, record);
    writer.end_object();
    out += '\n';
}

}  // namespace

// What wakes a connection's serving threads, in its epoll set.
enum Wake : std::uint64_t { kRequests, kPassedOn, kEnd };

struct SimServer::Connection {
    explicit Connection(int socket) : fd(socket), reader(socket) {}
    ~Connection() {
        for (int open_fd : {poll_fd, passed_on_fd, end_fd})
            if (open_fd >= 0) ::close(open_fd);
    }
    const int fd;
    std::shared_ptr<ClientInbox> inbox = std::make_shared<ClientInbox>();
    // The client's seat at the desktop: its port objects answer the client's calls.
    std::unique_ptr<SimPorts> ports;
    // Replies and callback records go out under this lock, each with the records
    // queued before it (see send_reply).
    std::mutex write_mutex;
    // The serving threads sleep in this epoll set. The socket is in it one shot:
    // its wake-up goes to one thread, which reads every request in, puts each in
    // its lane and turns the socket back on before it serves, so the next
    // requests go to another thread while it serves. A thread that asks alone is
    // answered by whichever thread wakes, with no hand-over between threads.
    int poll_fd = -1;
    int passed_on_fd = -1;  // counts the calls in `passed_on` (semaphore)
    int end_fd = -1;        // set once: every serving thread leaves
    std::mutex read_mutex;  // held by the thread reading requests in
    LineReader reader;      // under read_mutex
    CallLanes<json::Value> lanes;
    std::mutex threads_mutex;
    std::condition_variable all_left;
    // Calls whose lane a reading thread found idle beyond the one it serves
    // itself, for other threads: a request read with others in one go.
    std::deque<std::pair<std::int64_t, json::Value>> passed_on;  // under threads_mutex
    std::vector<std::thread> servers;  // under threads_mutex
    int serving = 0;                   // live serving threads, under threads_mutex
    std::thread writer;
    std::atomic<bool> finished{false};

    korvix::Status watch() {
        poll_fd = ::epoll_create1(EPOLL_CLOEXEC);
        passed_on_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
        end_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event requests{EPOLLIN | EPOLLONESHOT, {.u64 = kRequests}};
        epoll_event passed{EPOLLIN, {.u64 = kPassedOn}};
        epoll_event end{EPOLLIN, {.u64 = kEnd}};
        if (poll_fd < 0 || passed_on_fd < 0 || end_fd < 0 || ::epoll_ctl(poll_fd, EPOLL_CTL_ADD, fd, &requests) != 0 ||
            ::epoll_ctl(poll_fd, EPOLL_CTL_ADD, passed_on_fd, &passed) != 0 ||
            ::epoll_ctl(poll_fd, EPOLL_CTL_ADD, end_fd, &end) != 0)
            return korvix::fail("cannot watch a connection");
        return {};
    }
    void watch_requests_again() {
        epoll_event requests{EPOLLIN | EPOLLONESHOT, {.u64 = kRequests}};
        ::epoll_ctl(poll_fd, EPOLL_CTL_MOD, fd, &requests);
    }
    void end() {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(end_fd, &one, sizeof one);
    }
    void pass_on(std::int64_t lane, json::Value call) {
        {
            std::lock_guard lock(threads_mutex);
            passed_on.emplace_back(lane, std::move(call));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(passed_on_fd, &one, sizeof one);
    }
    std::optional<std::pair<std::int64_t, json::Value>> take_passed_on() {
        std::uint64_t count = 0;
        if (::read(passed_on_fd, &count, sizeof count) != sizeof count) return std::nullopt;  // another took it
        std::lock_guard lock(threads_mutex);
        auto call = std::move(passed_on.front());
        passed_on.pop_front();
        return call;
    }

    std::string records_text;  // under write_mutex: kept for its room

    // A reply goes out under the write lock, so it never overtakes a record the
    // writer took before it: after a removal the desktop has dropped what it
    // still held, and what was taken already arrives first, where the client
    // drops it once the reply is in. The call's own records follow on their
    // own: sent with the reply, an event tap's next event came inside the same
    // wait as its verdict, and the engine's loop ran a whole swipe at once.
    bool send_reply(std::string_view reply) {
        std::lock_guard lock(write_mutex);
        return write_parts(fd, {reply, "\n"});
    }
};

SimServer::SimServer(std::shared_ptr<SimDesktop> desktop, SnapshotRenderer renderer,
                     BeforeCall before_call, int serving_threads)
    : desktop_(std::move(desktop)),
      renderer_(std::move(renderer)),
      before_call_(std::move(before_call)),
      serving_threads_(std::max(1, serving_threads)) {}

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
    for (auto& c : connections) join(*c);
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

namespace {

// Whether a call's text argument names what it asks for (an attribute, a
// notification, a bundle identifier, a display's UUID) rather than carrying
// data (an event record's bytes, a title, a tool tip): data would make a count
// of its own of nearly every call, and the counts would grow without end.
bool names_something(std::string_view text) {
    constexpr std::size_t kLongestName = 64;
    return !text.empty() && text.size() <= kLongestName && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == ':';
    });
}

}  // namespace

void SimServer::count_call(std::string_view method, const json::Value& args) {
    std::string key(method);
    if (args.is_array()) {
        for (const json::Value& arg : args.as_array()) {
            if (!arg.is_string()) continue;
            if (names_something(arg.as_string())) {
                key += ' ';
                key += arg.as_string();
            }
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
    for (auto& c : done) join(*c);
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
        auto connection = std::make_unique<Connection>(fd);
        if (!connection->watch()) {
            ::close(fd);
            continue;
        }
        connection->ports = std::make_unique<SimPorts>(desktop_, connection->inbox, "client", peer_pid(fd));
        Connection& c = *connection;
        {
            std::lock_guard lock(mutex_);
            connections_.push_back(std::move(connection));
        }
        c.writer = std::thread([this, &c] { send_callbacks(c); });
        std::lock_guard lock(c.threads_mutex);
        c.serving = serving_threads_;
        for (int i = 0; i < serving_threads_; ++i) c.servers.emplace_back([this, &c] { serve(c); });
    }
}

void SimServer::send_callbacks(Connection& c) {
    while (!c.inbox->closed()) {
        c.inbox->wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        // Taken and written under the write lock, so a reply never overtakes a
        // record taken before it.
        std::lock_guard lock(c.write_mutex);
        c.records_text.clear();
        for (const CallbackRecord& record : c.inbox->take_records()) append_record_line(c.records_text, record);
        if (!write_all(c.fd, c.records_text)) return;
    }
}

void SimServer::serve(Connection& c) {
    std::string reply;  // each reply is written here: the room stays for the next
    auto serve_lane = [&](std::int64_t lane, json::Value call) {
        for (std::optional<json::Value> request(std::move(call)); request; request = c.lanes.next(lane))
            if (!answer(c, *request, reply)) ::shutdown(c.fd, SHUT_RDWR);  // the reader sees the end
    };
    std::vector<std::pair<std::int64_t, json::Value>> found;  // lanes a read found idle
    while (true) {
        epoll_event event{};
        const int woken = ::epoll_wait(c.poll_fd, &event, 1, -1);
        if (woken < 0 && errno == EINTR) continue;
        if (woken < 0 || event.data.u64 == kEnd) {
            // What was read before the end is still answered.
            while (auto call = c.take_passed_on()) serve_lane(call->first, std::move(call->second));
            break;
        }
        bool open = true;
        if (event.data.u64 == kPassedOn) {
            if (auto call = c.take_passed_on()) found.push_back(std::move(*call));
        } else {
            open = read_requests(c, found);
        }
        // The first call found is this thread's; the others go to other threads.
        for (std::size_t i = 1; i < found.size(); ++i) c.pass_on(found[i].first, std::move(found[i].second));
        if (!found.empty()) serve_lane(found.front().first, std::move(found.front().second));
        found.clear();
        if (!open) c.end();
    }
    leave(c);
}

bool SimServer::read_requests(Connection& c, std::vector<std::pair<std::int64_t, json::Value>>& found) {
    std::lock_guard reading(c.read_mutex);
    // Every whole request in, each in its lane in the order they came, so the
    // calls to one application keep their order; then the socket wakes a thread again.
    for (auto fill = LineReader::Fill::available;; fill = LineReader::Fill::none) {
        auto line = c.reader.next(fill);
        if (!line) return false;
        if (!*line) break;
        auto request = json::parse_value(**line);
        if (!request || !request->is_object() || !request->find("m")) return false;  // garbage ends the connection
        const std::int64_t lane = lane_of(*request);
        if (auto idle = c.lanes.arrive(lane, std::move(*request))) found.emplace_back(lane, std::move(*idle));
    }
    if (c.reader.ended()) return false;
    c.watch_requests_again();
    return true;
}

void SimServer::leave(Connection& c) {
    {
        std::lock_guard lock(c.threads_mutex);
        if (--c.serving > 0) return;
    }
    // The last serving thread out: no call runs any more.
    c.ports.reset();  // leaves the desktop, which also closes the inbox and so ends the writer
    ::shutdown(c.fd, SHUT_RDWR);
    std::lock_guard lock(c.threads_mutex);
    c.finished = true;
    c.all_left.notify_all();
}

void SimServer::join(Connection& c) {
    std::vector<std::thread> servers;
    {
        std::unique_lock lock(c.threads_mutex);
        c.all_left.wait(lock, [&] { return c.finished.load(); });
        servers.swap(c.servers);
    }
    for (std::thread& server : servers) server.join();
    c.writer.join();
    ::close(c.fd);
}

namespace {

// {"e": message, "id": id}: an answer that failed.
std::string error_reply(const json::Value* id, std::string message) {
    return json::to_compact(json::Object::from_members(
        {{"id", id ? *id : json::Value()}, {"e", std::move(message)}}));
}

}  // namespace

bool SimServer::answer(Connection& c, const json::Value& request, std::string& reply) {
    const json::Value* name = request.find("m");
    const json::Value* id = request.find("id");
    static const json::Value no_arguments{json::Array{}};
    const json::Value* given = request.find("a");
    const json::Value& args = given ? *given : no_arguments;
    std::string_view method = name->is_string() ? std::string_view(name->as_string()) : "";

    reply.clear();
    json::StringSink sink(reply);
    json::Writer out(sink, json::Layout::Compact);
    out.begin_object();
    out.key("id");
    if (id)
        out.value(*id);
    else
        out.null();
    out.key("r");
    if (const PortCall* call = find_port_call(request)) {
        count_call(method, args);
        if (before_call_) before_call_(method, args);
        if (auto made = call->invoke(*c.ports, args, out); !made)
            return c.send_reply(
                error_reply(id, "bad arguments for " + std::string(method) + ": " + made.error().message));
    } else if (is_driver_request(method)) {
        auto answer = handle_driver_request(*desktop_, method, args, renderer_);
        if (!answer) return c.send_reply(error_reply(id, answer.error().message));
        out.value(*answer);
    } else if (method == "calls") {
        out.value(calls_json(port_calls_made()));
    } else if (method == "stop") {
        out.null();
        request_stop();
    } else {
        return c.send_reply(error_reply(id, "unknown call " + std::string(method)));
    }
    out.end_object();
    const bool sent = c.send_reply(reply);
    // A rare huge reply (a snapshot) does not stay held.
    if (reply.capacity() > (std::size_t{16} << 20)) std::string().swap(reply);
    return sent;
}

}  // namespace korvix::sim::wire
