// Korvix's own windows are windows of the desktop like any other application's,
// at their level: a click or the pointer over the menu-bar panel or the
// settings window reaches them and no window beneath, so the engine focuses,
// raises and scrolls to nothing; and while the settings window is in front,
// the engine neither dims it nor draws the focus border across it.

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <optional>
#include <string>

#include <QImage>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

// What the engine Korvix runs says is focused ("0" for none), with every
// window's frame on the desktop: what a click beneath Korvix's window would change.
struct Seen {
    std::string focused;
    std::map<std::string, Box> frames;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::string describe(const Seen& seen) {
    std::string out = "focused " + seen.focused + "\n";
    for (const auto& [title, f] : seen.frames)
        out += title + " " + std::to_string(int(f.x)) + "," + std::to_string(int(f.y)) + " " +
               std::to_string(int(f.w)) + "x" + std::to_string(int(f.h)) + "\n";
    return out;
}

// The engine's status is asked first: a press the engine's tap saw before the
// question is handled by the frame that answers it.
std::optional<Seen> look(DesktopDaemon& desktop, KorvixOnDesktop& korvix) {
    const auto reply = json::parse_value(korvix.engine_status());
    const Value* state = reply ? reply->find("state") : nullptr;
    const Value* windows = state ? state->find("windows") : nullptr;
    if (!windows || !windows->is_array() || windows->as_array().empty()) return std::nullopt;
    Seen seen{"0", desktop.frames_by_title()};
    for (const Value& w : windows->as_array())
        if (KorvixOnDesktop::flag(w, "focused")) seen.focused = std::to_string(std::int64_t(KorvixOnDesktop::number(w, "id")));
    return seen;
}

// The desktop once the engine arranged it, holds a focused window and rests
// (DesktopDaemon::windows_at_rest).
std::optional<Seen> settled(DesktopDaemon& desktop, KorvixOnDesktop& korvix) {
    std::optional<Seen> seen;
    const Value windows = desktop.windows_at_rest([&](const Value&) {
        seen = look(desktop, korvix);
        return seen && seen->focused != "0";
    });
    if (!windows.is_array() || !seen) return std::nullopt;
    seen->frames = frames_by_title(windows);
    return seen;
}

// Korvix's settings with `configuration` and the release notes seen (no sheet over the window).
std::string settings_with(const std::string& configuration) {
    return R"({"onboarded": true, "lastSeenVersion": ")" + korvix_app::store::AppStore::currentVersion() +
           R"(", "configuration": )" + configuration + "}";
}

// Two windows 600 points wide side by side from the display's left: the
// settings window, in the middle, stands over parts of both, so the pointer
// crossing it passes over the one without the focus, and the focused one's
// border would run through the settings window's sidebar.
constexpr const char* kOverlappedPair = R"({
 "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37}],
 "apps": [{"bundleId": "com.example.notes", "name": "Notes", "windows": [
     {"title": "A", "frame": [20, 60, 600, 500]}, {"title": "B", "frame": [700, 60, 600, 500]}]}]})";

// The desktop of kOverlappedPair.
struct TwoWindows {
    korvix_engine::formats::testing::ScratchFolder worlds;
    std::filesystem::path world = put(worlds / "two.json");
    DesktopDaemon desktop{world.string()};
    static std::filesystem::path put(const std::filesystem::path& file) {
        korvix_engine::formats::testing::put_file(file, kOverlappedPair);
        return file;
    }
};

TEST(KorvixOwnWindows, AClickOnThePanelActsOnNoWindowBeneathIt) {
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, notes_seen());
    ASSERT_TRUE(korvix.started()) << korvix.log();
    const auto before = settled(desktop, korvix);
    ASSERT_TRUE(before) << korvix.log();

    ASSERT_EQ(desktop.drive({"click-status-item"}).status, 0);
    const auto panel = korvix.wait_for_window("popover");
    ASSERT_TRUE(panel) << korvix.log();
    // The panel hangs over the windows at the display's top right.
    const Box over = Box::of(panel->find("frame"));
    bool covers_one = false;
    for (const auto& [title, frame] : before->frames) covers_one = covers_one || frame.overlaps(over);
    ASSERT_TRUE(covers_one) << describe(*before);

    for (const char* row : {"popover.more", "popover.windows"}) {
        ASSERT_EQ(korvix.click_element(row).status, 0) << row << korvix.log();
        look(desktop, korvix);
        const auto after = look(desktop, korvix);
        ASSERT_TRUE(after);
        EXPECT_EQ(*after, *before) << row << "\nbefore:\n" << describe(*before) << "after:\n" << describe(*after);
    }
}

