/*
 * Checks the TOML text that render_upstream_config makes from a Config, both as exact strings and
 * by parsing it back with parse_config_toml_text. The helpers build on each other: render supplies
 * the US layout and keeps the Result, rendered records a failure and falls back to an empty
 * string, and section cuts out the part a test compares. Tests that need the error message itself
 * call render or the renderer directly. Parsing needs a layout service too, so the round-trip
 * tests create their own.
 */
#include "engine/formats/toml_renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/keyboard_layout.h"
#include "engine/formats/option_loading.h"
#include "engine/formats/tests/toml_test_support.h"

namespace korvix_engine::formats {
namespace {

using core::Config;

korvix::Result<std::string> render(const Config& config) {
    auto layouts = testing_support::us_layout_service();
    return render_upstream_config(config, *layouts);
}

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns a string. After a failure the test goes on with an empty string.
std::string rendered(const Config& config) {
    korvix::Result<std::string> text = render(config);
    EXPECT_TRUE(text) << text.error().message;
    return text ? *text : std::string();
}

// The text between the first line that starts `from` and the next one that starts `to`.
std::string section(const std::string& text, const std::string& from, const std::string& to) {
    // A plain substring search: the first occurrence wins, wherever it stands in a line. A key
    // that appears in several tables therefore needs its table header as `from`.
    const std::size_t start = text.find(from);
    // Starting at start + 1 lets `to` equal `from` without matching itself. If `to` is missing,
    // end is npos and substr runs to the end of the text; if `from` is missing, start + 1 wraps to
    // 0 and the result goes unused.
    const std::size_t end = text.find(to, start + 1);
    return start == std::string::npos ? std::string("<missing>") : text.substr(start, end - start);
}

TEST(TomlRenderer, TheDefaultConfigurationMatchesItsGoldenText) {
    // Binary mode stops the stream from translating line endings, so the comparison is byte for
    // byte.
    std::ifstream golden(std::string(KORVIX_FORMATS_TEST_DIR) + "/golden/default-config.toml", std::ios::binary);
    ASSERT_TRUE(golden);
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(rendered(Config::default_config()), expected.str());
}

TEST(TomlRenderer, TheDefaultConfigurationReadsBackToTheDocumentedOptions) {
    auto layouts = testing_support::us_layout_service();
    auto options = config::parse_config_toml_text(rendered(Config::default_config()), *layouts);
    ASSERT_TRUE(options) << options.error().display();
    // These dereferences rely on the renderer writing both switches even when they are false; a
    // key left out would leave an empty optional.
    EXPECT_FALSE(*options->options().focus_follows_mouse);
    EXPECT_FALSE(*options->options().mouse_follows_focus);
    // The speed is 4600 divided by the animation time in milliseconds. Exact equality works
    // because the number is written with enough digits, 25.555555555555557, to read back as the
    // same double.
    EXPECT_EQ(options->animation_speed(), 4600.0 / 180);
    EXPECT_EQ(options->sliver_width(), 10);
    EXPECT_EQ(options->center_mode(), config::CenterMode::Overflow);
    EXPECT_FALSE(options->window_resize_cycle());
    EXPECT_EQ(options->new_window_width_ratio(), 0.667);
    EXPECT_EQ(options->padding(), (config::EdgePadding{12, 12, 12, 12}));
    EXPECT_EQ(options->border_color(), (config::Color{156 / 255.0, 215 / 255.0, 181 / 255.0}));
    EXPECT_EQ(options->border_width(), 2.0);
    EXPECT_EQ(options->border_opacity(), 1.0);
    EXPECT_FALSE(options->workspace_popup_status());
    EXPECT_EQ(options->dim_opacity(false), 0.0f);
    EXPECT_EQ(options->dim_color(), (config::Color{0, 0, 0}));
    EXPECT_TRUE(options->continuous_swipe());
    EXPECT_FALSE(options->swipe_gesture_vertical());
    EXPECT_FALSE(options->scroll_window_step());

    const std::shared_ptr<const config::InnerConfig> inner = options->snapshot();
    EXPECT_TRUE(*inner->decorations->active->border->enabled);
    EXPECT_EQ(inner->swipe->gesture->fingers_count, 0u);
    EXPECT_EQ(inner->swipe->scroll->modifier, config::ModifierMask::CTRL | config::ModifierMask::ALT);
    EXPECT_EQ(inner->drag->modifier, config::ModifierMask::CTRL | config::ModifierMask::CMD);
    EXPECT_TRUE(*inner->swipe->snap);
    // One binding can hold several chords, so the totals differ: 63 chords over 55 bindings.
    // Changing the default shortcuts means updating these numbers along with the golden text.
    std::size_t chords = 0;
    for (const auto& [key, binding] : inner->bindings) chords += binding.chords.size();
    EXPECT_EQ(inner->bindings.size(), 55u);
    EXPECT_EQ(chords, 63u);

    // The one match is the catch-all windows.default entry, whose title pattern is ".*".
    const std::vector<config::WindowParams> applying = options->find_window_params("Any title", "com.any", {}, {});
    ASSERT_EQ(applying.size(), 1u);
    EXPECT_EQ(applying[0].horizontal_padding, 6);
    EXPECT_EQ(applying[0].vertical_padding, 6);
}

TEST(TomlRenderer, DerivedValues) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(Config&);
        const char* from;
        const char* to;
        const char* expected;
    };
    // Speeds follow 4600 / milliseconds, so 2000 gives 2.3, while 0 ms and reduced motion give the
    // fixed 1000000. Edge padding takes the gap unless it has its own value, and window padding is
    // half the gap in whole numbers: 13 gives 6. With gestures off the axis is ignored and
    // vertical stays false; with dragging off the [drag] table is left out altogether.
    const Case cases[] = {
        {"reduced motion", [](Config& c) { c.reduced_motion = true; }, "animation_speed", "sliver",
         "animation_speed = 1000000\n"},
        {"no animation", [](Config& c) { c.animation_ms = 0; }, "animation_speed", "sliver",
         "animation_speed = 1000000\n"},
        {"slow animation", [](Config& c) { c.animation_ms = 2000; }, "animation_speed", "sliver",
         "animation_speed = 2.3\n"},
        {"edge padding from the gap", [](Config& c) { c.gap = 12; }, "[padding]", "\n\n",
         "[padding]\ntop = 12\nright = 12\nbottom = 12\nleft = 12"},
        {"own edge padding", [](Config& c) { c.gap = 13; c.edge_padding = 8; }, "[padding]", "\n\n",
         "[padding]\ntop = 8\nright = 8\nbottom = 8\nleft = 8"},
        {"half gap rounds down", [](Config& c) { c.gap = 13; c.edge_padding = 8; }, "[windows.default]", "\n\n",
         "[windows.default]\ntitle = \".*\"\nhorizontal_padding = 6\nvertical_padding = 6\n"},
        {"dimming", [](Config& c) { c.dim_inactive = true; }, "[decorations.inactive.dim]", "[swipe]",
         "[decorations.inactive.dim]\nopacity = 0.12\ncolor = \"#000000\"\n\n"},
        {"no dimming", [](Config&) {}, "[decorations.inactive.dim]", "[swipe]",
         "[decorations.inactive.dim]\nopacity = 0\n\n\n"},
        {"gestures off", [](Config& c) { c.axis = core::LayoutAxis::Vertical; }, "[swipe.gesture]", "[swipe.scroll]",
         "[swipe.gesture]\nfingers_count = 0\nvertical = false\n"},
        {"gestures on, horizontal", [](Config& c) { c.trackpad_gestures = true; c.gesture_fingers = 4; },
         "[swipe.gesture]", "[swipe.scroll]", "[swipe.gesture]\nfingers_count = 4\nvertical = false\n"},
        {"gestures on, one vertical display",
         [](Config& c) {
             // One display or workspace override is enough to make vertical true, though the
             // global axis is untouched. The finger count is not set here, so the expected 3 is
             // the default.
             c.trackpad_gestures = true;
             c.display_axes["1"] = core::LayoutAxis::Vertical;
         },
         "[swipe.gesture]", "[swipe.scroll]", "[swipe.gesture]\nfingers_count = 3\nvertical = true\n"},
        {"gestures on, one vertical workspace",
         [](Config& c) {
             c.trackpad_gestures = true;
             c.workspace_axes["1:7"] = core::LayoutAxis::Vertical;
         },
         "vertical =", "\n", "vertical = true"},
        {"modifier scrolling off", [](Config& c) { c.modifier_scroll = false; }, "[swipe.scroll]", "window_step",
         "[swipe.scroll]\nmodifier = \"ctrl + alt + cmd + shift\"\n"},
        {"no dragging", [](Config& c) { c.drag_modifier = core::DragModifier::Off; }, "window_step", "[bindings]",
         "window_step = false\n\n"},
        {"alt and cmd dragging", [](Config& c) { c.drag_modifier = core::DragModifier::AltCmd; }, "window_step",
         "[bindings]", "window_step = false\n[drag]\nmodifier = \"alt + cmd\"\n\n"},
        {"centre mode", [](Config& c) { c.center_mode = core::CenterMode::Always; }, "center_mode", "\n",
         "center_mode = \"always\""},
        {"switches",
         [](Config& c) {
             c.focus_follows_mouse = true;
             c.mouse_follows_focus = true;
         },
         "focus_follows_mouse", "animation", "focus_follows_mouse = true\nmouse_follows_focus = true\n"},
        {"no shortcuts", [](Config& c) { c.shortcuts.clear(); }, "[bindings]", "title", "[bindings]\n\n[windows.default]\n"},
        {"unbound and unknown actions",
         [](Config& c) {
             // Clearing first leaves just these two entries in the section. An action with an
             // empty chord list gets no line, while several chords become one array under the TOML
             // name, here window_focus_east for focus-right.
             c.shortcuts.clear();
             c.shortcuts["focus-left"] = core::Shortcut(std::vector<std::string>{});
             c.shortcuts["focus-right"] = core::Shortcut(std::vector<std::string>{"ctrl + alt - l", "ctrl + alt - right"});
         },
         "[bindings]", "[windows", "[bindings]\nwindow_focus_east = [\"ctrl + alt - l\",\"ctrl + alt - right\"]\n\n"},
    };
    for (const Case& c : cases) {
        Config config = Config::default_config();
        c.change(config);
        EXPECT_EQ(section(rendered(config), c.from, c.to), c.expected) << c.what;
    }
}

