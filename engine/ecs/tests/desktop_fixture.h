#pragma once
// A simulated desktop in this process, on virtual time, with the engine's
// configuration folder in a scratch directory: what application assembly and
// the frame loop run against in tests.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/ecs/app_assembly.h"
#include "engine/formats/tests/scratch_folder.h"
#include "sim/in_process.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"

namespace korvix_engine::startup::testing {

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

    // Inputs as `run` hands them over, with a fresh event channel.
    AppInputs inputs() {
        auto [sender, receiver] = platform::event_channel();
        return AppInputs{std::move(sender), std::move(receiver), *ports, toml, folder / "session.json"};
    }
};

}  // namespace korvix_engine::startup::testing
