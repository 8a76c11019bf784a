#include "sim/wire/wire_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "sim/wire/json_codec.h"
#include "sim/wire/socket_io.h"

namespace korvix::sim::wire {

struct WireConnection::Pending {
    bool done = false;
    json::Value result;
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
    auto slot = std::make_shared<Pending>();
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        if (!connected_) return korvix::fail("the simulated desktop is gone");
        id = next_id_++;
        pending_[id] = slot;
    }
    std::string text =
        json::to_compact(json::Object::from_members({{"id", id}, {"m", method}, {"a", args}}));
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
    replied_.wait(lock, [&] { return slot->done; });
    if (!slot->error.empty()) return korvix::fail(slot->error);
    return std::move(slot->result);
}

void WireConnection::read_loop() {
    LineReader reader(fd_);
    while (true) {
        auto line = reader.next();
        if (!line || !*line) break;
        auto message = json::parse_value(**line);
        if (!message || !message->is_object()) break;
        if (const json::Value* cb = message->find("cb")) {
            CallbackRecord record;
            if (!decode(*cb, record)) break;  // a daemon that speaks something else
            inbox_->push(std::move(record));
            continue;
        }
        const json::Value* id = message->find("id");
        if (!id || id->kind() != json::Value::Kind::Unsigned) continue;
        std::lock_guard lock(mutex_);
        auto it = pending_.find(id->as_unsigned());
        if (it == pending_.end()) continue;
        if (const json::Value* error = message->find("e"))
            it->second->error = error->is_string() ? error->as_string() : "error";
        else if (const json::Value* result = message->find("r"))
            it->second->result = *result;
        it->second->done = true;
        pending_.erase(it);
        replied_.notify_all();
    }
    std::function<void()> lost;
    {
        std::lock_guard lock(mutex_);
        connected_ = false;
        for (auto& [id, slot] : pending_) {
            slot->error = "the simulated desktop is gone";
            slot->done = true;
        }
        pending_.clear();
        lost = std::move(on_lost_);
    }
    replied_.notify_all();
    inbox_->close();
    if (lost) lost();
}

}  // namespace korvix::sim::wire
