// The live option handle read from TOML: fallbacks from the newer tables to the
// older [options] keys, defaults and clamps, and reloads that fail safely.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/core/motion_settings.h"
#include "engine/formats/option_loading.h"
#include "engine/formats/tests/toml_test_support.h"

namespace korvix_engine::config {
namespace {

// Parses the text against a US keyboard layout and returns the live handle. A text that fails to
// parse is recorded by EXPECT_TRUE as a failure, and the caller then gets a default Config, so the
// remaining checks still run instead of dereferencing an error.
Config handle(const std::string& text) {
    auto layouts = testing_support::us_layout_service();
    auto config = parse_config_toml_text(text, *layouts);
    EXPECT_TRUE(config) << config.error().display();
    return config ? *config : Config();
}

const Color kWhite{1, 1, 1};
const Color kBlack{0, 0, 0};

// With no key set, each accessor has to supply its own default. Optional results use nullopt for
// "not set", which callers must keep apart from a real value such as 0.
TEST(OptionAccessors, DefaultsWhenNothingIsSet) {
    const Config config = handle("");
    EXPECT_EQ(config.center_mode(), CenterMode::Never);
    EXPECT_EQ(config.border_color(), kWhite);
    EXPECT_EQ(config.border_width(), 2.0);
    EXPECT_EQ(config.border_opacity(), 1.0);
    // The argument matters only while the radius is automatic: 15 gives {true, 10.0} here, and 26
    // gives {false, 10.0} in the next test. A radius given as a number comes back with true for
    // either argument.
    EXPECT_EQ(config.border_radius_setting(15), (BorderRadiusSetting{true, 10.0}));
    EXPECT_EQ(config.padding(), (EdgePadding{0, 0, 0, 0}));
    EXPECT_EQ(config.sliver_width(), 5);
    EXPECT_EQ(config.animation_speed(), 1000000.0);
    EXPECT_EQ(config.window_hidden_ratio(), 0.0);
    EXPECT_EQ(config.new_window_width_ratio(), std::nullopt);
    EXPECT_TRUE(config.window_resize_cycle());
    EXPECT_FALSE(config.virtual_workspace_animations());
    EXPECT_FALSE(config.create_virtual_workspace_automatically());
    EXPECT_EQ(config.menubar_height(), std::nullopt);
    EXPECT_EQ(config.mouse_resize_modifier(), std::nullopt);
    EXPECT_TRUE(config.preset_stack_heights().empty());
    EXPECT_TRUE(config.continuous_swipe());
    EXPECT_TRUE(config.swipe_gesture_vertical());
    EXPECT_FALSE(config.scroll_window_step());
    EXPECT_TRUE(config.workspace_popup_status());
    EXPECT_TRUE(config.menubar_colors().empty());
    EXPECT_EQ(config.dim_color(), kBlack);
    // The dim colour has a default of black, but the opacity has none, so an unset configuration
    // reports a colour without an opacity.
    EXPECT_EQ(config.dim_opacity(false), std::nullopt);
}

// Reads the older keys alone first, then the same keys beside the newer tables with conflicting
// values. The first half shows that the fallback works at all; without it, the second half could
// pass with the older keys being ignored altogether.
TEST(OptionAccessors, NewerTablesWinOverOlderOptionKeys) {
    const Config older = handle(
        "[options]\nborder_color = \"#ff0000\"\nborder_width = 4\nborder_opacity = 0.5\nborder_radius = 3\n"
        "dim_inactive_color = \"#0000ff\"\ncontinuous_swipe = false\npadding_top = 20\npadding_left = 5\n");
    EXPECT_EQ(older.border_color(), (Color{1, 0, 0}));
    EXPECT_EQ(older.border_width(), 4.0);
    EXPECT_EQ(older.border_opacity(), 0.5);
    EXPECT_EQ(older.border_radius_setting(26), (BorderRadiusSetting{true, 3.0}));
    EXPECT_EQ(older.dim_color(), (Color{0, 0, 1}));
    EXPECT_FALSE(older.continuous_swipe());
    // EdgePadding lists top first and left last: padding_top = 20 and padding_left = 5 give {20,
    // 0, 0, 5}, and the two sides that were not set stay 0.
    EXPECT_EQ(older.padding(), (EdgePadding{20, 0, 0, 5}));

    // Nearly every older key above is repeated here with its old value, so a result that differs
    // from the first half can only come from the newer tables. border_opacity is the one left out.
    const Config newer = handle(
        "[options]\nborder_color = \"#ff0000\"\nborder_width = 4\nborder_radius = 3\ndim_inactive_color = \"#0000ff\"\n"
        "continuous_swipe = false\npadding_top = 20\npadding_left = 5\n"
        "[decorations.active.border]\ncolor = \"#00ff00\"\nwidth = 1\nradius = \"auto\"\n"
        "[decorations.inactive.dim]\ncolor = \"#000000\"\n[swipe]\ncontinuous = true\n[padding]\ntop = 8\n");
    EXPECT_EQ(newer.border_color(), (Color{0, 1, 0}));
    EXPECT_EQ(newer.border_width(), 1.0);
    // The newer "auto" replaces the older number 3 instead of falling through to it, so the result
    // depends on the argument again: false for 26, true for 15.
    EXPECT_EQ(newer.border_radius_setting(26), (BorderRadiusSetting{false, 10.0}));
    EXPECT_EQ(newer.border_radius_setting(15), (BorderRadiusSetting{true, 10.0}));
    // Black is also the default, but the check still tells the sources apart: if the older key
    // won, the colour would be blue.
    EXPECT_EQ(newer.dim_color(), kBlack);
    EXPECT_TRUE(newer.continuous_swipe());
    // Padding falls back side by side, not table by table. The newer top = 8 beats 20, while left
    // has no newer value and keeps the older 5.
    EXPECT_EQ(newer.padding(), (EdgePadding{8, 0, 0, 5}));

    // The order of the tables in the text has no influence, so [padding] may come before [options]
    // and the two are still merged per side.
    EXPECT_EQ(handle("[padding]\ntop = 4\n[options]\npadding_left = 2\n").padding(), (EdgePadding{4, 0, 0, 2}));
}

// Limits are applied to whichever value the fallback picked, so a value out of range is corrected
// the same way whether it came from an older key or a newer table.
TEST(OptionAccessors, ClampsApplyAfterTheFallback) {
    EXPECT_EQ(handle("[options]\nborder_width = -3\n").border_width(), 0.0);
    // NaN fails every ordered comparison, so a clamp built from plain comparisons can let it
    // through. The width must come out as 0, because a NaN would spread through any later
    // arithmetic.
    EXPECT_EQ(handle("[options]\nborder_width = nan\n").border_width(), 0.0);
    EXPECT_EQ(handle("[options]\nborder_opacity = 1.5\n").border_opacity(), 1.0);
    EXPECT_EQ(handle("[decorations.active.border]\nopacity = -2\n").border_opacity(), 0.0);
    // A negative radius becomes 0 but still counts as a number that was set, so it does not turn
    // back into the automatic 10.
    EXPECT_EQ(handle("[decorations.active.border]\nradius = -4\n").border_radius_setting(15),
              (BorderRadiusSetting{true, 0.0}));
    // The sliver has a floor of 1, not 0, unlike the widths and ratios around it.
    EXPECT_EQ(handle("[options]\nsliver_width = 0\n").sliver_width(), 1);
    EXPECT_EQ(handle("[options]\nanimation_speed = -1\n").animation_speed(), 0.0);
    EXPECT_EQ(handle("[options]\nwindow_hidden_ratio = 3\n").window_hidden_ratio(), 1.0);

    // A ratio that is zero, negative or not finite counts as unset and gives nullopt. What remains
    // is held between 0.3 and 1.0: 0.1 rises to 0.3, 0.5 passes unchanged and 1.5 drops to 1.0.
    struct Ratio { const char* value; std::optional<double> expected; };
    const Ratio ratios[] = {{"0", std::nullopt},  {"-0.5", std::nullopt}, {"inf", std::nullopt},
                            {"nan", std::nullopt}, {"0.1", 0.3},          {"0.5", 0.5},
                            {"1.5", 1.0}};
    for (const Ratio& r : ratios) {
        // The value is pasted in without quotes, so TOML reads inf and nan as floats and not as
        // strings. The value is also streamed into the message, since all rows share this one
        // check.
        EXPECT_EQ(handle(std::string("[options]\nnew_window_width_ratio = ") + r.value + "\n").new_window_width_ratio(),
                  r.expected)
            << r.value;
    }
}

// auto_center is a plain switch that maps to Always or Never. It is consulted only when
// center_mode is absent, so in the last check "overflow" wins although auto_center is true.
TEST(OptionAccessors, CentreModeFallsBackToAutoCenter) {
    EXPECT_EQ(handle("[options]\nauto_center = true\n").center_mode(), CenterMode::Always);
    EXPECT_EQ(handle("[options]\nauto_center = false\n").center_mode(), CenterMode::Never);
    EXPECT_EQ(handle("[options]\nauto_center = true\ncenter_mode = \"overflow\"\n").center_mode(), CenterMode::Overflow);
}

// Dimming works in one of two ways. Once a dim colour is set, dim_opacity returns nullopt, even if
// an opacity such as 0.12 stands beside it; without a colour, the opacity is returned.
TEST(OptionAccessors, DimmingByColourOrByBrightness) {
    const Config colour = handle("[decorations.inactive.dim]\nopacity = 0.12\ncolor = \"#000000\"\n");
    EXPECT_EQ(colour.dim_opacity(false), std::nullopt);
    EXPECT_EQ(colour.dim_color(), kBlack);

    // An opacity of 0 is a value that was set, so it comes back as 0.0f and not as nullopt.
    EXPECT_EQ(handle("[decorations.inactive.dim]\nopacity = 0\n").dim_opacity(false), 0.0f);
    // The argument selects the night value when true and the ordinary one when false.
    const Config night = handle("[decorations.inactive.dim]\nopacity = 0.2\nopacity_night = 0.4\n");
    EXPECT_EQ(night.dim_opacity(true), 0.4f);
    EXPECT_EQ(night.dim_opacity(false), 0.2f);
    // The two opacities fall back separately: the night value comes from the newer table, while
    // the ordinary one still comes from the older dim_inactive_windows.
    const Config older = handle("[options]\ndim_inactive_windows = 0.3\n[decorations.inactive.dim]\nopacity_night = 7\n");
    EXPECT_EQ(older.dim_opacity(true), 7.0f);  // as read, unclamped
    EXPECT_EQ(older.dim_opacity(false), 0.3f);
    // A colour given through the older key switches off the opacity in the same way as one from
    // the newer table.
    EXPECT_EQ(handle("[options]\ndim_inactive_windows = 0.3\ndim_inactive_color = \"#111111\"\n").dim_opacity(true),
              std::nullopt);
}

TEST(OptionAccessors, SwitchesAndMenuBarColours) {
    // Each value set here is the opposite of its default, or fills an optional that is otherwise
    // empty, so an accessor that ignored its key would fail. Vertical swipes are the exception and
    // keep their default.
    const Config config = handle(
        "[options]\nwindow_resize_cycle = false\nvirtual_workspace_animations = true\n"
        "create_virtual_workspace_automatically = true\nmenubar_height = 30\nmouse_resize_modifier = \"alt\"\n"
        "[swipe.gesture]\nfingers_count = 3\n[swipe.scroll]\nwindow_step = true\n"
        "[decorations]\nworkspace_popup_status = false\n[decorations.menu]\ncolors = [\"#ffffff\", \"\"]\n");
    EXPECT_FALSE(config.window_resize_cycle());
    EXPECT_TRUE(config.virtual_workspace_animations());
    EXPECT_TRUE(config.create_virtual_workspace_automatically());
    EXPECT_EQ(config.menubar_height(), 30);
    EXPECT_EQ(config.mouse_resize_modifier(), ModifierMask::ALT);
    EXPECT_TRUE(config.swipe_gesture_vertical());  // the table is there, the key is not
    EXPECT_TRUE(config.scroll_window_step());
    EXPECT_FALSE(config.workspace_popup_status());
    const std::vector<Color> colours = config.menubar_colors();
    // Stops the test here on a wrong size, because the checks below index both entries. It also
    // shows that the second entry keeps its place in the list.
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], kWhite);
    // NaN is unequal even to itself, so an equality check could not succeed and each channel is
    // tested with isnan.
    EXPECT_TRUE(std::isnan(colours[1].red) && std::isnan(colours[1].green) && std::isnan(colours[1].blue));
}

