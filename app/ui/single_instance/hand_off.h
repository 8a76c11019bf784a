#pragma once
// How a second copy of the application hands its links to the running one: a
// local socket beside the instance lock, in the private runtime folder. Only
// peers of the same user are heard, each connection may send a few links of
// bounded size (one a line), and the receiver parses every link again, as it
// would any link from outside.

#include <sys/types.h>

#include <QLocalServer>
#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"

namespace korvix_ui::single_instance {

// "korvix-<uid>.handoff" in the runtime folder.
std::filesystem::path handOffPath(const std::filesystem::path& runtime, uid_t uid);

class HandOffServer final : public QObject {
public:
    // Bytes one connection may send; the rest is not read.
    static constexpr qint64 maximumMessage = 8 * 1024;

    explicit HandOffServer(std::function<void(std::string url)> onURL, QObject* parent = nullptr);
    // Listens at `path`, replacing a socket file a copy that ended left there
    // (the caller holds the instance lock, so no running copy owns it).
    korvix::Status listen(const std::filesystem::path& path);

private:
    void accept();

    QLocalServer server_;
    std::function<void(std::string)> onURL_;
};

// The second copy's side: sends the links (the settings link when there are
// none) to the running copy. Returns within `deadline` whatever the other side
// does; false when nothing could be handed over.
bool handOff(const std::filesystem::path& path, const std::vector<std::string>& urls,
             std::chrono::milliseconds deadline);

}  // namespace korvix_ui::single_instance
