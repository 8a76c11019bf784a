/*
 * Turns configuration text into the option model in two passes. The first walks the root table,
 * stores each known section and keeps the binding chords as plain key names with modifiers. The
 * second runs only if some chord needs a key code: it takes one keymap from the layout service and
 * resolves bindings, then pass-through chords, against it. A fault in a section or a binding ends
 * the parse, while an unresolved pass-through chord costs only itself.
 */
#include "engine/formats/config_toml_reader.h"

#include "base/spdlog.h"
#include "engine/core/key_chord.h"
#include "engine/core/keyboard_layout.h"
#include "engine/formats/toml_decorations_tables.h"
#include "engine/formats/toml_motion_tables.h"
#include "engine/formats/toml_options_table.h"
#include "engine/formats/toml_restore_table.h"
#include "engine/formats/toml_windows_table.h"
#include "engine/types/parse_command.h"
#include "engine/types/text_escape.h"

namespace korvix_engine::formats {
namespace {

using config::InnerConfig;
using core::EngineError;
using types::escape_control_characters;

// A chord as written in [bindings], before its key name is resolved.
struct ChordText {
    std::string key;
    config::ModifierMask modifiers;
};

struct BindingEntry {
    config::BindingChords::Form form;
    std::vector<ChordText> chords;
};

using BindingTexts = std::map<std::string, BindingEntry>;

// Gives nothing both when the chord does not split and when its modifiers do not parse; the reason
// is lost here, and the caller reports one general message. A chord without modifiers keeps the
// default mask.
std::optional<ChordText> read_chord(std::string_view text) {
    const std::optional<config::ChordParts> parts = config::split_chord(text);
    if (!parts) return std::nullopt;
    ChordText chord{std::string(parts->key), {}};
    if (parts->modifiers) {
        korvix::Result<config::ModifierMask> modifiers = config::parse_modifiers(*parts->modifiers);
        if (!modifiers) return std::nullopt;
        chord.modifiers = *modifiers;
    }
    return chord;
}

// One chord or a list of chords; a chord that does not read makes the value
// match neither form.
TomlRead<BindingEntry> read_binding_value(const TomlField& field) {
    // Shared by each refusal below, so a wrong type, a bad chord and a bad list item all read the
    // same to the user.
    const auto no_form = [&] { return field.fail("data did not match any variant of untagged enum OneOrMore"); };
    const TomlValue& value = field.value;
    BindingEntry entry;
    if (value.kind == TomlValue::Kind::String) {
        std::optional<ChordText> chord = read_chord(value.text);
        if (!chord) return no_form();
        entry.form = config::BindingChords::Form::Single;
        entry.chords.push_back(std::move(*chord));
        return entry;
    }
    if (!value.is_array()) return no_form();
    // An empty list passes and gives an entry without chords. Its key still has to name a command
    // when the bindings are resolved.
    entry.form = config::BindingChords::Form::Multiple;
    for (const TomlValue& item : value.items) {
        if (item.kind != TomlValue::Kind::String) return no_form();
        std::optional<ChordText> chord = read_chord(item.text);
        if (!chord) return no_form();
        entry.chords.push_back(std::move(*chord));
    }
    return entry;
}

// Stops at the first entry that does not read. The result is sorted by key, so later resolving,
// logging and the choice of which error is reported first follow key order, not file order.
TomlRead<BindingTexts> read_bindings(const TomlField& field) {
    if (!field.value.is_table()) return invalid_type(field, "a map");
    BindingTexts bindings;
    for (const TomlValue::Entry& item : field.value.entries) {
        TomlRead<BindingEntry> entry = read_binding_value(field.child(item.key, item.value));
        if (!entry) return korvix::fail(std::move(entry).error());
        bindings.insert_or_assign(item.key, std::move(*entry));
    }
    return bindings;
}

// Rows 1 to 9 are what the row commands and the socket reach; a larger count
// would only make start-up spawn that many strips for every Space.
constexpr std::uint32_t kMostDefaultWorkspaces = 9;

TomlRead<std::uint32_t> read_default_workspaces(const TomlField& field) {
    TomlRead<std::uint32_t> count = read_u32(field);
    // A failed read skips this check and is returned below with its own error. A count of 9 passes
    // and 10 is refused.
    if (count && *count > kMostDefaultWorkspaces)
        return field.fail("invalid value: " + describe_unexpected(field.value) + ", expected a workspace count from 0 to " +
                          std::to_string(kMostDefaultWorkspaces));
    return count;
}

// Reads the root table into `config` and the binding texts.
TomlReadStatus read_root(const TomlValue& root, InnerConfig& config, BindingTexts& bindings) {
    const TomlField document{root, ""};
    // A key that matches no branch leaves the status at its default, which is success, so unknown
    // root keys are ignored. A section missing from the text keeps the defaults already in the
    // config.
    for (const TomlValue::Entry& entry : root.entries) {
        const TomlField field = document.child(entry.key, entry.value);
        const std::string& key = entry.key;
        TomlReadStatus status;
        if (key == "options") status = store(read_main_options(field), config.options);
        else if (key == "bindings") status = store(read_bindings(field), bindings);
        else if (key == "windows") status = store(read_windows_table(field), config.windows);
        else if (key == "decorations") status = store(read_decorations(field), config.decorations);
        else if (key == "default_workspaces") status = store(read_default_workspaces(field), config.default_workspaces);
        else if (key == "swipe") status = store(read_swipe(field), config.swipe);
        else if (key == "drag") status = store(read_drag(field), config.drag);
        else if (key == "padding") status = store(read_padding(field), config.padding);
        else if (key == "restore") status = store(read_restore(field), config.restore);
        if (!status) return status;
    }
    return {};
}

// Looks only at whether there is something to resolve, so that a configuration without chords
// never touches the layout service. A binding with an empty chord list counts too, because its
// command must still be checked by resolve_bindings.
bool needs_keymap(const InnerConfig& config, const BindingTexts& bindings) {
    if (!bindings.empty()) return true;
    for (const auto& [name, params] : config.windows) {
        if (!params.bindings_passthrough.empty()) return true;
    }
    return false;
}

config::VirtualKeymap keymap_of_current_layout(config::KeyboardLayoutService& layouts) {
    korvix::Result<config::VirtualKeymap> keymap = config::generate_virtual_keymap(layouts);
    if (keymap) return std::move(*keymap);
    // A failed layout read does not fail the parse by itself: it is logged and an empty keymap
    // takes its place. What follows depends on find_key_code; a key it cannot find then is fatal
    // in a binding but only skipped in a pass-through chord.
    spdlog::error("{}", keymap.error().message);
    return {};
}

// Splits at each underscore: "focus_west" breaks at index 5 into "focus" and "west". Empty pieces
// are kept, so "a__b" gives three words with an empty one in the middle, and an empty key gives
// one empty word.
std::vector<std::string> command_words(std::string_view key) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = key.find('_', start);
        // For the last word end is npos, and substr cuts the oversized length down to what is
        // left.
        words.emplace_back(key.substr(start, end - start));
        if (end == std::string_view::npos) return words;
        start = end + 1;
    }
}

