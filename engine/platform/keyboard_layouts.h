#pragma once
// The user's current keyboard layout, read through the text-input port as key
// bindings need it: the ASCII-capable layout in use, and what each key types
// pressed alone (UCKeyTranslate with dead keys off, into 256 units). A layout
// that cannot be read (no source, no Unicode layout data, no bytes) is none:
// the caller logs that and resolves key names through the fixed tables alone.

#include <memory>

#include "engine/core/keyboard_layout.h"
#include "engine/platform/macos/text_input_port.h"

namespace korvix_engine::platform {

class PortKeyboardLayouts final : public config::KeyboardLayoutService {
public:
    // `port` must outlive this and every layout it hands out.
    explicit PortKeyboardLayouts(macos::TextInputPort& port) : port_(port) {}

    std::shared_ptr<const config::KeyboardLayout> current_layout() override;

private:
    macos::TextInputPort& port_;
};

}  // namespace korvix_engine::platform
