// The status item against the simulated desktop: visibility, the menu built
// from the width presets, enabling and check marks, the label image, and the
// menu's commands arriving as events.

#include <gmock/gmock.h>

#include <cstdlib>

#include "engine/platform/menu_bar.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"

namespace korvix_engine::platform {
namespace {

using ::testing::ElementsAre;

class StatusItem : public testing::SimDesktopTest {
protected:
    // The variable belongs to the whole process and decides whether the item is visible, so it is
    // cleared both before and after a test; left set, it would hide the item in the tests that
    // follow.
    StatusItem() { ::unsetenv("KORVIX_STATE_PATH"); }
    ~StatusItem() override { ::unsetenv("KORVIX_STATE_PATH"); }

    // Title, enabled, checked of every item, in order ("-" for separators).
    std::vector<std::string> menu() {
        // One snapshot serves the whole walk. A menu holds only references, so each is looked up
        // among the items; the outer loops keep the order in which the menu shows them. A checked
        // item that is disabled would read "50% (off) ✓".
        const auto world = desktop->snapshot();
        std::vector<std::string> lines;
        for (const auto& menu : world.menus) {
            for (const auto ref : menu.items) {
                for (const auto& item : world.menu_items) {
                    if (item.ref != ref) continue;
                    if (item.separator) {
                        lines.push_back("-");
                    } else {
                        lines.push_back(item.title + (item.enabled ? "" : " (off)") + (item.state ? " ✓" : ""));
                    }
                }
            }
        }
        return lines;
    }
    // The first item ever made, in its state at the time of the call. It stays in the list after
    // its menu bar is gone, and at() throws if there is none.
    korvix::sim::SimStatusItem item() { return desktop->snapshot().status_items.at(0); }

