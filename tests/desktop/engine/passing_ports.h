#pragma once
// Ports a test puts between the engine and the desktop: every port is the
// desktop's own, except those a subclass stands in for.

#include "engine/platform/macos/ports.h"

namespace korvix_engine::testing {

class PassingPorts : public platform::macos::Ports {
public:
    explicit PassingPorts(platform::macos::Ports& desktop) : desktop_(desktop) {}

    platform::macos::AccessibilityPort& accessibility() override { return desktop_.accessibility(); }
    platform::macos::WindowServerPort& window_server() override { return desktop_.window_server(); }
    platform::macos::DisplayPort& displays() override { return desktop_.displays(); }
    platform::macos::InputTapPort& input_tap() override { return desktop_.input_tap(); }
    platform::macos::ProcessPort& processes() override { return desktop_.processes(); }
    platform::macos::WorkspacePort& workspace() override { return desktop_.workspace(); }
    platform::macos::RunLoopPort& run_loop() override { return desktop_.run_loop(); }
    platform::macos::UiPort& ui() override { return desktop_.ui(); }
    platform::macos::ClockPort& clock() override { return desktop_.clock(); }
    platform::macos::TextInputPort& text_input() override { return desktop_.text_input(); }

protected:
    platform::macos::Ports& desktop_;
};

}  // namespace korvix_engine::testing
