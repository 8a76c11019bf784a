#pragma once
// A simulated desktop in virtual time with the engine's ports connected to it,
// and the engine's event channel, so a test drives the desktop, lets the run loop
// deliver the callbacks, and reads the events that came out.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/platform/event_channel.h"
#include "sim/in_process.h"
#include "sim/sim_desktop.h"

namespace korvix_engine::platform::testing {

class SimDesktopTest : public ::testing::Test {
protected:
    explicit SimDesktopTest(korvix::sim::WorldSpec world = korvix::sim::empty_world())
        : desktop(std::make_shared<korvix::sim::SimDesktop>(world, true)),
          ports(korvix::sim::connect_in_process(desktop)) {}

    // Runs every callback that is due now.
    void pump() { ports->run_loop().next_event(macos::Duration(0)); }

    // Pumps, then takes every event sent so far.
    std::vector<Event> take_events() {
        pump();
        std::vector<Event> taken;
        while (auto event = receiver.try_receive().value) taken.push_back(std::move(*event));
        return taken;
    }

    // Only the events of one kind.
    template <class T>
    std::vector<T> take() {
        std::vector<T> taken;
        for (const auto& event : take_events())
            if (const T* typed = event.get_if<T>()) taken.push_back(*typed);
        return taken;
    }

    macos::Pid launch(std::string name, int windows = 1) {
        korvix::sim::AppSpec app;
        app.name = name;
        app.bundle_id = "com.example." + name;
        for (int i = 0; i < windows; ++i) app.windows.push_back({name + " " + std::to_string(i + 1)});
        return desktop->launch_app(app);
    }

    std::shared_ptr<korvix::sim::SimDesktop> desktop;
    std::unique_ptr<korvix::sim::InProcessPorts> ports;
    std::pair<EventSender, EventReceiver> channel = event_channel();
    EventSender& sender = channel.first;
    EventReceiver& receiver = channel.second;
};

}  // namespace korvix_engine::platform::testing
