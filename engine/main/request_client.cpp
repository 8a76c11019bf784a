/*
 * Sends one JSON request over a Unix stream socket and copies the one-line reply to the output.
 * send_request validates the arguments before any descriptor exists, and SocketHandle then owns
 * the connection through every return. The order of the later steps matters: the peer's user is
 * checked before anything is written, the time-outs are set before the first write, and the
 * reply's encoding and id are checked before anything is printed. Failures travel back as
 * EngineError values.
 */
#include "engine/main/request_client.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "base/os_error.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/utf8/utf8.h"
#include "engine/formats/socket_io.h"
#include "engine/service/socket_support.h"

namespace korvix_engine::main {

namespace {

using core::EngineError;
using Outcome = korvix::Result<void, EngineError>;

constexpr std::chrono::milliseconds kDefaultReadTimeout{10'000};
constexpr std::uint64_t kLongPollDefaultMs = 10'000;
constexpr std::uint64_t kLongPollMaxMs = 15'000;
// Added on top of the poll's own length, so a poll that runs to its end can still deliver its
// reply before the client gives up.
constexpr std::chrono::milliseconds kLongPollGrace{5'000};

// Takes the code as an argument instead of reading errno, so a caller can save it before a
// clean-up call changes it.
EngineError os_error(int code) { return EngineError::io(korvix::os_error_text(code)); }

// Closes the socket however the exchange ends.
class SocketHandle {
public:
    explicit SocketHandle(int fd) : fd_(fd) {}
    ~SocketHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, the second time perhaps after the number had
    // been reused.
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Returns a connected descriptor that the caller must close; on failure nothing stays open.
korvix::Result<int, EngineError> connect_to(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // A path that exactly fills sun_path is refused too: the copy below adds no terminator and
    // relies on at least one zero byte left from the zeroed address.
    if (text.size() >= sizeof address.sun_path) {
        return korvix::fail(EngineError::io("path must be shorter than SUN_LEN"));
    }
    std::memcpy(address.sun_path, text.data(), text.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return korvix::fail(os_error(errno));
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        // Saved first, because close may overwrite errno and the caller would then be told the
        // wrong reason.
        int code = errno;
        ::close(fd);
        return korvix::fail(os_error(code));
    }
    return fd;
}

// The read time-out, and the same bound on writing: an engine that stops
// reading must not leave the client waiting for ever.
korvix::Result<void, EngineError> set_time_outs(int fd, std::chrono::milliseconds timeout) {
    // At least 1 ms, since a zero timeval means no time-out at all to the socket options. For
    // example, 1500 ms becomes 1 s and 500,000 µs. The bound applies to each single receive or
    // send, not to the exchange as a whole.
    auto ms = std::max<std::int64_t>(timeout.count(), 1);
    timeval value{.tv_sec = static_cast<time_t>(ms / 1000), .tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000)};
    for (int option : {SO_RCVTIMEO, SO_SNDTIMEO}) {
        if (::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) != 0) return korvix::fail(os_error(errno));
    }
    return {};
}

// Up to and including the first line feed, or to the end of the stream,
// reading at most `limit` bytes.
korvix::Result<std::string, EngineError> read_line(int fd, std::size_t limit) {
    std::string line;
    char buffer[16 * 1024];
    while (line.size() < limit) {
        // Never asks for more than the limit leaves. With a limit of 20,000, a first full read of
        // 16,384 bytes leaves 3,616 for the next.
        std::size_t want = std::min(sizeof buffer, limit - line.size());
        ssize_t n = ::recv(fd, buffer, want, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return korvix::fail(os_error(errno));
        }
        // The peer closed its end: what has arrived so far is returned, even if it is empty or has
        // no line feed.
        if (n == 0) break;
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        std::size_t line_feed = chunk.find('\n');
        if (line_feed != std::string_view::npos) {
            // Bytes after the line feed in the same chunk are dropped; one connection carries one
            // reply.
            line.append(chunk.substr(0, line_feed + 1));
            break;
        }
        line.append(chunk);
    }
    return line;
}

// Returns a view into the caller's text, which must outlive it. Only ASCII bytes are removed, so a
// multi-byte UTF-8 character at the end stays whole.
std::string_view without_trailing_white_space(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\f' || text.back() == '\v')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::chrono::milliseconds request_read_timeout(std::string_view action, const korvix::json::Value& args) {
    if (action != "wait-status") return kDefaultReadTimeout;
    std::uint64_t wait_ms = kLongPollDefaultMs;
    const korvix::json::Value* requested = args.find("timeoutMs");
    if (requested != nullptr && requested->kind() == korvix::json::Value::Kind::Unsigned) {
        // Only an unsigned number replaces the default. A timeoutMs of 60000 is cut to 15000 and
        // gives 20 s in all, 0 gives 5 s, and a negative number or a string keeps 10000 and gives
        // 15 s.
        wait_ms = std::min(requested->as_unsigned(), kLongPollMaxMs);
    }
    return std::chrono::milliseconds(wait_ms) + kLongPollGrace;
}

Outcome send_request(const SubCmd::Request& command, std::ostream& out, const RequestOptions& options) {
    formats::Request request{.id = std::to_string(::getpid()), .action = command.action};
    auto args = korvix::json::parse_value(command.args);
    if (!args) return korvix::fail(EngineError::invalid_input(args.error().text()));
    request.args = std::move(*args);
    if (!formats::within_envelope_limits(request.id, request.action, request.args)) {
        return korvix::fail(EngineError::invalid_input(std::string(formats::kInvalidEnvelope)));
    }

    auto connected = connect_to(command.socket);
    if (!connected) return korvix::fail(std::move(connected).error());
    // From here on each return closes the connection.
    SocketHandle socket(*connected);
    if (service::peer_user_id(socket.get()) != options.server_user) {
        return korvix::fail(EngineError::io(std::string(kForeignServerRefusal)));
    }
    auto timeout = options.read_timeout.value_or(request_read_timeout(request.action, request.args));
    if (auto set = set_time_outs(socket.get(), timeout); !set) return set;

    if (auto written = formats::write_request(socket.get(), request); !written) {
        const auto& failure = written.error();
        return korvix::fail(failure.in_line_feed ? EngineError::io(failure.message)
                                                 : EngineError::invalid_input(failure.message));
    }

    auto line = read_line(socket.get(), options.max_reply_bytes);
    if (!line) return korvix::fail(std::move(line).error());
    // Checked on the raw bytes, because the line is later printed as received and not re-encoded.
    if (!korvix::utf8::is_valid(*line)) return korvix::fail(EngineError::io("stream did not contain valid UTF-8"));
    auto reply = formats::parse_response(*line);
    if (!reply) return korvix::fail(EngineError::invalid_input(reply.error().text()));
    // A refusal written before the server could read the request has no id.
    if (reply->id != request.id && !(reply->id.empty() && !reply->ok)) {
        return korvix::fail(EngineError::io(std::string(kForeignReplyRefusal)));
    }

    // Printed before the verdict is looked at, so a refusal's full line reaches the output as well
    // as its error reaching the caller. Stripping first makes the output end in exactly one line
    // feed, whatever the reply ended in.
    out << without_trailing_white_space(*line) << "\n";
    out.flush();
    if (reply->ok) return {};
    return korvix::fail(EngineError::invalid_input(reply->error.value_or("Request failed")));
}

}  // namespace korvix_engine::main
