#pragma once
// `run` as the program calls it, against a simulated desktop in this process.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "engine/commands/handlers.h"
#include "engine/ecs/schedule/engine_run.h"
#include "engine/formats/tests/scratch_folder.h"
#include "sim/in_process.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"

namespace korvix_engine::testing {

// `run` against a simulated desktop in this process (virtual time), with the
// process-wide watchers replaced: the test holds the exit instead.
struct RunFixture {
    // `run` publishes two paths in the environment; they point into this
    // fixture's folder and must not outlive it.
    struct SavedEnvironment {
        std::optional<std::string> state = value("KORVIX_STATE_PATH");
        std::optional<std::string> config = value("ONDRIK_CONFIG");
        static std::optional<std::string> value(const char* name) {
            const char* v = std::getenv(name);
            return v ? std::optional<std::string>(v) : std::nullopt;
        }
        static void put(const char* name, const std::optional<std::string>& v) {
            if (v) {
                ::setenv(name, v->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
        ~SavedEnvironment() {
            put("KORVIX_STATE_PATH", state);
            put("ONDRIK_CONFIG", config);
        }
    } saved_environment;
    formats::testing::ScratchFolder folder;
    std::shared_ptr<korvix::sim::SimDesktop> desktop;
    std::filesystem::path config = folder / "Korvix" / "engine-config.json";
    std::filesystem::path socket = folder / "engine.sock";
    std::promise<service::PostEvent> exit_handle;
    std::function<void()> before_socket;  // runs where the signal watcher would be installed
    // Ports of the test's own between the engine and the desktop, if any.
    std::function<std::unique_ptr<platform::macos::Ports>(std::unique_ptr<platform::macos::Ports>)> between;

    explicit RunFixture(const korvix::sim::WorldSpec& world = korvix::sim::default_world())
        : desktop(std::make_shared<korvix::sim::SimDesktop>(world, true)) {}

    schedule::RunEnvironment environment() {
        schedule::RunEnvironment env;
        env.open_desktop = [this](std::function<void()>) -> korvix::Result<std::unique_ptr<platform::macos::Ports>> {
            std::unique_ptr<platform::macos::Ports> ports = korvix::sim::connect_in_process(desktop);
            return between ? between(std::move(ports)) : std::move(ports);
        };
        env.exit_on_signal = [this](service::PostEvent post) -> korvix::Status {
            if (before_socket) before_socket();
            exit_handle.set_value(std::move(post));
            return {};
        };
        env.watch_parent = [](service::PostEvent) -> korvix::Status { return {}; };
        env.command_handlers = commands::command_handlers;
        return env;
    }
    korvix::Result<int, core::EngineError> run() { return schedule::run_engine(socket, config, environment()); }
};

}  // namespace korvix_engine::testing
