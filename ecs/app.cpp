/*
 * Drives an application from set-up to exit code: the default runner alternates update() and
 * should_exit() until an exit message turns up. A failed schedule build is written as such a
 * message too, so it ends the run by the same path as a requested exit. Flags keep the one-time
 * steps inside update() from running again on later frames.
 */
#include "ecs/app.h"

#include <algorithm>

namespace ecs {

void MinimalPlugins::build(App& app) const {
    app.insert_resource(Time(clock));
    app.insert_resource(FrameCount{});
    app.init_resource<TaskPool>(task_workers);
}

App::App() {
    world_.add_message<AppExit>();
    runner_ = [](App& app) {
        for (;;) {
            app.update();
            if (auto exit = app.should_exit()) return exit->code();
        }
    };
}

App::~App() = default;

App& App::set_runner(Runner runner) {
    runner_ = std::move(runner);
    return *this;
}

int App::run() { return runner_(*this); }

korvix::Status App::finish() {
    // The flag is set before the hooks run, so a hook that calls finish() does not start them
    // over. The schedule build below is not behind the flag.
    if (!finished_) {
        finished_ = true;
        // By index: a finish hook may still add plugins.
        for (std::size_t i = 0; i < plugins_.size(); ++i) plugins_[i]->finish(*this);
    }
    return schedule_.build();
}

void App::cleanup() {
    if (cleaned_up_) return;
    cleaned_up_ = true;
    for (std::size_t i = 0; i < plugins_.size(); ++i) plugins_[i]->cleanup(*this);
}

void App::update() {
    if (!finished_ || !schedule_.is_built()) {
        if (auto built = finish(); !built) {
            // Only the first failure is reported, but each failing call writes an exit and returns
            // before the clock moves or a system runs.
            if (!schedule_failed_) world_.report_error("schedule: " + built.error().message);
            schedule_failed_ = true;
            world_.write_message(AppExit::error(1));
            return;
        }
    }
    cleanup();

    if (auto time = world_.resource_mut<Time>()) {
        Time& frame_time = time.bypass_change_detection();
        // Kept because a step of 0 after one of 16 ms is still a change of delta(); a second 0 in
        // a row is not.
        const Duration previous_step = frame_time.delta();
        frame_time.update();
        // Readers of the frame time see a change only on frames where it moved.
        if (frame_time.delta() != Duration::zero() || previous_step != Duration::zero()) time.set_changed();
    }
    world_.update_message_queues();
    if (!startup_done_) {
        startup_done_ = true;
        schedule_.run(Phase::Startup, world_);
    }
    for (Phase phase : frame_phases) schedule_.run(phase, world_);
    if (auto frames = world_.resource_mut<FrameCount>()) ++frames->value;  // its readers see every frame
}

std::vector<std::string> App::systems_run_last_frame() const {
    std::vector<std::string> names;
    for (Phase phase : frame_phases) {
        std::vector<std::string> ran = schedule_.ran_last_pass(phase);
        names.insert(names.end(), ran.begin(), ran.end());
    }
    return names;
}

std::optional<AppExit> App::should_exit() {
    const auto* queue = world_.resource<Messages<AppExit>>();
    if (!queue) return std::nullopt;
    std::optional<AppExit> exit;
    // Skips ahead if messages past the cursor have already left the queue.
    MessageId id = std::max(exit_cursor_, queue->begin_id());
    for (; id < queue->end_id(); ++id) {
        const AppExit& message = queue->at(id);
        // Success, error(2), error(3) yields error(2): an error replaces success, and nothing
        // replaces an error.
        if (!exit || (exit->is_success() && !message.is_success())) exit = message;
    }
    exit_cursor_ = id;
    return exit;
}

}  // namespace ecs
