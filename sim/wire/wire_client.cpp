#include "sim/wire/wire_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include "base/json/pull_reader.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include <cctype>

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
    std::shared_ptr<WireConnection> connection(new WireConnection(*fd));
    return connection;
}

WireConnection::WireConnection(int fd) : fd_(fd) {
    reader_ = std::thread([this] { read_loop(); });
}

WireConnection::~WireConnection() {
    ::shutdown(fd_, SHUT_RDWR);
    reader_.join();
    ::close(fd_);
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
    slot.replied.wait(lock, [&] { return slot.done; });
    if (!slot.error.empty()) return korvix::fail(slot.error);
    return std::move(slot.result);
}

void WireConnection::read_loop() {
    LineReader reader(fd_);
    while (true) {
        auto line = reader.next();
        if (!line || !*line) break;
        // {"cb":record}, {"id":n,"r":value} or {"e":text,"id":n}; the value stays
        // text for the thread that asked, which reads it into its own type.
        json::PullReader in(**line);
        if (!in.begin_object()) break;
        std::optional<std::uint64_t> id;
        std::optional<std::string_view> result;
        std::optional<std::string> error;
        bool garbage = false;
        while (auto key = in.next_key()) {
            if (*key == "cb") {
                CallbackRecord record;
                if (!read_json(in, record)) {
                    garbage = true;  // a daemon that speaks something else
                    break;
                }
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
        if (garbage || in.failed()) break;
        if (!id) continue;
        std::lock_guard lock(mutex_);
        auto it = pending_.find(*id);
        if (it == pending_.end()) continue;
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
    }
    std::function<void()> lost;
    {
        std::lock_guard lock(mutex_);
        connected_ = false;
        for (auto& [id, slot] : pending_) {
            slot->error = "the simulated desktop is gone";
            slot->done = true;
            slot->replied.notify_one();
        }
        pending_.clear();
        lost = std::move(on_lost_);
    }
    inbox_->close();
    if (lost) lost();
}

}  // namespace korvix::sim::wire