TEST(OptionAccessors, WindowParamsApplyByTitleApplicationRoleAndSubrole) {
    // A rule applies when its title pattern is found and each further condition it names is met.
    // Conditions it leaves out do not restrict it, which is why the default rule matches every
    // window queried below.
    const Config config = handle(
        "[windows.default]\ntitle = \".*\"\nhorizontal_padding = 6\n"
        "[windows.rule000]\ntitle = \"Inbox\"\nbundle_id = \"com.apple.mail\"\nfloating = true\nmanage = true\n"
        "[windows.dialogs]\ntitle = \".*\"\nrole = \"AXWindow\"\nsubrole = \"AXDialog\"\n"
        "[windows.notes]\ntitle = \".*\"\nbundle_id = \"com.apple.Notes\"\nmanage = false\n");
    // Turns the matching rules into sorted strings, the title pattern plus "@" and the bundle id
    // if there is one. Sorting keeps the expectations independent of the order in which the rules
    // are returned.
    auto names = [&](std::string_view title, std::string_view bundle, std::optional<std::string_view> role,
                     std::optional<std::string_view> subrole) {
        std::vector<std::string> found;
        for (const WindowParams& params : config.find_window_params(title, bundle, role, subrole)) {
            found.push_back(params.title.pattern() + (params.bundle_id ? "@" + *params.bundle_id : ""));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    using Names = std::vector<std::string>;
    // The pattern "Inbox" is found inside "Inbox - 3 unread", so a pattern need not cover the
    // whole title.
    EXPECT_EQ(names("Inbox - 3 unread", "com.apple.mail", std::nullopt, std::nullopt),
              (Names{".*", "Inbox@com.apple.mail"}));
    EXPECT_EQ(names("Drafts", "com.apple.mail", std::nullopt, std::nullopt), (Names{".*"}));
    EXPECT_EQ(names("inbox", "com.apple.mail", std::nullopt, std::nullopt), (Names{".*"}));  // case-sensitive
    // The default rule and the dialogs rule both print as ".*", since neither has a bundle id. Two
    // entries mean that both matched; one means that only the default did.
    EXPECT_EQ(names("Save", "x", "AXWindow", "AXDialog"), (Names{".*", ".*"}));
    EXPECT_EQ(names("Save", "x", "AXWindow", std::nullopt), (Names{".*"}));  // a given subrole needs one

    EXPECT_TRUE(config.bundle_has_window_params("com.apple.mail"));
    EXPECT_FALSE(config.bundle_has_window_params("com.apple.Notes"));  // manage is false
    // Bundle ids are compared with letter case, so "Mail" does not find the rule for "mail".
    EXPECT_FALSE(config.bundle_has_window_params("com.apple.Mail"));
    // A window without a bundle id gets false, although two of the rules have no bundle id either:
    // two missing ids do not count as a match.
    EXPECT_FALSE(config.bundle_has_window_params(std::nullopt));
}

// Gives each test a temporary folder of its own, so reloads read real files and tests running side
// by side cannot overwrite each other's.
class ReloadTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvix-reload-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place and so needs a writable buffer. dir_
        // is set from the changed string afterwards. If this assertion fails, gtest skips the test
        // body.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path write(const std::string& text) {
        const std::filesystem::path path = dir_ / "ondrik.toml";
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before the path is returned. Opening it truncates the file, so each call replaces
        // the previous text.
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir_;
    std::shared_ptr<FixedKeyboardLayoutService> layouts_ = testing_support::us_layout_service();
};

TEST_F(ReloadTest, ASuccessfulReloadReachesEveryCopyOfTheHandle) {
    const Config config = handle("[options]\nsliver_width = 7\n");
    // Taken before the reload on purpose: the copy sees the new value only because copies of the
    // handle share one current state.
    const Config copy = config;
    // A snapshot is a fixed set of values, not a view of the handle. The reload puts a new set in
    // place, so this one still reads 7 while the handles read 9.
    const std::shared_ptr<const InnerConfig> held = config.snapshot();
    ASSERT_TRUE(load_config_file(config, write("[options]\nsliver_width = 9\n"), *layouts_));
    EXPECT_EQ(copy.sliver_width(), 9);
    EXPECT_EQ(held->options.sliver_width, 7);  // a snapshot a reader holds stays as it was
}

TEST_F(ReloadTest, AFailedReloadKeepsThePreviousValues) {
    const Config config = handle("[options]\nsliver_width = 7\n[bindings]\nquit = \"ctrl - q\"\n");
    // The first text fails in the TOML parser because of a repeated key; the second is valid TOML
    // but names an unknown shortcut key. Both contain sliver_width = 9, so a reload that applied
    // only part of a file would show up as a 9.
    struct Case { std::string text; const char* error; };
    const Case cases[] = {
        {"[options]\nsliver_width = 9\nsliver_width = 8\n",
         "Generic error: Error while parsing key-value pair: cannot redefine existing integer 'sliver_width' at line 3 "
         "column 16"},
        {"[options]\nsliver_width = 9\n[bindings]\nquit = \"ctrl - nokey\"\n",
         "Invalid configuration: Unknown shortcut key: nokey"},
    };
    for (const Case& c : cases) {
        auto reloaded = load_config_file(config, write(c.text), *layouts_);
        ASSERT_FALSE(reloaded);
        EXPECT_EQ(reloaded.error().display(), c.error);
        EXPECT_EQ(config.sliver_width(), 7);
        // The first text has no bindings at all, so a count of 1 there can only be the original
        // binding.
        EXPECT_EQ(config.snapshot()->bindings.size(), 1u);
    }
    // A file that cannot be opened is reported as an error too and does not reset the handle to
    // defaults.
    auto missing = load_config_file(config, dir_ / "absent.toml", *layouts_);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "IO error: No such file or directory (os error 2)");
    EXPECT_EQ(config.sliver_width(), 7);
}

}  // namespace
}  // namespace korvix_engine::config

