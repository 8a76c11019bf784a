// Each configuration table as a table of cases: a TOML snippet and either the
// fields it sets or the exact message the whole read fails with.

#include <gtest/gtest.h>

#include "engine/formats/tests/toml_test_support.h"

namespace korvix_engine::formats {
namespace {

using testing_support::Fields;
using testing_support::error_of;
using testing_support::read_toml;

// One row of a table test. A row does not say whether the read should succeed; the form of
// `expected` decides that, because both outcomes are compared as text.
struct Case {
    const char* text;
    const char* expected;  // the set fields, or the error's display text
};

// Reads each snippet and turns the outcome into one string: the describer's text on success, the
// error's display text on failure. A read that fails unexpectedly thus shows its message in the
// test output, and one that succeeds unexpectedly shows the fields it set. `describe` is a
// template parameter so that both named functions and lambdas fit; it must accept what read_toml
// yields, an InnerConfig.
template <class Describe>
void check_cases(std::span<const Case> cases, Describe describe) {
    for (const Case& c : cases) {
        auto read = read_toml(c.text);
        // The snippet is printed with a mismatch, since the rows have no names of their own.
        EXPECT_EQ(read ? describe(*read) : read.error().display(), c.expected) << c.text;
    }
}

// Prints the fields that are set as name=value, separated by spaces, and leaves out unset ones.
// The order is that of the add calls, not of the TOML: continuous_swipe written before auto_center
// still prints as "auto_center=false continuous_swipe=true". Moving an add call therefore changes
// expected strings. The two preset lists are not printed here; they have a test of their own.
std::string describe_options(const config::MainOptions& o) {
    return Fields()
        .add("focus_follows_mouse", o.focus_follows_mouse)
        .add("mouse_follows_focus", o.mouse_follows_focus)
        .add("horizontal_mouse_warp", o.horizontal_mouse_warp)
        .add("horizontal_mouse_warp_offset", o.horizontal_mouse_warp_offset)
        .add("animation_speed", o.animation_speed)
        .add("auto_center", o.auto_center)
        .add("center_mode", o.center_mode)
        .add("sliver_height", o.sliver_height)
        .add("sliver_width", o.sliver_width)
        .add("padding_top", o.padding_top)
        .add("padding_bottom", o.padding_bottom)
        .add("padding_left", o.padding_left)
        .add("padding_right", o.padding_right)
        .add("dim_inactive_windows", o.dim_inactive_windows)
        .add("dim_inactive_color", o.dim_inactive_color)
        .add("border_active_window", o.border_active_window)
        .add("border_color", o.border_color)
        .add("border_opacity", o.border_opacity)
        .add("border_width", o.border_width)
        .add("border_radius", o.border_radius)
        .add("swipe_gesture_fingers", o.swipe_gesture_fingers)
        .add("swipe_gesture_direction", o.swipe_gesture_direction)
        .add("continuous_swipe", o.continuous_swipe)
        .add("swipe_sensitivity", o.swipe_sensitivity)
        .add("swipe_deceleration", o.swipe_deceleration)
        .add("mouse_resize_modifier", o.mouse_resize_modifier)
        .add("menubar_height", o.menubar_height)
        .add("window_hidden_ratio", o.window_hidden_ratio)
        .add("window_resize_cycle", o.window_resize_cycle)
        .add("new_window_width_ratio", o.new_window_width_ratio)
        .add("reap_empty_workspaces", o.reap_empty_workspaces)
        .add("disable_native_tabs", o.disable_native_tabs)
        .add("virtual_workspace_animations", o.virtual_workspace_animations)
        .add("insert_windows_mid_strip", o.insert_windows_mid_strip)
        .add("create_virtual_workspace_automatically", o.create_virtual_workspace_automatically)
        .str();
}

TEST(OptionsTable, ReadsEveryValueKindStrictly) {
    // Integers must fit their field: 65535 is the largest u16, -32768 the smallest i16, and 70000
    // or -1 for a u16 is refused. A whole number is accepted for a float field, but 5.0 is not
    // accepted for an integer one. Enums print as their number, so "always" shows as 2, and may
    // also be written as a table with one key, as in { overflow = {} }. Enum words and modifiers
    // are case-sensitive, whereas "AUTO" works for a radius.
    const Case cases[] = {
        {"[options]\n", ""},
        {"[options]\nanimation_speed = 4600\n", "animation_speed=4600"},
        {"[options]\nsliver_width = 0\nmenubar_height = 65535\n", "sliver_width=0 menubar_height=65535"},
        {"[options]\nsliver_width = 70000\n",
         "Generic error: invalid value: integer `70000`, expected u16 for key `options.sliver_width` at line 2 column 16"},
        {"[options]\nsliver_width = -1\n",
         "Generic error: invalid value: integer `-1`, expected u16 for key `options.sliver_width` at line 2 column 16"},
        {"[options]\nsliver_width = 5.0\n",
         "Generic error: invalid type: floating point `5.0`, expected u16 for key `options.sliver_width` at line 2 "
         "column 16"},
        {"[options]\nhorizontal_mouse_warp = -32768\nhorizontal_mouse_warp_offset = -2147483648\n",
         "horizontal_mouse_warp=-32768 horizontal_mouse_warp_offset=-2147483648"},
        {"[options]\nhorizontal_mouse_warp = 40000\n",
         "Generic error: invalid value: integer `40000`, expected i16 for key `options.horizontal_mouse_warp` at line 2 "
         "column 25"},
        {"[options]\nfocus_follows_mouse = \"true\"\n",
         "Generic error: invalid type: string \"true\", expected a boolean for key `options.focus_follows_mouse` at "
         "line 2 column 23"},
        {"[options]\ncontinuous_swipe = true\nauto_center = false\n", "auto_center=false continuous_swipe=true"},
        {"[options]\ncenter_mode = \"always\"\n", "center_mode=2"},
        {"[options]\ncenter_mode = { overflow = {} }\n", "center_mode=1"},
        {"[options]\ncenter_mode = \"Always\"\n",
         "Generic error: unknown variant `Always`, expected one of `never`, `overflow`, `always` for key "
         "`options.center_mode` at line 2 column 15"},
        {"[options]\ncenter_mode = 1\n",
         "Generic error: wanted string or table for key `options.center_mode` at line 2 column 15"},
        {"[options]\nswipe_gesture_direction = \"Natural\"\nswipe_gesture_fingers = 4\n",
         "swipe_gesture_fingers=4 swipe_gesture_direction=0"},
        {"[options]\nswipe_gesture_direction = \"natural\"\n",
         "Generic error: unknown variant `natural`, expected `Natural` or `Reversed` for key "
         "`options.swipe_gesture_direction` at line 2 column 27"},
        {"[options]\ndim_inactive_windows = 0.12\ndim_inactive_color = \"#101010\"\n",
         "dim_inactive_windows=0.12 dim_inactive_color=\"#101010\""},
        {"[options]\nborder_radius = \"AUTO\"\nborder_width = 3\n", "border_width=3 border_radius=auto"},
        {"[options]\nmouse_resize_modifier = \"ctrl + alt\"\n", "mouse_resize_modifier=0x0c3"},
        {"[options]\nmouse_resize_modifier = \"Ctrl\"\n",
         "Generic error: korvix_engine::config::parse_modifiers: Invalid modifier: Ctrl for key "
         "`options.mouse_resize_modifier` at line 2 column 25"},
        {"[options]\nanimation_speed = 1e400\n", "Generic error: floating-point number overflowed at line 2 column 24"},
        // Unknown keys and keys in another letter case are skipped, values unread.
        {"[options]\ncomplement_focused = true\nFOCUS_FOLLOWS_MOUSE = \"x\"\n", ""},
        {"options = 5\n",
         "Generic error: invalid type: integer `5`, expected struct MainOptions for key `options` at line 1 column 11"},
    };
    // The describer takes MainOptions, so the lambda picks that part out of the whole
    // configuration.
    check_cases(cases, [](const config::InnerConfig& c) { return describe_options(c.options); });
}

// Three states give three results: without an [options] table both lists are empty, with a table
// that lacks the keys they get the defaults below, and a key that is present replaces its default
// entirely.
TEST(OptionsTable, PresetListsDependOnWhetherTheTableExists) {
    const std::vector<double> columns{0.25, 0.33333, 0.5, 0.66667, 0.75, 1.0, 1.5, 2.0};
    const std::vector<double> stacks{0.25, 0.33333, 0.5, 0.66667, 0.75};

    auto absent = read_toml("");
    ASSERT_TRUE(absent);
    EXPECT_TRUE(absent->options.preset_column_widths.empty());
    EXPECT_TRUE(absent->options.preset_stack_heights.empty());

    // The bare header is enough to bring in the defaults, although it sets nothing.
    auto empty = read_toml("[options]\n");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->options.preset_column_widths, columns);
    EXPECT_EQ(empty->options.preset_stack_heights, stacks);