    config::InnerConfig inner;
};

TEST_F(StatusItem, VisibleOnlyWithoutTheMenuBarApplication) {
    {
        MenuBar shown(sender, *ports);
        EXPECT_TRUE(desktop->snapshot().status_items.at(0).visible);
    }
    ::setenv("KORVIX_STATE_PATH", "/tmp/session.json", 1);
    // The item of the first menu bar is still listed, which is why the check below takes the last
    // one.
    MenuBar hidden(sender, *ports);
    EXPECT_FALSE(desktop->snapshot().status_items.back().visible);
}

TEST_F(StatusItem, TheMenuFollowsThePresetsAndTheFocusedWindow) {
    MenuBar bar(sender, *ports);
    // 0.5 is given twice and must yield a single "50%" entry; 0.333 is shown as "33%".
    inner.options.preset_column_widths = {0.333, 0.5, 0.5};
    const config::Config config(inner);

    bar.refresh(config, MenuBarState{});
    // With the default state no window is focused, so what would act on one is off, and quitting
    // remains possible.
    EXPECT_THAT(menu(), ElementsAre("Ondrik \u2014 Running (off)", "-", "Window width (off)", "33% (off)",
                                    "50% (off)", "-", "Center Window (off)", "Toggle Managed (off)", "-",
                                    "Copy Window Rule (off)", "-", "Quit Ondrik"));

    // Focused but not managed: the window can be taken under management and its rule copied, while
    // the widths and centring stay off because they need a managed window.
    bar.refresh(config, MenuBarState{0, {0}, true, false, 0.5});
    EXPECT_THAT(menu(), ::testing::IsSupersetOf({"50% (off)", "Center Window (off)", "Toggle Managed",
                                                 "Copy Window Rule"}));

    // The width need not match exactly: 0.495 is 0.005 away from the preset 0.5 and still gets its
    // check mark.
    bar.refresh(config, MenuBarState{0, {0}, true, true, 0.495});
    EXPECT_THAT(menu(), ::testing::IsSupersetOf({"33%", "50% ✓", "Center Window"}));

    inner.options.preset_column_widths = {};
    bar.refresh(config::Config(inner), MenuBarState{});
    EXPECT_THAT(menu(), ::testing::IsSupersetOf({"Window width (off)"}));
    // Twelve lines before, less the two width entries; the heading and the separators stay.
    EXPECT_EQ(menu().size(), 10u);
}

// The items are set only when what they show changes; a menu built anew for
// other presets shows the focused window's state again, and a state set while
// nothing was focused is undone once a window is.
TEST_F(StatusItem, ARebuiltMenuShowsTheFocusedWindowAgain) {
    MenuBar bar(sender, *ports);
    inner.options.preset_column_widths = {0.5};
    const MenuBarState focused{0, {0}, true, true, 0.5};
    bar.refresh(config::Config(inner), focused);
    // Repeated with nothing changed, the call has nothing to set, and it must not disturb what the
    // first one set.
    bar.refresh(config::Config(inner), focused);
    EXPECT_THAT(menu(), ::testing::IsSupersetOf({"50% ✓", "Center Window", "Toggle Managed"}));

    // Only the presets differ now. The new items start without any state, so comparing the focused
    // window with the previous refresh alone would leave them wrong.
    inner.options.preset_column_widths = {0.25, 0.5};
    bar.refresh(config::Config(inner), focused);
    EXPECT_THAT(menu(), ::testing::IsSupersetOf({"25%", "50% ✓", "Center Window", "Toggle Managed"}));

    bar.refresh(config::Config(inner), MenuBarState{});
    EXPECT_THAT(menu(), ::testing::IsSupersetOf({"25% (off)", "50% (off)", "Center Window (off)", "Toggle Managed (off)"}));
    // The same window state as before except for the width, so the check mark has to move from 50%
    // to 25%.
    bar.refresh(config::Config(inner), MenuBarState{0, {0}, true, true, 0.25});
    EXPECT_THAT(menu(), ::testing::IsSupersetOf({"25% ✓", "50%", "Center Window", "Toggle Managed"}));
}

TEST_F(StatusItem, MenuChoicesArriveAsCommands) {
    MenuBar bar(sender, *ports);
    inner.options.preset_column_widths = {0.5};
    // A width of 0.2 matches no preset, so "50%" is unchecked, and enabled because the window is
    // managed.
    bar.refresh(config::Config(inner), MenuBarState{0, {0}, true, true, 0.2});
    // The command carries the preset's own value, 0.5, not the current width of the window.
    ASSERT_TRUE(desktop->click_menu_item("50%"));
    ASSERT_TRUE(desktop->click_menu_item("Toggle Managed"));
    ASSERT_TRUE(desktop->click_menu_item("Quit Ondrik"));
    EXPECT_THAT(take_events(),
                ElementsAre(Event(events::Command{types::Command::Window{types::Operation::SetWidth{0.5}}}),
                            Event(events::Command{types::Command::Window{types::Operation::Manage{}}}),
                            Event(events::Command{types::Command::Quit{}})));
}

TEST_F(StatusItem, NoItemCanBeChosenOnceTheMenuBarIsGone) {
    {
        // The inner scope destroys the menu bar while the desktop lives on, so the later checks
        // see what it leaves behind.
        MenuBar bar(sender, *ports);
        bar.refresh(config::Config(inner), MenuBarState{0, {0}, true, true, 0.5});
        ASSERT_TRUE(item().visible);
    }
    // The items' target went with the menu bar.
    EXPECT_FALSE(desktop->click_menu_item("Quit Ondrik"));
    // The menu is gone from the desktop too, not just cut off from its target.
    EXPECT_TRUE(menu().empty());
    EXPECT_FALSE(item().visible);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(StatusItem, TheLabelShowsTheSymbolAndTheIndicatorAndIsRedrawnOnlyOnChange) {
    MenuBar bar(sender, *ports);
    // The options are nested optionals, so each level has to be created before the one inside it
    // can be set.
    inner.decorations = config::DecorationsOptions{};
    inner.decorations->menu = config::MenubarOptions{};
    inner.decorations->menu->indicator = config::MenubarIndicatorOptions{};
    inner.decorations->menu->indicator->style = config::MenubarIndicatorStyle::Paged;
    const config::Config config(inner);

    // The active index counts from 0: index 1 of three entries is drawn as "2", "/" and "3", which
    // with the symbol makes four elements.
    bar.refresh(config, MenuBarState{1, {0, 1, 2}, false, false, 0});
    const auto image = item().image;
    ASSERT_TRUE(image);
    // A template image is coloured by the system to suit the menu bar, which is right for a label
    // without colours of its own.
    EXPECT_TRUE(image->is_template);
    ASSERT_EQ(image->elements.size(), 4u);
    EXPECT_EQ(image->elements[0].kind, macos::LabelElement::Kind::Symbol);
    EXPECT_EQ(image->elements[0].content, "fish.fill");
    EXPECT_EQ(image->elements[1].content, "2");
    EXPECT_TRUE(image->elements[1].font.bold);
    EXPECT_EQ(image->elements[2].content, "/");
    EXPECT_EQ(image->elements[3].content, "3");
    EXPECT_EQ(image->size.height, 16);  // the 13-point text is the tallest piece
    // Two pixels to a point: a label 30 points wide would be 60 pixels wide.
    EXPECT_EQ(image->pixel_width, static_cast<int>(std::lround(image->size.width * 2)));
    // -1 is the system's value for a status item as wide as its content.
    EXPECT_EQ(item().length, -1);
    EXPECT_EQ(item().tool_tip, "Ondrik window manager");

    // A change of the focused window alone does not redraw; a new active index does.
    bar.refresh(config, MenuBarState{1, {0, 1, 2}, true, true, 0.5});
    EXPECT_EQ(item().image, image);
    bar.refresh(config, MenuBarState{2, {0, 1, 2}, true, true, 0.5});
    EXPECT_EQ(item().image->elements[1].content, "3");
}

TEST_F(StatusItem, AHiddenDescriptorWithoutWorkspaceStatusLeavesAnEmptyItem) {
    MenuBar bar(sender, *ports);
    inner.decorations = config::DecorationsOptions{};
    // Both parts of the label are turned off, the workspace status here and the descriptor below,
    // so nothing is left to draw.
    inner.decorations->workspace_menu_status = false;
    inner.decorations->menu = config::MenubarOptions{};
    inner.decorations->menu->descriptor =
        config::MenubarDescriptorOptions{config::MenubarDescriptorStyle::Hidden, std::nullopt, std::nullopt};
    bar.refresh(config::Config(inner), MenuBarState{0, {0, 1}, false, false, 0});
    EXPECT_FALSE(item().image);
    // The length has to be 0 as well; with a variable or an old length an empty gap could remain
    // in the menu bar.
    EXPECT_EQ(item().length, 0);
}

TEST_F(StatusItem, ColoursFillTheLabelAndTintTheSymbol) {
    MenuBar bar(sender, *ports);
    inner.decorations = config::DecorationsOptions{};
    inner.decorations->menu = config::MenubarOptions{};
    inner.decorations->menu->colors = std::vector<std::string>{"#FF0000", "", "#0000FF"};
    inner.decorations->menu->angle = 45;
    inner.decorations->menu->orientation = config::MenubarOrientation::Flipped;
    bar.refresh(config::Config(inner), MenuBarState{0, {0}, false, false, 0});
    const auto image = item().image;
    ASSERT_TRUE(image);
    // The system would replace the colours of a template image, so a filled label must not be one.
    EXPECT_FALSE(image->is_template);
    // Each pair of hex digits becomes a part from 0 to 1, with full opacity added: "#FF0000" gives
    // {1, 0, 0, 1}.
    EXPECT_EQ(image->fill_colors, (std::vector<macos::Rgba>{{1, 0, 0, 1}, {0, 0, 1, 1}}));
    EXPECT_EQ(image->fill_angle, 45);
    ASSERT_EQ(image->elements.size(), 2u);
    EXPECT_EQ(image->elements[0].content, "1");  // flipped: the indicator first
    // The symbol comes second in the flipped order and is drawn white to stand out against the
    // fill.
    EXPECT_TRUE(image->elements[1].tint_white);
}

TEST_F(StatusItem, AnUnknownSymbolIsLeftOutAndAMissingButtonRetriesLater) {
    MenuBar bar(sender, *ports);
    inner.decorations = config::DecorationsOptions{};
    inner.decorations->menu = config::MenubarOptions{};
    inner.decorations->menu->descriptor =
        config::MenubarDescriptorOptions{config::MenubarDescriptorStyle::Both, "KX", "no.such.symbol"};
    // Fails once, so the first refresh finds no button to put the image on and the second one
    // does.
    desktop->fail("NSStatusItem.button", 0, 1);
    bar.refresh(config::Config(inner), MenuBarState{0, {0}, false, false, 0});
    EXPECT_FALSE(item().image);
    // The state is the same as before. If the failed attempt had been remembered as drawn, this
    // call would see no change and the label would stay empty.
    bar.refresh(config::Config(inner), MenuBarState{0, {0}, false, false, 0});
    ASSERT_TRUE(item().image);
    // The text and the indicator; the symbol that cannot be found takes no place and does not
    // spoil the rest.
    ASSERT_EQ(item().image->elements.size(), 2u);
    EXPECT_EQ(item().image->elements[0].content, "KX");
    EXPECT_TRUE(item().image->elements[0].font.menu_bar);
}

}  // namespace
}  // namespace korvix_engine::platform
