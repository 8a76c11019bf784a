// The keyboard layout in use, read through the desktop's text-input port as key
// bindings read it: every reading follows the layout the desktop has now, and a
// layout (or a key) that cannot be read is left out.

#include "engine/platform/keyboard_layouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/key_codes.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"

namespace korvix_engine::platform {
namespace {

using config::find_key_code;
using config::generate_virtual_keymap;
using config::VirtualKeymap;

class KeyboardLayoutsOnDesktop : public testing::SimDesktopTest {
protected:
    // One reader serves a whole test, so a layout remembered from an earlier reading would show up
    // as a wrong lookup.
    PortKeyboardLayouts layouts{ports->text_input()};

    // A failed reading is reported and replaced by an empty map, so the test can go on without
    // touching a missing value.
    VirtualKeymap keymap() {
        auto read = generate_virtual_keymap(layouts);
        EXPECT_TRUE(read) << read.error().message;
        return read.value_or(VirtualKeymap{});
    }
};

TEST_F(KeyboardLayoutsOnDesktop, EachReadingFollowsTheLayoutInUse) {
    struct Case {
        const char* layout;
        std::vector<std::pair<std::string, std::optional<config::KeyCode>>> lookups;
    };
    // On the German layout "ß" and "minus" both give 27, one by what the key types and one by its
    // fixed name. On the French one the number row types "é" at 19, and "1" is found on the
    // keypad, at 83.
    const std::vector<Case> cases = {
        {"us", {{"z", 6}, {"y", 16}, {"'", 39}, {"ö", std::nullopt}}},
        {"German", {{"z", 16}, {"y", 6}, {"ö", 41}, {"ß", 27}, {"minus", 27}}},
        {"fr", {{"a", 12}, {"q", 0}, {"é", 19}, {"1", 83}}},
        {"U.S.", {{"z", 6}, {"ö", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ASSERT_TRUE(desktop->set_keyboard_layout(c.layout));
        const VirtualKeymap map = keymap();
        // Each layout has to fill the whole map; a key left out would otherwise go unnoticed
        // behind the fixed table.
        EXPECT_EQ(map.size(), config::layout_dependent_keys().size());
        for (const auto& [name, code] : c.lookups) EXPECT_EQ(find_key_code(name, map), code) << name;
    }
    EXPECT_FALSE(desktop->set_keyboard_layout("Dvorak"));
    // A refused name changes nothing: this is still the layout of the last case.
    EXPECT_EQ(desktop->keyboard_layout(), "U.S.");
}

TEST_F(KeyboardLayoutsOnDesktop, AnUnreadableLayoutIsNoneAndAnUnreadableKeyIsLeftOut) {
    ASSERT_TRUE(desktop->set_keyboard_layout("de"));
    for (const char* call : {"TISCopyCurrentASCIICapableKeyboardLayoutInputSource", "TISGetInputSourceProperty",
                             "CFDataGetBytePtr"}) {
        SCOPED_TRACE(call);
        // The count of 1 spends the failure on this reading, so the next round tests its own call
        // alone.
        desktop->fail(call, -50, 1);
        const auto read = generate_virtual_keymap(layouts);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message,
                  "korvix_engine::config::generate_virtual_keymap: problem fetching current virtual keyboard layout.");
    }
    // Fails the translation of key 16 alone, the key that types z on the German layout.
    desktop->fail("UCKeyTranslate:16", -50, 1);
    const VirtualKeymap map = keymap();
    EXPECT_EQ(map.size(), config::layout_dependent_keys().size() - 1);
    EXPECT_EQ(find_key_code("z", map), 6) << "the key that types z is left out: the fixed table names it";
    // The other keys keep their German meaning, so one bad key does not cost the whole layout.
    EXPECT_EQ(find_key_code("ö", map), 41);
}

}  // namespace
}  // namespace korvix_engine::platform
