#pragma once
// The current keyboard layout: Carbon text input sources and Unicode key
// layouts (TISCopyCurrentASCIICapableKeyboardLayoutInputSource,
// TISGetInputSourceProperty, CFDataGetBytePtr, LMGetKbdType, UCKeyTranslate),
// as far as key bindings need them: what each key types.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

using InputSourceRef = Handle<struct InputSourceTag>;  // TISInputSourceRef
using LayoutDataRef = Handle<struct LayoutDataTag>;    // the CFDataRef of kTISPropertyUnicodeKeyLayoutData
using KeyLayoutRef = Handle<struct KeyLayoutTag>;      // const UCKeyboardLayout*, the data's bytes

// UCKeyTranslate's key actions and options.
namespace key_action {
inline constexpr std::uint16_t down = 0;  // kUCKeyActionDown
}
namespace key_translate_option {
inline constexpr std::uint32_t no_dead_keys = 1;  // 1 << kUCKeyTranslateNoDeadKeysBit
}

struct KeyTranslateResult {
    OsStatus status = os_status::no_error;
    std::uint32_t dead_key_state = 0;
    std::vector<std::uint16_t> characters;  // UniChar units, at most the buffer's length
};

class TextInputPort {
public:
    virtual ~TextInputPort() = default;

    // A retained source; none when there is no ASCII-capable layout.
    virtual InputSourceRef copy_current_ascii_capable_keyboard_layout_input_source() = 0;
    // TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData): not
    // retained; none when the source has no Unicode layout.
    virtual LayoutDataRef unicode_key_layout_data(InputSourceRef source) = 0;
    // CFRelease of a source.
    virtual void release_input_source(InputSourceRef source) = 0;
    // CFDataGetBytePtr; none for data without bytes.
    virtual KeyLayoutRef data_byte_ptr(LayoutDataRef data) = 0;
    // LMGetKbdType.
    virtual std::uint8_t keyboard_type() = 0;
    // UCKeyTranslate into a buffer of `max_length` units; the dead-key state
    // goes in and comes back.
    virtual KeyTranslateResult key_translate(KeyLayoutRef layout, std::uint16_t virtual_key_code,
                                             std::uint16_t key_action, std::uint32_t modifier_key_state,
                                             std::uint32_t keyboard_type, std::uint32_t key_translate_options,
                                             std::uint32_t dead_key_state, std::size_t max_length) = 0;
};

}  // namespace korvix_engine::platform::macos
