/*
 * Each reader turns one TOML field into a configuration value, or into a failure that carries the
 * field's path and position. The general field readers do the basic checks, and this code adds the
 * rules special to each type.
 */
#include "engine/formats/toml_config_values.h"

#include "engine/types/text_escape.h"

namespace korvix_engine::formats {
namespace {

// Only text is folded, so lower must already be in lower case: "AUTO" matches "auto", but a
// capital in lower could never match. Bytes outside A to Z compare unchanged, whatever the locale.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// read_word_index reports a word by its position in a list, so the order must follow the
// enumerators of the target type.
constexpr std::string_view kCenterModeWords[] = {"never", "overflow", "always"};
constexpr std::string_view kSwipeDirectionWords[] = {"Natural", "Reversed"};

}  // namespace

TomlRead<config::ModifierMask> read_modifier_mask(const TomlField& field) {
    TomlRead<std::string> text = read_string(field);
    if (!text) return korvix::fail(std::move(text).error());
    korvix::Result<config::ModifierMask> mask = config::parse_modifiers(*text);
    // parse_modifiers sees only the text, so its message is wrapped again to gain the key path and
    // position; a failure from read_string already has them.
    if (!mask) return field.fail(mask.error().message);
    return *mask;
}

TomlRead<config::BorderRadiusValue> read_border_radius(const TomlField& field) {
    const TomlValue& value = field.value;
    if (value.kind == TomlValue::Kind::Integer || value.kind == TomlValue::Kind::Float) {
        // read_f64 accepts exactly these two kinds, so its result is dereferenced without a check.
        return config::BorderRadiusValue::value(*read_f64(field));
    }
    if (value.kind == TomlValue::Kind::String) {
        if (equals_ignoring_ascii_case(value.text, "auto")) return config::BorderRadiusValue::automatic();
        return field.fail("invalid border_radius value: " + types::escape_control_characters(value.text) +
                          ". Expected a number or \"auto\"");
    }
    return field.fail("data did not match any variant of untagged enum BorderRadiusValue");
}

TomlRead<config::CenterMode> read_center_mode(const TomlField& field) {
    return read_word<config::CenterMode>(field, kCenterModeWords);
}

TomlRead<config::SwipeGestureDirection> read_swipe_direction(const TomlField& field) {
    return read_word<config::SwipeGestureDirection>(field, kSwipeDirectionWords);
}

}  // namespace korvix_engine::formats
