#pragma once
// The whole set of ports one program uses to reach the desktop. Whoever builds
// the set (the program's entry, which chooses the desktop) owns the ports;
// callers only ever see these interfaces.

#include "engine/platform/macos/accessibility_port.h"
#include "engine/platform/macos/clock_port.h"
#include "engine/platform/macos/display_port.h"
#include "engine/platform/macos/input_tap_port.h"
#include "engine/platform/macos/process_port.h"
#include "engine/platform/macos/run_loop_port.h"
#include "engine/platform/macos/text_input_port.h"
#include "engine/platform/macos/ui_port.h"
#include "engine/platform/macos/window_server_port.h"
#include "engine/platform/macos/workspace_port.h"

namespace korvix_engine::platform::macos {

class Ports {
public:
    virtual ~Ports() = default;
    virtual AccessibilityPort& accessibility() = 0;
    virtual WindowServerPort& window_server() = 0;
    virtual DisplayPort& displays() = 0;
    virtual InputTapPort& input_tap() = 0;
    virtual ProcessPort& processes() = 0;
    virtual WorkspacePort& workspace() = 0;
    virtual RunLoopPort& run_loop() = 0;
    virtual UiPort& ui() = 0;
    virtual ClockPort& clock() = 0;
    virtual TextInputPort& text_input() = 0;
};

}  // namespace korvix_engine::platform::macos