core::Rule rule(std::string bundle) {
    core::Rule r;
    r.bundle_id = std::move(bundle);
    return r;
}

TEST(TomlRenderer, RulesBecomeNumberedWindowEntries) {
    Config config = Config::default_config();
    // Eleven rules take the counter to 010, which shows that it starts at 0 and is padded to three
    // digits. Padded names also sort as text in rule order.
    for (int i = 0; i < 11; ++i) config.rules.push_back(rule("com.app" + std::to_string(i)));
    // In the TOML text each quote gains a backslash and each backslash is doubled, so the two
    // backslashes before "done" become four.
    config.rules[0].title_regex = "^\"Quoted\" \\d+ \\\\ done$";
    config.rules[0].floating = true;
    config.rules[0].index = 2;
    config.rules[0].grid = "4:4:0:0:2:2";
    config.rules[0].dont_focus = true;
    config.rules[0].width_ratio = 0.5;
    // This ratio, the display and the workspace have no line in the expected entry, which ends at
    // width.
    config.rules[0].height_ratio = 0.7;
    config.rules[0].display_id = 3;
    config.rules[0].workspace = 2;

    const std::string text = rendered(config);
    EXPECT_EQ(section(text, "[windows.rule000]", "\n\n"),
              "[windows.rule000]\ntitle = \"^\\\"Quoted\\\" \\\\d+ \\\\\\\\ done$\"\nbundle_id = \"com.app0\"\n"
              "floating = true\nindex = 2\ngrid = \"4:4:0:0:2:2\"\ndont_focus = true\nwidth = 0.5");
    // Without a title pattern the entry falls back to ".*". The two switches are written even when
    // false, while unset values such as index, grid and width get no line.
    EXPECT_EQ(section(text, "[windows.rule001]", "\n\n"),
              "[windows.rule001]\ntitle = \".*\"\nbundle_id = \"com.app1\"\nfloating = false\ndont_focus = false");
    EXPECT_NE(text.find("[windows.rule010]"), std::string::npos);
    EXPECT_EQ(text.find("[windows.rule011]"), std::string::npos);

    auto layouts = testing_support::us_layout_service();
    auto options = config::parse_config_toml_text(text, *layouts);
    ASSERT_TRUE(options);
    const config::WindowParams& first = options->snapshot()->windows.at("rule000");
    EXPECT_EQ(first.title.pattern(), *config.rules[0].title_regex);  // reads back unchanged
    EXPECT_EQ(first.width, config::InitialWindowWidth::of_ratio(0.5));
}

