/*
 * Reads a TOML table of named entries into a map of WindowParams. The key table pairs each
 * accepted key with a reader that writes into a WindowEntry, which carries a flag beside the
 * parameters so that an entry without a title can be refused after its record is read. The first
 * error ends the read, so the caller gets the whole map or an error.
 */
#include "engine/formats/toml_windows_table.h"

#include "engine/types/text_escape.h"

namespace korvix_engine::formats {
namespace {

using config::WindowParams;

struct WindowEntry {
    WindowParams params;
    bool has_title = false;
};

// Member and Reader are template arguments, so each use is a plain function that fits a row of the
// key table, and a simple key needs no function of its own.
template <auto Member, auto Reader>
TomlReadStatus param(WindowEntry& entry, const TomlField& field) {
    return store(Reader(field), entry.params.*Member);
}

TomlReadStatus read_title(WindowEntry& entry, const TomlField& field) {
    TomlRead<std::string> text = read_string(field);
    if (!text) return korvix::fail(std::move(text).error());
    korvix::Result<config::TitlePattern> pattern = config::TitlePattern::compile(*text);
    if (!pattern) return field.fail(types::escape_control_characters(pattern.error().message));
    entry.params.title = std::move(*pattern);
    // Set only once the pattern has compiled, so the flag also means that params.title holds a
    // usable pattern.
    entry.has_title = true;
    return {};
}

TomlRead<config::InitialWindowWidth> read_initial_width(const TomlField& field) {
    const TomlValue& value = field.value;
    // Only the two numeric kinds may get through here, because the result of read_f64 is
    // dereferenced without a check.
    if (value.kind == TomlValue::Kind::Integer || value.kind == TomlValue::Kind::Float) {
        return config::InitialWindowWidth::of_ratio(*read_f64(field));
    }
    if (value.kind == TomlValue::Kind::String && value.text == "complement_focused") {
        return config::InitialWindowWidth::complement_focused();
    }
    return field.fail("data did not match any variant of untagged enum InitialWindowWidth");
}

constexpr TomlKey<WindowEntry> kWindowKeys[] = {
    {"title", read_title},
    {"bundle_id", param<&WindowParams::bundle_id, read_string>},
    {"role", param<&WindowParams::role, read_string>},
    {"subrole", param<&WindowParams::subrole, read_string>},
    {"floating", param<&WindowParams::floating, read_bool>},
    {"manage", param<&WindowParams::manage, read_bool>},
    {"index", param<&WindowParams::index, read_u64>},
    {"vertical_padding", param<&WindowParams::vertical_padding, read_i32>},
    {"horizontal_padding", param<&WindowParams::horizontal_padding, read_i32>},
    {"dont_focus", param<&WindowParams::dont_focus, read_bool>},
    {"width", param<&WindowParams::width, read_initial_width>},
    {"grid", param<&WindowParams::grid, read_string>},
    {"border_radius", param<&WindowParams::border_radius, read_f64>},
    {"bindings_passthrough", param<&WindowParams::bindings_passthrough, read_string_list>},
};
constexpr TomlRecord<WindowEntry> kWindowRecord{"WindowParams", kWindowKeys, std::size(kWindowKeys)};

}  // namespace

TomlRead<std::map<std::string, WindowParams>> read_windows_table(const TomlField& field) {
    if (!field.value.is_table()) return invalid_type(field, "a map");
    std::map<std::string, WindowParams> windows;
    for (const TomlValue::Entry& item : field.value.entries) {
        const TomlField entry_field = field.child(item.key, item.value);
        TomlRead<WindowEntry> entry = read_record(entry_field, kWindowRecord);
        if (!entry) return korvix::fail(std::move(entry).error());
        // Reported on the entry's own field rather than the whole table, so the error belongs to
        // the entry that lacks the title.
        if (!entry->has_title) return entry_field.fail("missing field `title`");
        windows.insert_or_assign(item.key, std::move(entry->params));
    }
    return windows;
}

}  // namespace korvix_engine::formats
