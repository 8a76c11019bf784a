#pragma once
// A simulated desktop in this process, on virtual time, with the engine's
// configuration folder in a scratch directory: what application assembly and
// the frame loop run against in tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/commands/handlers.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/app_assembly.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/formats/tests/scratch_folder.h"
#include "engine/layout/geometry.h"
#include "sim/in_process.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"

namespace korvix_engine::testing {

struct DesktopFixture {
    formats::testing::ScratchFolder folder;
    std::shared_ptr<korvix::sim::SimDesktop> desktop;
    std::unique_ptr<korvix::sim::InProcessPorts> ports;
    std::filesystem::path toml = folder / "engine-config.toml";

    explicit DesktopFixture(korvix::sim::WorldSpec world = korvix::sim::default_world())
        : desktop(std::make_shared<korvix::sim::SimDesktop>(world, true)),
          ports(korvix::sim::connect_in_process(desktop)) {
        write(toml, "[options]\n");
    }

    static void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // The id of the desktop's window titled `title`.
    platform::macos::WindowId id_of(const std::string& title) const {
        for (const auto& window : desktop->snapshot().windows)
            if (window.title == title) return window.id;
        throw std::runtime_error("no window " + title);
    }
    // The window's frame on the desktop, in whole points.
    layout::Rect frame_of(platform::macos::WindowId id) const {
        const platform::macos::Rect f = desktop->window(id)->frame;
        const auto x = std::int32_t(f.origin.x), y = std::int32_t(f.origin.y);
        return {{x, y}, {x + std::int32_t(f.size.width), y + std::int32_t(f.size.height)}};
    }

    // Inputs as `run` hands them over, with a fresh event channel.
    schedule::AppInputs inputs() { return inputs(*ports); }
    // The same, with the engine reaching the desktop through `through`.
    schedule::AppInputs inputs(platform::macos::Ports& through) {
        auto [sender, receiver] = platform::event_channel();
        return schedule::AppInputs{std::move(sender), std::move(receiver), through, toml, folder / "session.json",
                                   nullptr, nullptr, commands::command_handlers};
    }
};

}  // namespace korvix_engine::testing