namespace korvix_engine::config {
namespace {

// Reads the text into the plain inner configuration and derives the motion settings from it,
// without a live handle. After a failed parse the test is marked as failed and goes on with
// default settings.
MotionSettings motion(const std::string& text) {
    auto inner = testing_support::read_toml(text);
    EXPECT_TRUE(inner) << inner.error().display();
    return inner ? motion_settings(*inner) : MotionSettings{};
}

TEST(MotionSettingsFromToml, DefaultsWithoutTheNewerTables) {
    const MotionSettings none = motion("");
    EXPECT_EQ(none.sensitivity, 0.35);
    EXPECT_EQ(none.deceleration, 4.0);
    EXPECT_TRUE(none.continuous);
    EXPECT_FALSE(none.snap);
    // Swipes need a finger count and dragging needs a modifier. Neither has a default that turns
    // it on, while scrolling starts with ALT.
    EXPECT_FALSE(none.swipes_enabled());
    EXPECT_EQ(none.direction, SwipeGestureDirection::Natural);
    EXPECT_TRUE(none.vertical_swipes);
    EXPECT_FALSE(none.window_step);
    EXPECT_EQ(none.scroll_modifier, ModifierMask::ALT);
    EXPECT_EQ(none.vertical_scroll_modifier, std::nullopt);
    EXPECT_FALSE(none.dragging_enabled());

    const MotionSettings older = motion(
        "[options]\nswipe_sensitivity = 0.5\nswipe_deceleration = 6\nswipe_gesture_fingers = 3\n"
        "swipe_gesture_direction = \"Reversed\"\ncontinuous_swipe = false\n");
    EXPECT_EQ(older.sensitivity, 0.5);
    EXPECT_EQ(older.deceleration, 6.0);
    EXPECT_TRUE(older.swipes_enabled());
    EXPECT_EQ(older.direction, SwipeGestureDirection::Reversed);
    EXPECT_FALSE(older.continuous);
}

// Checks the limits through the usable_ functions, which is where they are applied, and then the
// precedence of the newer tables.
TEST(MotionSettingsFromToml, NewerTablesFirstAndLimitsWhereUsed) {
    struct Case { const char* text; double sensitivity; double deceleration; };
    // Sensitivity is held between 0.1 and 2.0 and deceleration between 1 and 10, so 5.0 becomes
    // 2.0 and 25 becomes 10. The last row separates the special values: a NaN sensitivity returns
    // to its default of 0.35, while an infinite deceleration is cut to 10.
    const Case limits[] = {
        {"[swipe]\nsensitivity = 1\n", 1.0, 4.0},   {"[swipe]\nsensitivity = 5.0\n", 2.0, 4.0},
        {"[swipe]\nsensitivity = 0.01\n", 0.1, 4.0}, {"[swipe]\ndeceleration = 0\n", 0.35, 1.0},
        {"[swipe]\ndeceleration = 25\n", 0.35, 10.0}, {"[swipe]\nsensitivity = nan\ndeceleration = inf\n", 0.35, 10.0},
    };
    for (const Case& c : limits) {
        const MotionSettings settings = motion(c.text);
        EXPECT_EQ(settings.usable_sensitivity(), c.sensitivity) << c.text;
        EXPECT_EQ(settings.usable_deceleration(), c.deceleration) << c.text;
    }

    // Two fingers are not enough to enable swipes, though the key is set.
    EXPECT_FALSE(motion("[swipe.gesture]\nfingers_count = 2\n").swipes_enabled());
    // A newer count of 0 is a value that was set, so it turns swipes off and does not fall back to
    // the older 4.
    EXPECT_FALSE(motion("[swipe.gesture]\nfingers_count = 0\n[options]\nswipe_gesture_fingers = 4\n").swipes_enabled());
    EXPECT_EQ(motion("[swipe.gesture]\nfingers_count = 3\n[options]\nswipe_gesture_fingers = 4\n").finger_count, 3u);
    EXPECT_TRUE(motion("[swipe.gesture]\ndirection = \"Natural\"\n").vertical_swipes);

    // The vertical modifier is added to the scroll modifier and does not replace it: "shift" on
    // top of the default ALT gives ALT and SHIFT together, and the scroll modifier itself stays
    // ALT.
    const MotionSettings vertical_only = motion("[swipe.scroll]\nvertical_modifier = \"shift\"\n");
    EXPECT_EQ(vertical_only.scroll_modifier, ModifierMask::ALT);
    EXPECT_EQ(vertical_only.vertical_scroll_modifier, ModifierMask::ALT | ModifierMask::SHIFT);

    // An empty [drag] table does not enable dragging; that takes a modifier.
    EXPECT_FALSE(motion("[drag]\n").dragging_enabled());
    EXPECT_EQ(motion("[drag]\nmodifier = \"ctrl + cmd\"\n").drag_modifier, ModifierMask::CTRL | ModifierMask::CMD);
}

}  // namespace
}  // namespace korvix_engine::config
