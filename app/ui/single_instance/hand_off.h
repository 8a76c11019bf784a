#pragma once
// How a second copy of the application hands its links to the running one: a
// local socket beside the instance lock, in the private runtime folder. Only
// peers of the same user are heard, each connection may send a few links of
// bounded size (one a line, an empty line or the end of writing after the
// last) within a deadline, and the receiver parses every link again, as it
// would any link from outside. The receiver answers "ok" once it has the
// links, so the second copy knows whether they arrived.
//
// A thread of the running copy accepts and reads the connections (see
// base/connection_reader.h); the links reach the caller on the thread of the
// server's object. A connection that sends nothing costs one descriptor until
// its deadline, and a few of them at most: one more pushes out the oldest.
// When accepting fails (no descriptor left), the thread pauses and tries
// again; the socket stays.

#include <sys/types.h>

#include <QObject>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/accept_backoff.h"
#include "base/result.h"

namespace korvix_ui::single_instance {

// "korvix-<uid>.handoff" in the runtime folder.
std::filesystem::path handOffPath(const std::filesystem::path& runtime, uid_t uid);

class HandOffServer final : public QObject {
public:
    // Bytes one connection may send; the rest is not read.
    static constexpr std::size_t maximumMessage = 8 * 1024;
    // Connections still sending their links, at most.
    static constexpr std::size_t maximumWaiting = 16;
    // What the receiver writes back once it has the links.
    static constexpr std::string_view acknowledgement = "ok\n";

    struct Limits {
        // From the connection's start until its links are in.
        std::chrono::milliseconds deadline{2000};
        korvix::AcceptBackoff acceptBackoff;
    };

    explicit HandOffServer(std::function<void(std::string url)> onURL, QObject* parent = nullptr);
    HandOffServer(std::function<void(std::string url)> onURL, Limits limits, QObject* parent = nullptr);
    ~HandOffServer() override;

    // Listens at `path`, replacing a socket file a copy that ended left there
    // (the caller holds the instance lock, so no running copy owns it).
    korvix::Status listen(const std::filesystem::path& path);
    // Accepts that failed since listening began.
    std::size_t failedAccepts() const;
    // Connections that have not sent their whole message yet.
    std::size_t waitingConnections() const;

private:
    struct Listener;

    void deliver(const std::string& message);

    std::function<void(std::string)> onURL_;
    Limits limits_;
    std::unique_ptr<Listener> listener_;
};

// The second copy's side: sends the links (the settings link when there are
// none) to the running copy and waits for its answer. A running copy that is
// still starting may not listen yet, so connecting is tried again until the
// deadline. Returns within `deadline` whatever the other side does; true only
// when the running copy said it has them.
bool handOff(const std::filesystem::path& path, const std::vector<std::string>& urls,
             std::chrono::milliseconds deadline);

// Whether a process listens at `path` now (a copy running without the
// instance lock must not take the socket of one that holds it).
bool someoneListens(const std::filesystem::path& path);

}  // namespace korvix_ui::single_instance