// All or nothing: the first bad command or unknown key drops what was resolved so far. "bind:"
// lines already logged by then stay in the log even though the parse fails.
korvix::Result<std::map<std::string, config::BindingChords>, EngineError> resolve_bindings(
    const BindingTexts& texts, const config::VirtualKeymap& keymap) {
    std::map<std::string, config::BindingChords> resolved;
    for (const auto& [key, entry] : texts) {
        types::ParseResult<types::Command> command = types::parse_command(command_words(key));
        if (!command) {
            return korvix::fail(EngineError::invalid_config("korvix_engine::config::parse_command::{{closure}}: " +
                                                            command.error().message));
        }
        // The command is parsed once per entry and copied into the binding of each chord. The form
        // is carried along so that a single chord stays distinct from a list holding one.
        config::BindingChords chords{entry.form, {}};
        for (const ChordText& chord : entry.chords) {
            const std::optional<config::KeyCode> code = config::find_key_code(chord.key, keymap);
            if (!code) {
                return korvix::fail(
                    EngineError::invalid_config("Unknown shortcut key: " + escape_control_characters(chord.key)));
            }
            config::Keybinding binding{chord.key, *code, chord.modifiers, *command};
            spdlog::info("bind: {}", escape_control_characters(config::to_debug_string(binding)));
            chords.chords.push_back(std::move(binding));
        }
        resolved.emplace(key, std::move(chords));
    }
    return resolved;
}