    // An explicit empty list stays empty and does not fall back to the defaults. The other list is
    // neither sorted nor limited to the default range, and its integers are read as doubles.
    auto given = read_toml("[options]\npreset_column_widths = []\npreset_stack_heights = [1, 0.5, 3]\n");
    ASSERT_TRUE(given);
    EXPECT_TRUE(given->options.preset_column_widths.empty());
    EXPECT_EQ(given->options.preset_stack_heights, (std::vector<double>{1.0, 0.5, 3.0}));  // kept as written

    // The key path carries the zero-based index of the bad element, and the position is that of
    // the element, not of the list: "x" begins at column 30, while the bracket is at column 24.
    EXPECT_EQ(error_of("[options]\npreset_column_widths = [0.5, \"x\"]\n"),
              "Generic error: invalid type: string \"x\", expected f64 for key `options.preset_column_widths[1]` at "
              "line 2 column 30");
}

// The title is mandatory and not an optional, so its pattern is wrapped in one to suit Fields. The
// passthrough list is printed even when empty, which is why the expected entries end in
// bindings_passthrough=[] if the snippet gives none.
std::string describe_window(const config::WindowParams& w) {
    return Fields()
        .add("title", std::optional<std::string>(w.title.pattern()))
        .add("bundle_id", w.bundle_id)
        .add("role", w.role)
        .add("subrole", w.subrole)
        .add("floating", w.floating)
        .add("manage", w.manage)
        .add("index", w.index)
        .add("vertical_padding", w.vertical_padding)
        .add("horizontal_padding", w.horizontal_padding)
        .add("dont_focus", w.dont_focus)
        .add("width", w.width)
        .add("grid", w.grid)
        .add("border_radius", w.border_radius)
        .add("bindings_passthrough", w.bindings_passthrough)
        .str();
}

// Joins the entries as "name: fields" in the order in which the container yields them.
std::string describe_windows(const config::InnerConfig& c) {
    std::string out;
    // The separator is added only when something is already in `out`, so there is none before the
    // first entry.
    for (const auto& [name, params] : c.windows) out += (out.empty() ? "" : " | ") + name + ": " + describe_window(params);
    return out;
}

TEST(WindowsTable, ReadsEntriesAndTheirFilters) {
    // Entries are keyed by table name, so two with the same title are both kept. The unknown key
    // workspace is skipped, padding may be negative, and width takes either a number or the word
    // complement_focused. An entry can also be an array, whose values fill the fields by position
    // in the order describe_window prints them: the 1 and 2 after index 0 are the vertical and
    // then the horizontal padding.
    const Case cases[] = {
        {"[windows.any]\ntitle = \".*\"\n", "any: title=\".*\" bindings_passthrough=[]"},
        {"[windows.mail]\ntitle = \"Inbox\"\nbundle_id = \"com.apple.mail\"\nrole = \"AXWindow\"\n"
         "subrole = \"AXStandardWindow\"\nfloating = true\nmanage = false\nindex = 3\nvertical_padding = -4\n"
         "horizontal_padding = 50\ndont_focus = true\ngrid = \"4:4:0:0:2:2\"\nborder_radius = 6\n"
         "bindings_passthrough = [\"cmd - q\"]\nworkspace = 2\n",
         "mail: title=\"Inbox\" bundle_id=\"com.apple.mail\" role=\"AXWindow\" subrole=\"AXStandardWindow\" "
         "floating=true manage=false index=3 vertical_padding=-4 horizontal_padding=50 dont_focus=true "
         "grid=\"4:4:0:0:2:2\" border_radius=6 bindings_passthrough=[\"cmd - q\"]"},
        {"[windows.a]\ntitle = \"x\"\nwidth = 0.5\n[windows.b]\ntitle = \"x\"\nwidth = 1\n"
         "[windows.c]\ntitle = \"x\"\nwidth = \"complement_focused\"\n",
         "a: title=\"x\" width=0.5 bindings_passthrough=[] | b: title=\"x\" width=1 bindings_passthrough=[] | "
         "c: title=\"x\" width=complement_focused bindings_passthrough=[]"},
        {"[windows.one]\ntitle = \"x\"\n[windows.two]\ntitle = \"x\"\n",
         "one: title=\"x\" bindings_passthrough=[] | two: title=\"x\" bindings_passthrough=[]"},
        {"windows.positional = [\"x\", \"com.a\", \"AXWindow\", \"AXDialog\", true, false, 0, 1, 2, false, 0.5, "
         "\"1:1:0:0:1:1\", 3.5, []]\n",
         "positional: title=\"x\" bundle_id=\"com.a\" role=\"AXWindow\" subrole=\"AXDialog\" floating=true "
         "manage=false index=0 vertical_padding=1 horizontal_padding=2 dont_focus=false width=0.5 "
         "grid=\"1:1:0:0:1:1\" border_radius=3.5 bindings_passthrough=[]"},
    };
    check_cases(cases, describe_windows);
}

TEST(WindowsTable, RefusesBadEntries) {
    const Case cases[] = {
        {"[windows.any]\nbundle_id = \"x\"\n",
         "Generic error: missing field `title` for key `windows.any` at line 1 column 1"},
        {"[windows.any]\ntitle = \"[\"\n", "Generic error: missing ]: [ for key `windows.any.title` at line 2 column 9"},
        {"[windows.any]\ntitle = '(a)\\1'\n",
         "Generic error: invalid escape sequence: \\1 for key `windows.any.title` at line 2 column 9"},
        {"[windows.any]\ntitle = '\\pL{1000}\\pL{1000}\\pL{1000}\\pL{1000}\\pL{1000}'\n",
         "Generic error: Compiled regex exceeds size limit of 1048576 bytes. for key `windows.any.title` at line 2 "
         "column 9"},
        {"[windows.any]\ntitle = \"x\"\nwidth = \"half\"\n",
         "Generic error: data did not match any variant of untagged enum InitialWindowWidth for key `windows.any.width` "
         "at line 3 column 9"},
        {"[windows.any]\ntitle = \"x\"\nwidth = \"Complement_Focused\"\n",
         "Generic error: data did not match any variant of untagged enum InitialWindowWidth for key `windows.any.width` "
         "at line 3 column 9"},
        {"[windows.any]\ntitle = \"x\"\nindex = -1\n",
         "Generic error: invalid value: integer `-1`, expected u64 for key `windows.any.index` at line 3 column 9"},
        {"[windows.any]\ntitle = \"x\"\nbindings_passthrough = \"cmd - q\"\n",
         "Generic error: invalid type: string \"cmd - q\", expected a sequence for key "
         "`windows.any.bindings_passthrough` at line 3 column 24"},
        {"windows = 3\n", "Generic error: invalid type: integer `3`, expected a map for key `windows` at line 1 column 11"},
        {"[windows]\nany = 3\n",
         "Generic error: invalid type: integer `3`, expected struct WindowParams for key `windows.any` at line 2 "
         "column 7"},
    };
    check_cases(cases, describe_windows);
}

// Serves the active and the inactive border alike, since describe_general calls it for either one.
std::string describe_border(const config::GeneralBorderOptions& b) {
    return Fields()
        .add("enabled", b.enabled)
        .add("color", b.color)
        .add("opacity", b.opacity)
        .add("width", b.width)
        .add("radius", b.radius)
        .str();
}
std::string describe_dim(const config::GeneralDimOptions& d) {
    return Fields().add("opacity", d.opacity).add("opacity_night", d.opacity_night).add("color", d.color).str();
}
// nest prints a group as name={...} through the function it is given. A group that is absent
// prints nothing, while one that exists without set fields prints empty braces, as in border={};
// the two cases stay distinct in the expected strings.
std::string describe_general(const config::GeneralDecorationsOptions& g) {
    return Fields().nest("border", g.border, describe_border).nest("dim", g.dim, describe_dim).str();
}
std::string describe_descriptor(const config::MenubarDescriptorOptions& d) {
    return Fields().add("style", d.style).add("text", d.text).add("symbol", d.symbol).str();
}
// The two characters print as U+ followed by the code point in decimal, not the usual hex: U+2609
// shows as U+9737, and the letter o as U+111.
std::string describe_indicator(const config::MenubarIndicatorOptions& i) {
    return Fields()
        .add("style", i.style)
        .add("format", i.format)
        .add("font_size", i.font_size)
        .add("active_character", i.active_character)
        .add("inactive_character", i.inactive_character)
        .str();
}
std::string describe_menu(const config::MenubarOptions& m) {
    return Fields()
        .add("orientation", m.orientation)
        .add("colors", m.colors)
        .add("angle", m.angle)
        .nest("descriptor", m.descriptor, describe_descriptor)
        .nest("indicator", m.indicator, describe_indicator)
        .str();
}
// The top of the chain of describers, each of which passes the next level's function to nest. The
// order of the calls again fixes the output, so active comes before inactive, and the menu stands
// between the two status switches.
std::string describe_decorations(const config::DecorationsOptions& d) {
    return Fields()
        .nest("active", d.active, describe_general)
        .nest("inactive", d.inactive, describe_general)
        .add("workspace_menu_status", d.workspace_menu_status)
        .nest("menu", d.menu, describe_menu)
        .add("workspace_popup_status", d.workspace_popup_status)
        .str();
}

TEST(DecorationsTables, ReadRecordsWordsAndCharacters) {
    // The first two rows separate a missing table, shown as "-", from an empty one, shown as an
    // empty string. An unknown key such as style is skipped but its table still counts as present,
    // giving border={}. A negative radius is kept as written. The array for dim fills opacity,
    // opacity_night and color in that order.
    const Case cases[] = {
        {"", "-"},
        {"[decorations]\n", ""},
        {"[decorations]\nworkspace_menu_status = false\nworkspace_popup_status = false\n"
         "[decorations.active.border]\nenabled = true\ncolor = \"#9CD7B5\"\nwidth = 2.0\n"
         "[decorations.inactive.dim]\nopacity = 0.12\ncolor = \"#000000\"\n",
         "active={border={enabled=true color=\"#9CD7B5\" width=2}} inactive={dim={opacity=0.12 color=\"#000000\"}} "
         "workspace_menu_status=false workspace_popup_status=false"},
        {"[decorations.active.border]\nstyle = 1\n", "active={border={}}"},
        {"[decorations.active.border]\nradius = \"AUTO\"\nwidth = 3\n", "active={border={width=3 radius=auto}}"},
        {"[decorations.active.border]\nradius = -4\n", "active={border={radius=-4}}"},
        {"[decorations.inactive]\ndim = [0.1, 0.3, \"#112233\"]\n",
         "inactive={dim={opacity=0.1 opacity_night=0.3 color=\"#112233\"}}"},
        {"[decorations.menu]\norientation = { flipped = {} }\ncolors = []\nangle = 45\n"
         "descriptor = { style = \"both\", text = \"VW\", symbol = \"fish.fill\" }\n"
         "indicator = { style = \"paged\", format = \"unicode\", font_size = 40, active_character = \"\u2609\", "
         "inactive_character = \"o\" }\n",
         "menu={orientation=1 colors=[] angle=45 descriptor={style=2 text=\"VW\" symbol=\"fish.fill\"} "
         "indicator={style=2 format=2 font_size=40 active_character=U+9737 inactive_character=U+111}}"},
    };
    // The decorations are optional, so the lambda must test for them before dereferencing.
    check_cases(cases, [](const config::InnerConfig& c) {
        return c.decorations ? describe_decorations(*c.decorations) : std::string("-");
    });
}

TEST(DecorationsTables, RefuseBadValuesWithTheirMessages) {
    // A radius has two kinds of refusal: a string other than "auto" gets a message of its own,
    // while a value that is neither number nor string matches no variant. An enum written as a
    // table needs exactly one key, so {} fails. The menu characters must be exactly one character
    // long, which rules out both "ab" and the empty string. Arrays standing in for a table must be
    // long enough: dim needs 3 values and gets 1.
    const Case cases[] = {
        {"[decorations.active.border]\nradius = \"circle\"\n",
         "Generic error: invalid border_radius value: circle. Expected a number or \"auto\" for key "
         "`decorations.active.border.radius` at line 2 column 10"},
        {"[decorations.active.border]\nradius = true\n",
         "Generic error: data did not match any variant of untagged enum BorderRadiusValue for key "
         "`decorations.active.border.radius` at line 2 column 10"},
        {"[decorations.menu.indicator]\nformat = \"Roman\"\n",
         "Generic error: unknown variant `Roman`, expected one of `default`, `roman`, `unicode`, `marked` for key "
         "`decorations.menu.indicator.format` at line 2 column 10"},
        {"[decorations.menu]\norientation = \"up\"\n",
         "Generic error: unknown variant `up`, expected `default` or `flipped` for key `decorations.menu.orientation` "
         "at line 2 column 15"},
        {"[decorations.menu]\norientation = {}\n",
         "Generic error: wanted exactly 1 element, found 0 elements for key `decorations.menu.orientation` at line 2 "
         "column 15"},
        {"[decorations.menu]\norientation = 1\n",
         "Generic error: wanted string or table for key `decorations.menu.orientation` at line 2 column 15"},
        {"[decorations.menu.indicator]\nactive_character = \"ab\"\n",
         "Generic error: invalid value: string \"ab\", expected a character for key "
         "`decorations.menu.indicator.active_character` at line 2 column 20"},
        {"[decorations.menu.indicator]\ninactive_character = \"\"\n",
         "Generic error: invalid value: string \"\", expected a character for key "
         "`decorations.menu.indicator.inactive_character` at line 2 column 22"},
        {"[decorations.menu]\ncolors = \"#ffffff\"\n",
         "Generic error: invalid type: string \"#ffffff\", expected a sequence for key `decorations.menu.colors` at "
         "line 2 column 10"},
        {"decorations = []\n",
         "Generic error: invalid length 0, expected struct DecorationsOptions with 5 elements for key `decorations` "
         "at line 1 column 15"},
        {"decorations = 5\n",
         "Generic error: invalid type: integer `5`, expected struct DecorationsOptions for key `decorations` at line 1 "
         "column 15"},
        {"[decorations.inactive]\ndim = [0.5]\n",
         "Generic error: invalid length 1, expected struct GeneralDimOptions with 3 elements for key "
         "`decorations.inactive.dim` at line 2 column 7"},
    };
    // None of these rows should be read. If one is, the fixed text "(read)" appears in the
    // mismatch instead of an error message.
    check_cases(cases, [](const config::InnerConfig&) { return std::string("(read)"); });
}

// Returns "-" for a missing [restore] table, which keeps it apart from a table with no set fields,
// described as an empty string.
std::string describe_restore(const config::InnerConfig& c) {
    if (!c.restore) return "-";
    return Fields()
        .add("enabled", c.restore->enabled)
        .add("startup_grace_ms", c.restore->startup_grace_ms)
        .add("missing_windows", c.restore->missing_windows)
        .str();
}

TEST(RestoreTable, ReadsItsThreeKeys) {
    // The unknown key delay is skipped. missing_windows knows the single word "ignore", printed as
    // 0, and the table form accepts an empty array as its content as well. The grace time must be
    // a whole number that is not negative, so 1.5 and -1 fail with different messages: wrong type
    // for the first, wrong value for the second. As an array the table needs all three values.
    const Case cases[] = {
        {"", "-"},
        {"[restore]\nenabled = false\nstartup_grace_ms = 2500\nmissing_windows = \"ignore\"\ndelay = 3\n",
         "enabled=false startup_grace_ms=2500 missing_windows=0"},
        {"[restore]\nmissing_windows = { ignore = [] }\n", "missing_windows=0"},
        {"[restore]\nstartup_grace_ms = 1.5\n",
         "Generic error: invalid type: floating point `1.5`, expected u64 for key `restore.startup_grace_ms` at line 2 "
         "column 20"},
        {"[restore]\nstartup_grace_ms = -1\n",
         "Generic error: invalid value: integer `-1`, expected u64 for key `restore.startup_grace_ms` at line 2 column "
         "20"},
        {"[restore]\nmissing_windows = \"drop\"\n",
         "Generic error: unknown variant `drop`, expected `ignore` for key `restore.missing_windows` at line 2 column 19"},
        {"[restore]\nmissing_windows = \"Ignore\"\n",
         "Generic error: unknown variant `Ignore`, expected `ignore` for key `restore.missing_windows` at line 2 column "
         "19"},
        {"[restore]\nenabled = \"no\"\n",
         "Generic error: invalid type: string \"no\", expected a boolean for key `restore.enabled` at line 2 column 11"},
        {"restore = [true, 5]\n",
         "Generic error: invalid length 2, expected struct RestoreOptions with 3 elements for key `restore` at line 1 "
         "column 11"},
    };
    check_cases(cases, describe_restore);
}

// Covers three tables in one line. The swipe and padding fields are printed without a group name
// around them, so an empty [swipe] or [padding] table gives the same empty text as a missing one.
std::string describe_motion(const config::InnerConfig& c) {
    auto gesture = [](const config::GestureOptions& g) {
        return Fields().add("fingers_count", g.fingers_count).add("direction", g.direction).add("vertical", g.vertical).str();
    };
    auto scroll = [](const config::ScrollOptions& s) {
        return Fields()
            .add("window_step", s.window_step)
            .add("modifier", s.modifier)
            .add("vertical_modifier", s.vertical_modifier)
            .str();
    };
    Fields out;
    if (c.swipe) {
        // nest is given its type explicitly, and the unary plus turns each lambda into a plain
        // function pointer. That conversion exists only for lambdas without captures, so gesture
        // and scroll must stay that way.
        out.add("sensitivity", c.swipe->sensitivity)
            .add("deceleration", c.swipe->deceleration)
            .add("continuous", c.swipe->continuous)
            .add("snap", c.swipe->snap)
            .nest<config::GestureOptions>("gesture", c.swipe->gesture, +gesture)
            .nest<config::ScrollOptions>("scroll", c.swipe->scroll, +scroll);
    }
    // An empty [drag] table sets no field that could be printed, so the word "unset" shows that
    // the table exists. With a modifier the output has both "set" and the mask, and without the
    // table it has neither.
    if (c.drag) out.add("drag", std::optional<std::string>(c.drag->modifier ? "set" : "unset")).add("drag_modifier", c.drag->modifier);
    if (c.padding) {
        // Printed as top, bottom, left, right, which is also the order in which a padding array is
        // read: [1, 2, 3, 4] gives bottom=2 and right=4.
        out.add("top", c.padding->top).add("bottom", c.padding->bottom).add("left", c.padding->left).add("right", c.padding->right);
    }
    return out.str();
}

TEST(MotionTables, ReadSwipeDragAndPadding) {
    // Keys are case-sensitive, so Snap is skipped as unknown and does not override snap. In the
    // last row the tables are arrays: the swipe array holds its four plain values, then the
    // gesture and scroll arrays. A scroll array may stop after window_step, leaving both modifiers
    // unset, and an empty drag array is accepted as a table without a modifier.
    const Case cases[] = {
        {"", ""},
        {"[swipe]\nsensitivity = 1\ndeceleration = 0\nsnap = true\nspeed = 3\nSnap = false\n",
         "sensitivity=1 deceleration=0 snap=true"},
        {"[swipe.gesture]\nfingers_count = 3\ndirection = \"Reversed\"\n",
         "gesture={fingers_count=3 direction=1}"},
        {"[swipe.scroll]\nvertical_modifier = \"shift\"\n", "scroll={vertical_modifier=0x00c}"},
        {"[swipe.scroll]\nmodifier = \"ctrl + alt\"\nwindow_step = true\n", "scroll={window_step=true modifier=0x0c3}"},
        {"[drag]\n", "drag=\"unset\""},
        {"[drag]\nmodifier = \"ctrl + cmd\"\n", "drag=\"set\" drag_modifier=0x0f0"},
        {"[padding]\ntop = 8\nleft = 0\n", "top=8 left=0"},
        {"swipe = [0.5, 2, true, false, [4, \"Natural\", false], [true]]\ndrag = []\npadding = [1, 2, 3, 4]\n",
         "sensitivity=0.5 deceleration=2 continuous=true snap=false gesture={fingers_count=4 direction=0 "
         "vertical=false} scroll={window_step=true} drag=\"unset\" top=1 bottom=2 left=3 right=4"},
    };
    check_cases(cases, describe_motion);
}

TEST(MotionTables, RefuseBadValues) {
    // An empty modifier string is an error, not a way to say "none"; leaving the key out does
    // that. The padding value 65536 is one more than a u16 holds, and snap = 1 fails because
    // integers are not taken as booleans. Gesture and padding arrays must be complete, so [3] and
    // [1, 2, 3] are too short, while a scroll array fails here because it lacks even its first
    // value.
    const Case cases[] = {
        {"[swipe.gesture]\nfingers_count = -3\n",
         "Generic error: invalid value: integer `-3`, expected u64 for key `swipe.gesture.fingers_count` at line 2 "
         "column 17"},
        {"[swipe.gesture]\ndirection = \"natural\"\n",
         "Generic error: unknown variant `natural`, expected `Natural` or `Reversed` for key `swipe.gesture.direction` "
         "at line 2 column 13"},
        {"[swipe.scroll]\nmodifier = \"\"\n",
         "Generic error: korvix_engine::config::parse_modifiers: Invalid modifier:  for key `swipe.scroll.modifier` at "
         "line 2 column 12"},
        {"[drag]\nmodifier = \"Ctrl\"\n",
         "Generic error: korvix_engine::config::parse_modifiers: Invalid modifier: Ctrl for key `drag.modifier` at line "
         "2 column 12"},
        {"[padding]\ntop = 65536\n",
         "Generic error: invalid value: integer `65536`, expected u16 for key `padding.top` at line 2 column 7"},
        {"[swipe]\nsnap = 1\n",
         "Generic error: invalid type: integer `1`, expected a boolean for key `swipe.snap` at line 2 column 8"},
        {"[swipe]\ngesture = [3]\n",
         "Generic error: invalid length 1, expected struct GestureOptions with 3 elements for key `swipe.gesture` at "
         "line 2 column 11"},
        {"padding = [1, 2, 3]\n",
         "Generic error: invalid length 3, expected struct PaddingOptions with 4 elements for key `padding` at line 1 "
         "column 11"},
        {"[swipe]\nscroll = []\n",
         "Generic error: invalid length 0, expected struct ScrollOptions with 3 elements for key `swipe.scroll` at line "
         "2 column 10"},
        {"swipe = \"fast\"\n",
         "Generic error: invalid type: string \"fast\", expected struct SwipeOptions for key `swipe` at line 1 column 9"},
    };
    // Uses the same describer as the test above, so a bad value that was accepted would show up as
    // the field it set.
    check_cases(cases, describe_motion);
}

}  // namespace
}  // namespace korvix_engine::formats
