#pragma once
// The desktop's ports with a CallFence in front of every accessibility call
// that messages an application (attributes, actions, notifications). Calls that
// stay in this process (elements, window numbers, observers, trust), the
// application's enhanced-interface switch and the other ports go straight through.

#include <memory>

#include "engine/platform/call_fence.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::platform {

class FencedPorts final : public macos::Ports {
public:
    // `ports` must outlive this.
    FencedPorts(macos::Ports& ports, std::shared_ptr<CallFence> fence);
    ~FencedPorts() override;

    const std::shared_ptr<CallFence>& fence() const { return fence_; }

    macos::AccessibilityPort& accessibility() override;
    macos::WindowServerPort& window_server() override { return ports_.window_server(); }
    macos::DisplayPort& displays() override { return ports_.displays(); }
    macos::InputTapPort& input_tap() override { return ports_.input_tap(); }
    macos::ProcessPort& processes() override { return ports_.processes(); }
    macos::WorkspacePort& workspace() override { return ports_.workspace(); }
    macos::RunLoopPort& run_loop() override { return ports_.run_loop(); }
    macos::UiPort& ui() override { return ports_.ui(); }
    macos::ClockPort& clock() override { return ports_.clock(); }
    macos::TextInputPort& text_input() override { return ports_.text_input(); }

private:
    macos::Ports& ports_;
    std::shared_ptr<CallFence> fence_;
    std::unique_ptr<macos::AccessibilityPort> accessibility_;
};

}  // namespace korvix_engine::platform
