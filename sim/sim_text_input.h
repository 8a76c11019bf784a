#pragma once
// The keyboard layouts of the simulated desktop as one client reads them: the
// layout in use, its layout data and what each key types (UCKeyTranslate). The
// desktop offers the U.S., German and French layouts (SimDesktop::set_keyboard_layout).
// Failure switches: "TISCopyCurrentASCIICapableKeyboardLayoutInputSource",
// "TISGetInputSourceProperty", "CFDataGetBytePtr", and "UCKeyTranslate" (also
// for one key: "UCKeyTranslate:<key code>").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/macos/text_input_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
class SimClient;

// The names of the layouts the desktop offers, the U.S. one first.
const std::vector<std::string>& keyboard_layout_names();
// A layout's name as offered, from any letter case of it or of its short name
// ("us", "de", "fr"); none for a layout the desktop does not have.
std::optional<std::string> keyboard_layout_named(std::string_view name);

class SimTextInput final : public macos::TextInputPort {
public:
    explicit SimTextInput(SimClient& client) : client_(client) {}

    macos::InputSourceRef copy_current_ascii_capable_keyboard_layout_input_source() override;
    macos::LayoutDataRef unicode_key_layout_data(macos::InputSourceRef source) override;
    void release_input_source(macos::InputSourceRef source) override;
    macos::KeyLayoutRef data_byte_ptr(macos::LayoutDataRef data) override;
    std::uint8_t keyboard_type() override;
    macos::KeyTranslateResult key_translate(macos::KeyLayoutRef layout, std::uint16_t virtual_key_code,
                                            std::uint16_t key_action, std::uint32_t modifier_key_state,
                                            std::uint32_t keyboard_type, std::uint32_t key_translate_options,
                                            std::uint32_t dead_key_state, std::size_t max_length) override;

private:
    SimClient& client_;
};

}  // namespace korvix::sim
