// When the session file is written, as the engine's schedule runs it: every
// 300 s of frame time and in the exit frame, never at start-up; and what a
// failed write leaves behind.

#include "engine/ecs/session/session_saving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/spdlog.h"
#include "ecs/app.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/tests/scoped_environment.h"
#include "engine/formats/session_file.h"
#include "engine/formats/tests/log_capture.h"
#include "engine/formats/tests/scratch_folder.h"

namespace korvix_engine::session {
namespace {

using namespace std::chrono_literals;
using testing_support::LogCapture;
using testing_support::ScopedEnvironment;

// Matches only at the very start of a line: rfind with position 0 tries no later place. The
// captured lines open with their level, so a prefix such as "warning: Failed to save state: " pins
// the level too, while the reason that follows may vary.
bool logged_with_prefix(const LogCapture& log, const std::string& prefix) {
    const auto lines = log.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Lowers the global log level for one scope. The line about a regular save is logged at debug
// level, and the destructor puts the earlier level back so that other tests in the process are not
// affected.
class DebugLogging {
public:
    DebugLogging() : previous_(spdlog::get_level()) { spdlog::set_level(spdlog::level::debug); }
    ~DebugLogging() { spdlog::set_level(previous_); }

private:
    spdlog::level::level_enum previous_;
};

// The member order matters: the file path is built from the folder, the environment variable from
// the file path, and the schedule starts only once the variable is set. Destruction runs
// backwards, so the schedule goes before the variable and the folder.
struct SavingEngine {
    formats::testing::ScratchFolder folder;
    std::filesystem::path file;
    ScopedEnvironment path;
    testing::EngineSchedule schedule;

    // Saving to `at`, by default a file in a private folder.
    explicit SavingEngine(std::optional<std::filesystem::path> at = std::nullopt)
        : file(at.value_or(folder / "session.json")), path("KORVIX_STATE_PATH", file.string()) {
        schedule.world().insert_resource(testing::quiet_service_state());
        testing::ModelBuilder model{schedule.world()};
        const model::Entity display = model.display(1, {{0, 0}, {1440, 900}}, true, 25);
        const model::Entity window = model.window(model.application(5), 1, {{0, 25}, {720, 900}}).first;
        model.strip(display, 7, 0, {layout::StripColumn::single(window)}, true);
        // The first frame runs start-up with the clock not yet advanced, so a file found right
        // after construction would be a start-up write.
        schedule.app.update();
    }
    // Advances in frames of at most 10 s, so 290 s is 29 updates; a total of 25 s would run as 10,
    // 10 and 5.
    void run_for(std::chrono::seconds total) {
        for (auto left = total; left > 0s; left -= 10s) {
            schedule.clock->advance(std::min<std::chrono::seconds>(left, 10s));
            schedule.app.update();
        }
    }
    // The clock stands still here, so a write in this frame comes from the exit message and not
    // from the 300 s interval.
    void exit_frame() {
        schedule.world().write_message(ecs::AppExit::success());
        schedule.app.update();
    }
};

TEST(SessionSaving, EveryFiveMinutesOfFrameTimeAndOnceMoreAtExit) {
    DebugLogging debug;
    SavingEngine engine;
    EXPECT_FALSE(std::filesystem::exists(engine.file)) << "nothing is written at start-up";
    LogCapture log;
    engine.run_for(290s);
    EXPECT_FALSE(std::filesystem::exists(engine.file));
    engine.run_for(10s);
    ASSERT_TRUE(std::filesystem::exists(engine.file)) << "the first save comes 300 s after start";
    EXPECT_TRUE(logged_with_prefix(log, "debug: State saved to " + engine.file.string()));
    const auto saved = formats::load_saved_state(engine.file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->workspaces.size(), 1u);

    // With the first file gone, a file that exists later proves a new write. The next 290 s end 10
    // s short of the second interval.
    std::filesystem::remove(engine.file);
    engine.run_for(290s);
    EXPECT_FALSE(std::filesystem::exists(engine.file));
    engine.exit_frame();
    EXPECT_TRUE(std::filesystem::exists(engine.file));
    EXPECT_TRUE(logged_with_prefix(log, "info: Exiting, saving state..."));
}

TEST(SessionSaving, AnEngineThatExitsSoonWritesOnceAtExit) {
    SavingEngine engine;
    engine.run_for(10s);
    EXPECT_FALSE(std::filesystem::exists(engine.file));
    engine.exit_frame();
    EXPECT_TRUE(std::filesystem::exists(engine.file));
}

TEST(SessionSaving, AFailedWriteIsLoggedAndTheEngineGoesOn) {
    formats::testing::ScratchFolder blocker;
    // A plain file stands where the path needs a folder, so nothing can be created beneath it.
    std::ofstream(blocker / "not-a-folder") << "x";
    SavingEngine engine(blocker / "not-a-folder" / "session.json");
    LogCapture log;
    engine.run_for(300s);
    EXPECT_TRUE(logged_with_prefix(log, "warning: Failed to save state: "));
    engine.exit_frame();
    EXPECT_TRUE(logged_with_prefix(log, "error: Failed to save state on exit: "));
    engine.run_for(10s);  // the schedule still runs
}

}  // namespace
}  // namespace korvix_engine::session
