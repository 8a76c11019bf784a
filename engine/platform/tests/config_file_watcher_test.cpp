// The configuration-file watcher on the real file system: a plain file survives
// atomic replacement, a symbolic link is polled at both ends, and a watch that
// cannot be armed fails with the system's text.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/platform/config_file_watcher.h"
#include "base/testing/patience.h"

namespace korvix_engine::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test its own temporary folder and its own event channel, whose receiver shows what
// the watcher reported.
class ConfigWatch : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvix-watch-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a string literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so
    // the text is in the file when write returns.
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // Replaces a file the way editors and the engine itself do: a temporary file renamed over it.
    static void replace_atomically(const fs::path& path, const std::string& text) {
        // Kept in the target's folder so that the rename stays within one file system, where it
        // replaces the old file in a single step.
        const fs::path temporary = path.string() + ".tmp";
        write(temporary, text);
        fs::rename(temporary, path);
    }
    // The next refresh, waiting generously: the watcher works on its own thread.
    std::optional<ConfigChange> next_refresh() {
        auto event = receiver.receive_for(korvix::testing::give_up_after()).value;
        if (!event) return std::nullopt;
        const auto* refresh = event->get_if<events::ConfigRefresh>();
        // An event of another kind is used up and gives nullopt, just as a timeout does; it is not
        // skipped in search of a refresh.
        if (!refresh) return std::nullopt;
        return refresh->change;
    }
    // Discards events until none has come for 200 ms, so a late report of one change is not taken
    // for the next one.
    void drain() {
        while (receiver.receive_for(200ms).value) {}
    }

    fs::path folder;
    std::pair<EventSender, EventReceiver> channel = event_channel();
    // Both references point into channel, which therefore has to be declared before them.
    EventSender& sender = channel.first;
    EventReceiver& receiver = channel.second;
};

TEST_F(ConfigWatch, APlainFileIsFollowedAcrossAtomicReplacements) {
    const fs::path config = folder / "engine-config.toml";
    write(config, "a = 1\n");
    auto watcher = ConfigFileWatcher::start(config, sender);
    ASSERT_TRUE(watcher.ok()) << watcher.error().display();
    EXPECT_FALSE((*watcher)->polling());

    // Another file in the same folder changes first. As next_refresh takes just one event, a
    // report about this file would fail the path check below.
    write(folder / "unrelated.toml", "x");
    replace_atomically(config, "a = 2\n");
    auto change = next_refresh();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->paths, std::vector<std::string>{config.string()});
    drain();

    replace_atomically(config, "a = 3\n");
    change = next_refresh();
    ASSERT_TRUE(change) << "the watch must survive the first rename";
    EXPECT_EQ(change->paths, std::vector<std::string>{config.string()});
}

TEST_F(ConfigWatch, ASymbolicLinkIsPolledAtItsTargetAndAtTheLink) {
    const fs::path target = folder / "real.toml";
    const fs::path other = folder / "other.toml";
    const fs::path link = folder / "engine-config.toml";
    write(target, "a = 1\n");
    write(other, "b = 1\n");
    fs::create_symlink(target, link);
    auto watcher = ConfigFileWatcher::start(link, sender, target, 20ms);
    ASSERT_TRUE(watcher.ok());
    EXPECT_TRUE((*watcher)->polling());

    // The new text is 7 bytes against 6 before, so the size differs even if both writes get the
    // same modification time.
    write(target, "a = 22\n");
    auto change = next_refresh();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->paths, std::vector<std::string>{target.string()});
    drain();

    // Repointing the link leaves real.toml as it was, so this report can come only from watching
    // the link itself.
    fs::remove(link);
    fs::create_symlink(other, link);
    change = next_refresh();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->paths, std::vector<std::string>{link.string()});
}

TEST_F(ConfigWatch, AFolderThatDoesNotExistCannotBeWatched) {
    const auto watcher = ConfigFileWatcher::start(folder / "missing" / "engine-config.toml", sender);
    ASSERT_FALSE(watcher.ok());
    // The text is the system's for error 2, raised here because the parent folder is missing, not
    // just the file.
    EXPECT_EQ(watcher.error(),
              EngineError::configuration_watcher("No such file or directory (os error 2)"));
}

}  // namespace
}  // namespace korvix_engine::platform