// Does the splitting and modifier parsing of read_chord again, but keeps a separate message for
// each fault, because the caller logs it instead of failing. The raw chord text goes into the
// message and is escaped when logged.
korvix::Result<config::PassthroughKey, EngineError> resolve_passthrough(std::string_view chord,
                                                                        const config::VirtualKeymap& keymap) {
    const std::optional<config::ChordParts> parts = config::split_chord(chord);
    if (!parts) return korvix::fail(EngineError::invalid_config("Too many dashes in keybinding: " + std::string(chord)));
    config::ModifierMask modifiers;
    if (parts->modifiers) {
        korvix::Result<config::ModifierMask> parsed = config::parse_modifiers(*parts->modifiers);
        if (!parsed) return korvix::fail(EngineError::invalid_config(parsed.error().message));
        modifiers = *parsed;
    }
    const std::optional<config::KeyCode> code = config::find_key_code(parts->key, keymap);
    if (!code) {
        return korvix::fail(EngineError::invalid_config("Unknown key '" + std::string(parts->key) +
                                                        "' in keybinding: " + std::string(chord)));
    }
    return config::PassthroughKey{*code, modifiers};
}

// Appends the codes next to the original texts. A skipped chord leaves no gap, so positions in
// parsed_passthrough need not match those in bindings_passthrough, and a second run on the same
// config would add each key again.
void resolve_passthrough_keys(InnerConfig& config, const config::VirtualKeymap& keymap) {
    for (auto& [name, params] : config.windows) {
        for (const std::string& chord : params.bindings_passthrough) {
            korvix::Result<config::PassthroughKey, EngineError> key = resolve_passthrough(chord, keymap);
            if (key) {
                params.parsed_passthrough.push_back(*key);
            } else {
                spdlog::error("passthrough: {}", escape_control_characters(key.error().display()));
            }
        }
    }
}

}  // namespace

korvix::Result<InnerConfig, EngineError> parse_config_toml(std::string_view text,
                                                           config::KeyboardLayoutService& layouts) {
    korvix::Result<TomlValue> document = parse_toml_document(text);
    if (!document) return korvix::fail(EngineError::generic(document.error().message));

    InnerConfig config;
    BindingTexts binding_texts;
    // The whole root is read before the keymap is requested, so a type or value fault is reported
    // without reading the keyboard layout.
    TomlReadStatus read = read_root(*document, config, binding_texts);
    if (!read) return korvix::fail(EngineError::generic(read.error().display()));
    if (!needs_keymap(config, binding_texts)) return config;

    // Both resolving steps share this one keymap, so a layout change during the parse cannot give
    // them different key codes.
    const config::VirtualKeymap keymap = keymap_of_current_layout(layouts);
    auto bindings = resolve_bindings(binding_texts, keymap);
    if (!bindings) return korvix::fail(std::move(bindings).error());
    config.bindings = std::move(*bindings);
    resolve_passthrough_keys(config, keymap);
    return config;
}

}  // namespace korvix_engine::formats