TEST(TomlRenderer, EveryControlCharacterTomlForbidsIsEscaped) {
    EXPECT_EQ(toml_string("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(toml_string("\b\t\n\f\r\x01\x1f"), "\"\\b\\t\\n\\f\\r\\u0001\\u001f\"");
    // DEL is escaped, but non-ASCII text passes through as UTF-8. That includes U+0085, a control
    // character that TOML allows.
    EXPECT_EQ(toml_string("del\x7f\u00e9\u0085"), "\"del\\u007f\u00e9\u0085\"");

    Config config = Config::default_config();
    config.rules.push_back(rule("com.app"));
    // The space after \x7f matters: a C++ hex escape takes as many hex digits as follow and would
    // swallow the b of "bell".
    config.rules[0].title_regex = "tab\there del\x7f bell\x07";
    const korvix::Result<std::string> text = render(config);
    ASSERT_TRUE(text) << text.error().message;
    auto layouts = testing_support::us_layout_service();
    auto options = config::parse_config_toml_text(*text, *layouts);
    ASSERT_TRUE(options) << options.error().display();
    EXPECT_EQ(options->snapshot()->windows.at("rule000").title.pattern(), *config.rules[0].title_regex);
}

TEST(TomlRenderer, FloatsAreShortestWithoutExponent) {
    struct Case { double value; const char* text; };
    // Whole values carry no decimal point, and very small or large ones are spelled out: 1e-7
    // becomes 0.0000001.
    const Case cases[] = {{1000000, "1000000"}, {0, "0"},     {1, "1"},         {0.667, "0.667"},
                          {0.12, "0.12"},       {2.3, "2.3"}, {4600.0 / 180, "25.555555555555557"},
                          {1e-7, "0.0000001"},  {1e21, "1000000000000000000000"}};
    for (const Case& c : cases) EXPECT_EQ(toml_float(c.value), c.text) << c.value;
}

TEST(TomlRenderer, FailuresNameTheirCause) {
    Config invalid = Config::default_config();
    // validate() refuses a gap of 100, and its message must come through without a prefix from the
    // renderer.
    invalid.gap = 100;
    korvix::Result<std::string> refused = render(invalid);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, invalid.validate().error().message);  // unchanged

    Config unknown_key = Config::default_config();
    // Neither key exists on the US layout, yet the error names "center" alone although it was set
    // second: one failure ends the rendering, and "center" sorts before "focus-left".
    unknown_key.shortcuts["focus-left"] = core::Shortcut(std::string("ctrl + alt - \u00f6"));
    unknown_key.shortcuts["center"] = core::Shortcut(std::string("ctrl + alt - nokey"));
    korvix::Result<std::string> culprit = render(unknown_key);
    ASSERT_FALSE(culprit);
    EXPECT_EQ(culprit.error().message, "shortcuts.center: Unknown shortcut key: nokey");

    // A key the German layout types is fine there and unknown on the US layout.
    Config umlaut = Config::default_config();
    umlaut.shortcuts["focus-left"] = core::Shortcut(std::string("ctrl + alt - \u00f6"));
    config::FixedKeyboardLayoutService german(
        std::make_shared<config::TableKeyboardLayout>(config::german_keyboard_layout()));
    EXPECT_TRUE(render_upstream_config(umlaut, german));
    korvix::Result<std::string> on_us = render(umlaut);
    ASSERT_FALSE(on_us);
    EXPECT_EQ(on_us.error().message, "shortcuts.focus-left: Unknown shortcut key: \u00f6");

    // There it is the key U.S. calls "semicolon": bound under both names, the
    // second is refused, as any two spellings of one key are.
    umlaut.shortcuts["focus-right"] = core::Shortcut(std::string("ctrl + alt - semicolon"));
    korvix::Result<std::string> twice = render_upstream_config(umlaut, german);
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message,
              "shortcuts.focus-right: ctrl + alt - semicolon is assigned more than once: it is the same key as "
              "ctrl + alt - \u00f6");
}

}  // namespace
}  // namespace korvix_engine::formats