TEST(KorvixOwnWindows, ThePointerOverTheSettingsWindowMovesNoFocus) {
    TwoWindows two;
    DesktopDaemon& desktop = two.desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, settings_with(R"({"focusFollowsMouse": true})"));
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(settled(desktop, korvix)) << korvix.log();
    const auto window = open_settings(korvix, "general", "General");
    ASSERT_TRUE(window) << korvix.log();
    const auto before = settled(desktop, korvix);
    ASSERT_TRUE(before);

    // Across the window from edge to edge, over both windows beneath it.
    const Box frame = Box::of(window->find("frame"));
    ASSERT_TRUE(frame.overlaps(before->frames.at("A")) && frame.overlaps(before->frames.at("B"))) << describe(*before);
    for (int step = 1; step < 12; ++step) {
        const std::string at = std::to_string(int(frame.x + frame.w * step / 12)) + "," +
                               std::to_string(int(frame.y + frame.h / 2));
        ASSERT_EQ(desktop.drive({"pointer", at}).status, 0);
    }
    look(desktop, korvix);
    const auto after = look(desktop, korvix);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->focused, before->focused) << "before:\n" << describe(*before) << "after:\n" << describe(*after);
}

// The settings window's pixels in a snapshot, inside `box` (global points).
QImage part(const std::filesystem::path& png, const Box& box) {
    // The snapshot draws one display of this size as it is, 24 points in.
    const QImage whole(QString::fromStdString(png.string()));
    return whole.copy(int(box.x) + 24, int(box.y) + 24, int(box.w), int(box.h));
}

// The switch of the row titled `title`, once it shows: the row's own element
// with that label that is switch-sized.
std::optional<Box> switch_of(KorvixOnDesktop& korvix, const std::string& title) {
    std::optional<Box> found;
    eventually([&] {
        for (const Value& w : korvix.windows()) {
            const Value* elements = w.find("elements");
            if (KorvixOnDesktop::text(w, "identifier") != "settings" || !elements || !elements->is_array()) continue;
            for (const Value& e : elements->as_array()) {
                const Box box = Box::of(e.find("frame"));
                if (KorvixOnDesktop::text(e, "label") == title && box.w < 40 && box.h > 0) found = box;
            }
        }
        return found.has_value();
    }, kBoundToCome, 50ms);
    return found;
}

std::string point(double x, double y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); }

TEST(KorvixOwnWindows, TheSettingsWindowInFrontIsNeitherDimmedNorCrossedByTheBorder) {
    TwoWindows two;
    DesktopDaemon& desktop = two.desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, settings_with(R"({"focusBorder": false, "dimInactive": false})"));
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(settled(desktop, korvix)) << korvix.log();
    const auto window = open_settings(korvix, "layout", "Layout");
    ASSERT_TRUE(window) << korvix.log();
    // The pane scrolled down to its Focus section.
    const auto pane = korvix.wait_for_element("settings.pane.layout");
    ASSERT_TRUE(pane) << korvix.log();
    const Box area = Box::of(pane->find("frame"));
    ASSERT_EQ(desktop.drive({"pointer", point(area.centre_x(), area.centre_y())}).status, 0);
    ASSERT_EQ(desktop.drive({"scroll", "--dy", "-30"}).status, 0);
    ASSERT_TRUE(switch_of(korvix, "Show focus border")) << korvix.log();
    // The sidebar, which switching the decorations on does not change.
    const auto sidebar = korvix.wait_for_element("settings.sidebar");
    ASSERT_TRUE(sidebar) << korvix.log();
    const Box kept = Box::of(sidebar->find("frame"));
    const auto before = look(desktop, korvix);
    ASSERT_TRUE(before && before->frames.count("A") && before->frames.count("B")) << korvix.log();
    // Between the two windows, where either one's border runs.
    const Box &a = before->frames.at("A"), &b = before->frames.at("B");
    const Box &left = a.x < b.x ? a : b, &right = a.x < b.x ? b : a;
    for (double edge : {left.right(), right.x})
        ASSERT_TRUE(edge > kept.x && edge < kept.right()) << "a border would cross the sidebar\n" << describe(*before);
    const auto plain = desktop.folder / "plain.png";
    ASSERT_EQ(korvix.snapshot(plain).status, 0);

    // Both switched on from the window itself, which stays in front and key;
    // a switch turned on may show a row more and move the next one down.
    for (const auto& [title, key] : {std::pair{"Show focus border", "borderEnabled"},
                                     std::pair{"Dim inactive windows", "dimInactive"}}) {
        const auto toggle = switch_of(korvix, title);
        ASSERT_TRUE(toggle) << title << korvix.log();
        ASSERT_EQ(desktop.drive({"press", point(toggle->centre_x(), toggle->centre_y())}).status, 0);
        ASSERT_EQ(desktop.drive({"release", point(toggle->centre_x(), toggle->centre_y())}).status, 0);
        ASSERT_TRUE(eventually([&] {
            const auto reply = json::parse_value(korvix.engine_status());
            const Value* state = reply ? reply->find("state") : nullptr;
            const Value* config = state ? state->find("config") : nullptr;
            return config && KorvixOnDesktop::flag(*config, key);
        })) << title;
    }
    look(desktop, korvix);
    const auto decorated = desktop.folder / "decorated.png";
    ASSERT_EQ(korvix.snapshot(decorated).status, 0);
    EXPECT_TRUE(part(plain, kept) == part(decorated, kept)) << "the sidebar looks as before: " << decorated;
}

}  // namespace
}  // namespace korvix::e2e
