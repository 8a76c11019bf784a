#include "app/ui/single_instance/hand_off.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "app/core/automation/deep_link.h"
#include "app/core/engine_link/unix_socket_transport.h"
#include "app/core/identity/app_identity.h"
#include "base/connection_reader.h"
#include "base/os_error.h"

namespace korvix_ui::single_instance {

namespace {

// Whether the peer at the other end of a connected local socket runs as this user.
bool peerIsThisUser(int descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::getuid();
}

std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof address.sun_path || text.find('\0') != std::string::npos)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.data(), text.size());
    return address;
}

// A message ends with an empty line, or when its sender finishes writing.
bool takeMessageBytes(std::string& message, std::string_view bytes) {
    const std::size_t before = message.size();
    message.append(bytes.substr(0, HandOffServer::maximumMessage - std::min(before, HandOffServer::maximumMessage)));
    if (const auto end = message.find("\n\n", before == 0 ? 0 : before - 1); end != std::string::npos) {
        message.resize(end + 1);
        return true;
    }
    if (message.starts_with('\n')) {
        message.clear();
        return true;
    }
    if (message.size() < HandOffServer::maximumMessage) return false;
    // What is past the bound is not read; a line cut there is dropped.
    message.erase(message.rfind('\n') + 1);
    return true;
}

}  // namespace

// How long a second copy waits before connecting again to a copy that does not listen yet.
constexpr std::chrono::milliseconds retryPause{50};

std::filesystem::path handOffPath(const std::filesystem::path& runtime, uid_t uid) {
    return runtime / ("korvix-" + std::to_string(uid) + ".handoff");
}

// The thread that accepts and reads. Its listening socket is closed only when
// the server goes away.
struct HandOffServer::Listener {
    HandOffServer* server = nullptr;
    std::filesystem::path path;
    int listening = -1;
    struct stat bound {};  // the socket file it made, removed only while it is still that one
    std::optional<korvix::ConnectionReader> reader;

    ~Listener() {
        reader.reset();
        if (listening >= 0) {
            ::close(listening);
            struct stat now {};
            if (::lstat(path.c_str(), &now) == 0 && now.st_dev == bound.st_dev && now.st_ino == bound.st_ino)
                ::unlink(path.c_str());
        }
    }

    korvix::ConnectionReader::Handlers handlers() {
        return {
            .admit = peerIsThisUser,
            .take = takeMessageBytes,
            .whole =
                [this](int fd, std::string message) {
                    QMetaObject::invokeMethod(
                        server, [target = server, message = std::move(message)] { target->deliver(message); },
                        Qt::QueuedConnection);
                    (void)::send(fd, acknowledgement.data(), acknowledgement.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    ::close(fd);
                },
            // No answer: the other copy reports that nothing was handed over.
            .cut_off = [](int fd, korvix::ConnectionReader::CutOff, int) { ::close(fd); },
            .accept_failing = {},
        };
    }
};

HandOffServer::HandOffServer(std::function<void(std::string)> onURL, QObject* parent)
    : HandOffServer(std::move(onURL), Limits{}, parent) {}

HandOffServer::HandOffServer(std::function<void(std::string)> onURL, Limits limits, QObject* parent)
    : QObject(parent), onURL_(std::move(onURL)), limits_(limits) {}

HandOffServer::~HandOffServer() = default;

korvix::Status HandOffServer::listen(const std::filesystem::path& path) {
    listener_.reset();
    const auto failed = [&path](int code) {
        return korvix::fail("cannot listen for other copies at " + path.string() + ": " + korvix::os_error_text(code));
    };
    const auto address = addressOf(path);
    if (!address) return failed(ENAMETOOLONG);
    auto listener = std::make_unique<Listener>();
    listener->server = this;
    listener->path = path;
    // A socket a copy that ended left behind; anything else at the path stays.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(path.c_str());
    listener->listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener->listening < 0) return failed(errno);
    const mode_t previous = ::umask(0177);
    const int bindResult = ::bind(listener->listening, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    const int bindError = errno;
    ::umask(previous);
    if (bindResult != 0) {
        ::close(listener->listening);
        listener->listening = -1;
        return failed(bindError);
    }
    ::lstat(path.c_str(), &listener->bound);
    if (::listen(listener->listening, SOMAXCONN) != 0) return failed(errno);
    listener->reader.emplace(listener->listening,
                             korvix::ConnectionReader::Limits{
                                 .deadline = limits_.deadline, .waiting = maximumWaiting, .backoff = limits_.acceptBackoff},
                             listener->handlers());
    if (const int error = listener->reader->start()) return failed(error);
    listener_ = std::move(listener);
    return {};
}

std::size_t HandOffServer::failedAccepts() const { return listener_ ? listener_->reader->failed_accepts() : 0; }

std::size_t HandOffServer::waitingConnections() const { return listener_ ? listener_->reader->waiting() : 0; }

void HandOffServer::deliver(const std::string& message) {
    std::size_t start = 0;
    while (start < message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        std::string url = QByteArray::fromStdString(message.substr(start, end - start)).trimmed().toStdString();
        start = end + 1;
        // Parsed again on its way to the store; a line that is no link of ours goes no further.
        if (!url.empty() && korvix_app::automation::KorvixDeepLink::parse(url)) onURL_(std::move(url));
    }
}

bool handOff(const std::filesystem::path& path, const std::vector<std::string>& urls,
             std::chrono::milliseconds deadline) {
    std::vector<std::string> links = urls;
    if (links.empty()) links.push_back(korvix_app::identity::AppIdentity::urlScheme() + "://settings");
    // One link a line; the empty line the exchange's own line feed adds ends the message.
    std::string message;
    for (const std::string& link : links) {
        if (link.empty() || link.find('\n') != std::string::npos) continue;
        if (message.size() + link.size() + 2 > HandOffServer::maximumMessage) break;
        message.append(link).push_back('\n');
    }
    using Clock = std::chrono::steady_clock;
    using korvix_app::engine_link::EngineFailure;
    const auto until = Clock::now() + deadline;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(until - Clock::now());
        const auto answer = korvix_app::engine_link::UnixSocketTransport::exchange(
            path.string(), message, std::max(left, std::chrono::seconds(1)));
        if (answer) return *answer + "\n" == HandOffServer::acknowledgement;
        // Nobody listens yet: the running copy may be between taking the lock and listening.
        if (answer.error().kind() != EngineFailure::Kind::notRunning || Clock::now() + retryPause >= until) return false;
        std::this_thread::sleep_for(retryPause);
    }
}

bool someoneListens(const std::filesystem::path& path) {
    const auto address = addressOf(path);
    if (!address) return false;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::close(probe);
    return connected;
}

}  // namespace korvix_ui::single_instance
