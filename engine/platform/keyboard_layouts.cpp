/*
 * Wraps the system's current key layout in an object that translates key codes to UTF-8 text.
 * current_layout follows source, layout data and bytes, returning null at the first that is
 * absent. The resulting object keeps its port, bytes and keyboard type, so a later layout switch
 * needs another current_layout call.
 */
#include "engine/platform/keyboard_layouts.h"

#include <optional>
#include <string>

#include "base/utf8/utf8.h"

namespace korvix_engine::platform {

namespace {

constexpr std::size_t kTranslationUnits = 256;

// One reading of the layout: its bytes and keyboard type, and the dead-key
// state its translations share.
class PortKeyboardLayout final : public config::KeyboardLayout {
public:
    PortKeyboardLayout(macos::TextInputPort& port, macos::KeyLayoutRef layout)
        : port_(port), layout_(layout), keyboard_type_(port.keyboard_type()) {}

    std::optional<std::string> translate_unmodified(config::KeyCode code) const override {
        const macos::KeyTranslateResult result =
            port_.key_translate(layout_, code, macos::key_action::down, 0, keyboard_type_,
                                macos::key_translate_option::no_dead_keys, dead_key_state_, kTranslationUnits);
        // Stored before the status check, so even a failed translation hands its state to the next
        // call.
        dead_key_state_ = result.dead_key_state;
        if (result.status != macos::os_status::no_error) return std::nullopt;
        // CFStringCreateWithCharacters, as far as UTF-8 text can hold it.
        return korvix::utf8::from_utf16(result.characters);
    }

private:
    macos::TextInputPort& port_;
    macos::KeyLayoutRef layout_;
    std::uint8_t keyboard_type_;
    // Mutable because translate_unmodified is const. It is written without a lock, so concurrent
    // calls on one layout need outside synchronisation.
    mutable std::uint32_t dead_key_state_ = 0;
};

}  // namespace

std::shared_ptr<const config::KeyboardLayout> PortKeyboardLayouts::current_layout() {
    const macos::InputSourceRef source = port_.copy_current_ascii_capable_keyboard_layout_input_source();
    if (!source) return nullptr;
    const macos::LayoutDataRef data = port_.unicode_key_layout_data(source);
    port_.release_input_source(source);
    if (!data) return nullptr;
    const macos::KeyLayoutRef bytes = port_.data_byte_ptr(data);
    if (!bytes) return nullptr;
    return std::make_shared<PortKeyboardLayout>(port_, bytes);
}

}  // namespace korvix_engine::platform
