/*
 * Constant key tables pair each TOML key with a member and the reader for its value, and
 * read_whole applies such a table to a field. Records nest by naming another record's reader in a
 * row: read_decorations leads to read_general and read_menu, which lead to the border, dim,
 * descriptor and indicator readers. A reader is a template argument of read_into, so it must be
 * declared before the table that names it, and the code therefore runs from the innermost records
 * outwards. No mutable state is shared between calls.
 */
#include "engine/formats/toml_decorations_tables.h"

#include "engine/formats/toml_config_values.h"

namespace korvix_engine::formats {
namespace {

using namespace config;

// The order must follow the enumerators, since read_word_index identifies a word by its position:
// "flipped" is 1 and "paged" is 2. A new word has to go where its enumerator stands.
constexpr std::string_view kOrientationWords[] = {"default", "flipped"};
constexpr std::string_view kDescriptorStyleWords[] = {"symbol", "text", "both", "hidden"};
constexpr std::string_view kIndicatorStyleWords[] = {"mono", "multi", "paged"};
constexpr std::string_view kIndicatorFormatWords[] = {"default", "roman", "unicode", "marked"};

TomlRead<MenubarOrientation> read_orientation(const TomlField& f) {
    return read_word<MenubarOrientation>(f, kOrientationWords);
}
TomlRead<MenubarDescriptorStyle> read_descriptor_style(const TomlField& f) {
    return read_word<MenubarDescriptorStyle>(f, kDescriptorStyleWords);
}
TomlRead<MenubarIndicatorStyle> read_indicator_style(const TomlField& f) {
    return read_word<MenubarIndicatorStyle>(f, kIndicatorStyleWords);
}
TomlRead<MenubarIndicatorFormat> read_indicator_format(const TomlField& f) {
    return read_word<MenubarIndicatorFormat>(f, kIndicatorFormatWords);
}

// Each record is read as a whole: a table or an array of all its values.
template <class Record, std::size_t N>
TomlRead<Record> read_whole(const TomlField& field, std::string_view name, const TomlKey<Record> (&keys)[N]) {
    // N is deduced from the key array, so adding a row also updates the element count without a
    // second edit.
    return read_record(field, TomlRecord<Record>{name, keys, N});
}

// The array form has no key names, so the order of the rows is part of the format: [true, "red",
// 0.5, 2, "auto"] stands for enabled, color, opacity, width and radius. Moving a row would change
// what such arrays mean, here and in the key tables below.
constexpr TomlKey<GeneralBorderOptions> kBorderKeys[] = {
    {"enabled", read_into<&GeneralBorderOptions::enabled, read_bool>},
    {"color", read_into<&GeneralBorderOptions::color, read_string>},
    {"opacity", read_into<&GeneralBorderOptions::opacity, read_f64>},
    {"width", read_into<&GeneralBorderOptions::width, read_f64>},
    {"radius", read_into<&GeneralBorderOptions::radius, read_border_radius>},
};
TomlRead<GeneralBorderOptions> read_border(const TomlField& f) {
    return read_whole(f, "GeneralBorderOptions", kBorderKeys);
}

// Both opacities are single precision, unlike the border's: 0.1 is rounded to the nearest float.
constexpr TomlKey<GeneralDimOptions> kDimKeys[] = {
    {"opacity", read_into<&GeneralDimOptions::opacity, read_f32>},
    {"opacity_night", read_into<&GeneralDimOptions::opacity_night, read_f32>},
    {"color", read_into<&GeneralDimOptions::color, read_string>},
};
TomlRead<GeneralDimOptions> read_dim(const TomlField& f) { return read_whole(f, "GeneralDimOptions", kDimKeys); }

constexpr TomlKey<GeneralDecorationsOptions> kGeneralKeys[] = {
    {"border", read_into<&GeneralDecorationsOptions::border, read_border>},
    {"dim", read_into<&GeneralDecorationsOptions::dim, read_dim>},
};
TomlRead<GeneralDecorationsOptions> read_general(const TomlField& f) {
    return read_whole(f, "GeneralDecorationsOptions", kGeneralKeys);
}

constexpr TomlKey<MenubarDescriptorOptions> kDescriptorKeys[] = {
    {"style", read_into<&MenubarDescriptorOptions::style, read_descriptor_style>},
    {"text", read_into<&MenubarDescriptorOptions::text, read_string>},
    {"symbol", read_into<&MenubarDescriptorOptions::symbol, read_string>},
};
TomlRead<MenubarDescriptorOptions> read_descriptor(const TomlField& f) {
    return read_whole(f, "MenubarDescriptorOptions", kDescriptorKeys);
}

// read_char takes exactly one code point, so a symbol built from several, such as a letter with a
// combining accent, is refused for either character.
constexpr TomlKey<MenubarIndicatorOptions> kIndicatorKeys[] = {
    {"style", read_into<&MenubarIndicatorOptions::style, read_indicator_style>},
    {"format", read_into<&MenubarIndicatorOptions::format, read_indicator_format>},
    {"font_size", read_into<&MenubarIndicatorOptions::font_size, read_f64>},
    {"active_character", read_into<&MenubarIndicatorOptions::active_character, read_char>},
    {"inactive_character", read_into<&MenubarIndicatorOptions::inactive_character, read_char>},
};
TomlRead<MenubarIndicatorOptions> read_indicator(const TomlField& f) {
    return read_whole(f, "MenubarIndicatorOptions", kIndicatorKeys);
}

// colors keeps the order of its array, and one item that is not a string fails the whole list.
constexpr TomlKey<MenubarOptions> kMenuKeys[] = {
    {"orientation", read_into<&MenubarOptions::orientation, read_orientation>},
    {"colors", read_into<&MenubarOptions::colors, read_string_list>},
    {"angle", read_into<&MenubarOptions::angle, read_f64>},
    {"descriptor", read_into<&MenubarOptions::descriptor, read_descriptor>},
    {"indicator", read_into<&MenubarOptions::indicator, read_indicator>},
};
TomlRead<MenubarOptions> read_menu(const TomlField& f) { return read_whole(f, "MenubarOptions", kMenuKeys); }

// active and inactive use the same reader, so a key added to kGeneralKeys is accepted under both.
// The two workspace switches are not adjacent, which matters to anyone writing the array form.
constexpr TomlKey<DecorationsOptions> kDecorationsKeys[] = {
    {"active", read_into<&DecorationsOptions::active, read_general>},
    {"inactive", read_into<&DecorationsOptions::inactive, read_general>},
    {"workspace_menu_status", read_into<&DecorationsOptions::workspace_menu_status, read_bool>},
    {"menu", read_into<&DecorationsOptions::menu, read_menu>},
    {"workspace_popup_status", read_into<&DecorationsOptions::workspace_popup_status, read_bool>},
};

}  // namespace

TomlRead<DecorationsOptions> read_decorations(const TomlField& field) {
    return read_whole(field, "DecorationsOptions", kDecorationsKeys);
}

}  // namespace korvix_engine::formats
