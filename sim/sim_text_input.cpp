/*
 * Answers one client's keyboard layout calls from the engine's layout tables. A client copies the
 * current source, asks for its layout data, turns that into a byte pointer and translates key
 * codes with it. A source is an entry in the shared world that holds a layout's name until it is
 * released. The later handles are just the layout's place in a fixed list, counted from 1, so they
 * stay good after the release, and 0 means none.
 */
#include "sim/sim_text_input.h"

#include <algorithm>
#include <cctype>

#include "base/utf8/utf8.h"
#include "engine/core/keyboard_layout.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

using korvix_engine::config::TableKeyboardLayout;

// The order here fixes the handles: U.S. is 1, German 2 and French 3. The list of names is built
// from this one, so the two cannot drift apart.
const std::vector<TableKeyboardLayout>& layouts() {
    static const std::vector<TableKeyboardLayout> all = {korvix_engine::config::us_keyboard_layout(),
                                                         korvix_engine::config::german_keyboard_layout(),
                                                         korvix_engine::config::french_keyboard_layout()};
    return all;
}

// Texts of different lengths compare unequal. The casts matter because tolower is undefined for
// negative char values.
bool same_letters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The handle of a layout's data and of its bytes: its place in the list, from 1.
std::uint64_t layout_handle(std::string_view name) {
    // "German" stands at index 1 and so gets handle 2. An unknown name gets 0, which data_byte_ptr
    // refuses.
    const auto& names = keyboard_layout_names();
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? 0 : std::uint64_t(found - names.begin()) + 1;
}

}  // namespace

const std::vector<std::string>& keyboard_layout_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const TableKeyboardLayout& layout : layouts()) out.push_back(layout.name());
        return out;
    }();
    return names;
}

std::optional<std::string> keyboard_layout_named(std::string_view name) {
    static const std::vector<std::pair<std::string_view, std::string_view>> short_names = {
        {"us", "U.S."}, {"de", "German"}, {"fr", "French"}};
    // The offered spelling is returned, not the caller's: "GERMAN" and "DE" both give "German".
    for (const std::string& known : keyboard_layout_names())
        if (same_letters(known, name)) return known;
    for (const auto& [short_name, known] : short_names)
        if (same_letters(short_name, name)) return std::string(known);
    return std::nullopt;
}

macos::InputSourceRef SimTextInput::copy_current_ascii_capable_keyboard_layout_input_source() {
    auto s = client_.world();
    if (s->failure("TISCopyCurrentASCIICapableKeyboardLayoutInputSource")) return {};
    const std::uint64_t ref = s->new_ref();
    // The name is stored as it is now, so a later change of layout does not alter a source already
    // copied.
    s->input_sources[ref] = s->keyboard_layout;
    return macos::InputSourceRef{ref};
}

macos::LayoutDataRef SimTextInput::unicode_key_layout_data(macos::InputSourceRef source) {
    auto s = client_.world_to_read();
    if (s->failure("TISGetInputSourceProperty")) return {};
    const auto found = s->input_sources.find(source.id);
    if (found == s->input_sources.end()) return {};
    return macos::LayoutDataRef{layout_handle(found->second)};
}

void SimTextInput::release_input_source(macos::InputSourceRef source) {
    auto s = client_.world();
    s->input_sources.erase(source.id);
}

macos::KeyLayoutRef SimTextInput::data_byte_ptr(macos::LayoutDataRef data) {
    auto s = client_.world_to_read();
    // The upper bound is checked as well, since the number later serves as an index into the list.
    if (s->failure("CFDataGetBytePtr") || data.id == 0 || data.id > layouts().size()) return {};
    return macos::KeyLayoutRef{data.id};
}

// An ISO keyboard's type, as a MacBook reports it.
std::uint8_t SimTextInput::keyboard_type() { return 59; }

macos::KeyTranslateResult SimTextInput::key_translate(macos::KeyLayoutRef layout, std::uint16_t virtual_key_code,
                                                      std::uint16_t key_action, std::uint32_t modifier_key_state,
                                                      std::uint32_t, std::uint32_t, std::uint32_t dead_key_state,
                                                      std::size_t max_length) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("UCKeyTranslate", std::to_string(virtual_key_code))) return {*code, dead_key_state, {}};
    // The simulated layouts know what keys type alone, pressed down.
    if (layout.id == 0 || layout.id > layouts().size() || modifier_key_state != 0 || key_action != macos::key_action::down)
        return {macos::os_status::param_error, dead_key_state, {}};
    // The check above guarantees a handle from 1 to the list's size, so the subtraction gives a
    // valid index.
    const auto text = layouts()[layout.id - 1].translate_unmodified(std::uint8_t(virtual_key_code));
    // A key that types nothing gives no units and still succeeds. The limit below counts UTF-16
    // units, not characters.
    std::vector<std::uint16_t> units = korvix::utf8::to_utf16(text.value_or(""));
    if (units.size() > max_length) units.resize(max_length);
    return {macos::os_status::no_error, dead_key_state, std::move(units)};
}

}  // namespace korvix::sim
