/*
 * Turns file-system changes into ConfigRefresh events on a thread of its own, in one of two ways
 * that start chooses. With a symlink target, the thread compares stat snapshots of the target and
 * the link at each interval. Without one, it blocks in poll on an inotify watch of the parent
 * folder and picks out the events that carry the file's name. The destructor ends either loop, by
 * a flag with a condition variable or by an eventfd. The thread reaches Impl through a raw
 * pointer, so it is joined before Impl's members go away.
 */
#include "engine/platform/config_file_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/os_error.h"
#include "base/spdlog.h"

namespace korvix_engine::platform {

namespace fs = std::filesystem;

namespace {

// A failed send is only logged; the watch goes on and the next change is sent as usual.
void deliver(const EventSender& sender, ConfigChange change) {
    const auto sent = sender.send(events::ConfigRefresh{std::move(change)});
    if (!sent) spdlog::warn("error sending config refresh: {}", sent.error().display());
}

EngineError watcher_error(int code) {
    return EngineError::configuration_watcher(korvix::os_error_text(code));
}

// What one polled path looked like.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// With `follow` the file behind a link is examined, without it the link itself, so a replaced link
// is noticed as well as an edited target.
FileState file_state(const fs::path& path, bool follow) {
    struct stat info {};
    const int result = follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    // Any failure counts as absent, not just a missing file. Two failed looks in a row therefore
    // compare equal and report nothing.
    if (result != 0) return {};
    return FileState{true, info.st_dev, info.st_ino, info.st_size,
                     std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Expects two differing states. A file replaced by another between two looks existed both times,
// so it counts as Modified although its inode changed.
ConfigChange::Kind change_kind(const FileState& before, const FileState& after) {
    if (!before.exists) return ConfigChange::Kind::Created;
    if (!after.exists) return ConfigChange::Kind::Removed;
    return ConfigChange::Kind::Modified;
}

// The first matching bit decides. An editor that saves by renaming a temporary file over the
// configuration file causes IN_MOVED_TO, hence Renamed rather than Modified.
ConfigChange::Kind inotify_kind(std::uint32_t mask) {
    if (mask & IN_CREATE) return ConfigChange::Kind::Created;
    if (mask & (IN_DELETE | IN_MOVED_FROM)) return ConfigChange::Kind::Removed;
    if (mask & IN_MOVED_TO) return ConfigChange::Kind::Renamed;
    if (mask & IN_CLOSE_WRITE) return ConfigChange::Kind::Modified;
    return ConfigChange::Kind::Other;
}

}  // namespace

struct ConfigFileWatcher::Impl {
    EventSender sender;
    std::thread thread;
    bool polling = false;

    // Polling.
    std::mutex mutex;
    std::condition_variable stop_requested;
    // Guarded by `mutex`; the folder watch does not look at it and is stopped through stop_fd.
    bool stopping = false;

    // Folder watch.
    int inotify_fd = -1;
    // Both descriptors stay -1 until opened, and the destructor closes just the opened ones, so a
    // start that fails halfway cleans up by dropping its Impl.
    int stop_fd = -1;

    explicit Impl(EventSender s) : sender(std::move(s)) {}

    ~Impl() {
        {
            // Set under the lock so that the polling thread cannot miss the notification between
            // testing the flag and going to sleep.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        stop_requested.notify_all();
        if (stop_fd >= 0) {
            const std::uint64_t one = 1;
            (void)::write(stop_fd, &one, sizeof one);
        }
        // Joined before the descriptors are closed, because the folder thread polls and reads them
        // until it returns.
        if (thread.joinable()) thread.join();
        if (inotify_fd >= 0) ::close(inotify_fd);
        if (stop_fd >= 0) ::close(stop_fd);
    }

    void poll_paths(std::vector<fs::path> paths, std::vector<bool> follow, std::vector<FileState> states,
                    std::chrono::milliseconds interval) {
        std::unique_lock lock(mutex);
        // Yields false after a full interval, which means look again, and true once `stopping` is
        // set, which ends the loop without waiting the interval out.
        while (!stop_requested.wait_for(lock, interval, [&] { return stopping; })) {
            // Unlocked while looking and sending, so the destructor can set the flag meanwhile;
            // the next wait tests it before sleeping.
            lock.unlock();
            for (std::size_t i = 0; i < paths.size(); ++i) {
                const FileState now = file_state(paths[i], follow[i]);
                if (now == states[i]) continue;
                deliver(sender, ConfigChange{change_kind(states[i], now), {paths[i].string()}});
                states[i] = now;
            }
            lock.lock();
        }
    }

    void read_folder_events(const fs::path& path) {
        const std::string name = path.filename().string();
        // Aligned because the records are read in place as inotify_event.
        std::array<char, 4096> buffer alignas(inotify_event){};
        while (true) {
            pollfd fds[2] = {{inotify_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                spdlog::warn("config watcher stopped: {}", korvix::os_error_text(errno));
                return;
            }
            // Tested before the folder's events, so a stop wins over changes that are still
            // queued.
            if (fds[1].revents) return;
            const ssize_t length = ::read(inotify_fd, buffer.data(), buffer.size());
            if (length <= 0) continue;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
                // Records vary in length: a header, then `len` bytes of name. The offset moves on
                // before the filter below, or a skipped record would be read again forever.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || name != event->name) continue;
                deliver(sender, ConfigChange{inotify_kind(event->mask), {path.string()}});
            }
        }
    }
};

EngineResult<std::unique_ptr<ConfigFileWatcher>> ConfigFileWatcher::start(
    const fs::path& path, EventSender sender, std::optional<fs::path> symlink_target,
    std::chrono::milliseconds poll_interval) {
    auto impl = std::make_unique<Impl>(std::move(sender));
    if (symlink_target) {
        impl->polling = true;
        spdlog::debug("watching symlink target {} for changes.", symlink_target->string());
        spdlog::debug("watching config file {} for changes.", path.string());
        std::vector<fs::path> paths = {*symlink_target, path};
        std::vector<bool> follow = {true, false};
        // What the files look like now, before this call returns: later changes are news.
        std::vector<FileState> states = {file_state(paths[0], true), file_state(paths[1], false)};
        // Moving the unique_ptr into the watcher leaves the Impl at the same address, so the
        // thread's pointer stays good.
        auto* raw = impl.get();
        impl->thread = std::thread([raw, paths = std::move(paths), follow = std::move(follow),
                                    states = std::move(states), poll_interval]() mutable {
            raw->poll_paths(std::move(paths), std::move(follow), std::move(states), poll_interval);
        });
        return std::unique_ptr<ConfigFileWatcher>(new ConfigFileWatcher(std::move(impl)));
    }

    spdlog::debug("watching config file {} for changes.", path.string());
    impl->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (impl->inotify_fd < 0) return korvix::fail(watcher_error(errno));
    impl->stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->stop_fd < 0) return korvix::fail(watcher_error(errno));
    // A bare file name has no parent path; its folder is the current directory.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
    if (::inotify_add_watch(impl->inotify_fd, folder.c_str(), mask) < 0)
        return korvix::fail(watcher_error(errno));
    auto* raw = impl.get();
    // The watch is already in place here, so changes made before the thread first polls wait in
    // the inotify queue.
    impl->thread = std::thread([raw, path] { raw->read_folder_events(path); });
    return std::unique_ptr<ConfigFileWatcher>(new ConfigFileWatcher(std::move(impl)));
}

ConfigFileWatcher::ConfigFileWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ConfigFileWatcher::~ConfigFileWatcher() = default;

bool ConfigFileWatcher::polling() const { return impl_->polling; }

}  // namespace korvix_engine::platform
