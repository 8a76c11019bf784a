// Update checks where the user meets them, on a simulated desktop in this
// process: with an updater, "Check for Updates…" in the application menu, the
// panel's row and General's Learn row are enabled while it can check and
// start the framework's check; without one they stay disabled (the panel has
// no row) and the delegate's hook opens the download page instead.

#include <gmock/gmock.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>

#include "app/core/identity/tests/installed_bundle.h"
#include "app/core/store/app_store.h"
#include "app/ui/delegate/app_delegate.h"
#include "app/ui/menus/app_commands.h"
#include "app/ui/panel/menu_panel.h"
#include "app/ui/panel/menu_popover_view.h"
#include "app/ui/settings/settings_window.h"
#include "app/ui/settings/window_presenter.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/updates/update_service.h"
#include "base/testing/patience.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"

namespace korvix_ui::updates {
namespace {

namespace json = korvix::json;
using korvix_app::identity::testing::InstalledBundle;

// A bundle as the build lays it out; without an update feed when `updates` is false.
korvix_app::identity::BundleInfo korvixApp(bool updates, bool website = true) {
    json::Object info = json::Object::from_members({{"CFBundleName", json::Value("Korvix")},
                                                    {"CFBundleShortVersionString", json::Value("0.1.0")},
                                                    {"CFBundleVersion", json::Value("3")}});
    // Independent of the update entries, so a test can have a build with a download page but no
    // updater, or one with neither.
    if (website) info.set("KorvixWebsiteURL", "https://korvix.app");
    // Feed and key go in together, since the service needs both to count as configured.
    if (updates) {
        info.set(UpdateService::feedKey, "https://korvix.app/updates/appcast.xml");
        info.set(UpdateService::publicKeyKey, "siIxQkKV1LA2Ld00gEASOpbpt/QbV/WEoqYZfLo2Fig=");
    }
    // The path ends in .app in either case, so the dictionary alone decides whether there is an
    // updater.
    return {"/Applications/Korvix.app", "/Applications/Korvix.app/Contents/Resources", "com.korvix.mac",
            json::Value(std::move(info))};
}

// Runs the real application delegate against the simulated desktop, with its data in a temporary
// folder named after the process id so that parallel runs stay apart. A test installs a bundle
// first and then calls launch(); the helpers look up the menu item, panel row and settings row
// afresh on each call.
class UpdatesInTheApplication : public ::testing::Test {
protected:
    UpdatesInTheApplication()
        : folder(std::filesystem::temp_directory_path() / ("korvix-updates-" + std::to_string(::getpid()))),
          desktop(std::make_shared<korvix::sim::SimDesktop>(korvix::sim::default_world())),
          ports(korvix::sim::connect_app_in_process(desktop)) {
        std::filesystem::create_directories(folder / "data");
        // Written before launch() hands the data folder to the delegate. The temporary stream
        // closes at the end of the statement, so the file is complete by then.
        std::ofstream(folder / "data" / "settings.json") << R"({"onboarded": true})";
    }
    ~UpdatesInTheApplication() override {
        // The delegate has to go before its folder is removed. Members are destroyed after this
        // body, which would be too late.
        delegate.reset();
        std::filesystem::remove_all(folder);
    }
    // Kept out of the constructor so that the test can install its bundle first, and so that one
    // test can launch twice on the same desktop.
    void launch() {
        delegate = std::make_unique<delegate::AppDelegate>(
            *ports, delegate::AppDelegate::Places{folder / "data", folder / "engine.sock", folder / "engine.log",
                                                  folder / "no-engine-here"});
        delegate->applicationDidFinishLaunching();
        settle();
    }
    // Drains the ports' run loop and Qt's event queue in turn, because work in one may post work
    // to the other. The 20 turns are a fixed bound, with up to 5 milliseconds for Qt's events in
    // each.
    void settle() {
        for (int turn = 0; turn < 20; ++turn) {
            ports->runLoop().runPending();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // Finds the item by its visible title, down to the single ellipsis character; null when no
    // action carries it.
    QAction* menuItem() {
        for (QAction* action : delegate->commands().application().actions())
            if (action->text() == "Check for Updates…") return action;
        return nullptr;
    }
    // The panel's row, with More open; none when the panel lists none.
    std::optional<korvix_app::menu_panel::MenuPopoverItem> panelRow() {
        // The rows are read from the open panel's view, so the panel is opened for the lookup and
        // dismissed again before returning.
        delegate->panel()->open();
        auto* view = delegate->panel()->view();
        if (!view) return std::nullopt;
        // The feedback row serves as the sign that More is already open; activating it is needed
        // just when that row is absent.
        if (!view->row("feedback")) view->activate("more");
        // Holds a copy of the row, so its state and action can still be used after the panel is
        // dismissed.
        std::optional<korvix_app::menu_panel::MenuPopoverItem> found;
        for (const auto& group : view->groups())
            for (const auto& row : group)
                if (row.id == "updates") found = row;
        delegate->panel()->dismiss();
        return found;
    }
    // Presents the settings window first, as the row is looked up among that window's children.
    // The result is null when there is no window or no such row.
    QAbstractButton* learnRow() {
        delegate->windows().present();
        settle();
        auto* window = delegate->windows().settingsWindow();
        return window ? window->findChild<QAbstractButton*>("general.check-updates") : nullptr;
    }
    // A picture of General's Learn section as it is now.
    void picture(const std::string& name) {
        // Does nothing unless the settings window exists, so learnRow() has to be called before
        // it.
        auto* window = delegate->windows().settingsWindow();
        if (auto* section = window ? window->findChild<QWidget*>("general.learn") : nullptr)
            korvix_ui::testing::saveToGallery(*section, "general-learn-" + name);
    }
    // The count kept by the desktop's first updater, or 0 when none was made.
    int checks() {
        const auto updaters = desktop->app_world().updaters;
        return updaters.empty() ? 0 : updaters.begin()->second.checks;
    }

    std::filesystem::path folder;
    std::shared_ptr<korvix::sim::SimDesktop> desktop;
    std::unique_ptr<korvix::sim::InProcessAppPorts> ports;
    std::unique_ptr<delegate::AppDelegate> delegate;
};

TEST_F(UpdatesInTheApplication, WithAnUpdaterEachPlaceChecksAndFollowsWhetherItCan) {
    // Must stand before launch(), because the delegate reads the installed bundle while it starts.
    InstalledBundle bundle(korvixApp(true));
    launch();
    ASSERT_TRUE(delegate->updater().configured());
    ASSERT_NE(menuItem(), nullptr);
    QAbstractButton* learn = learnRow();
    ASSERT_NE(learn, nullptr);
    EXPECT_TRUE(menuItem()->isEnabled());
    EXPECT_TRUE(learn->isEnabled());
    ASSERT_TRUE(panelRow());
    EXPECT_FALSE(panelRow()->disabled);
    picture("updates");

    // Each place starts the user's check; while the framework's window shows
    // none of them can, and once it is answered all can again.
    const std::function<void()> places[] = {
        [&] { menuItem()->trigger(); },
        [&] { learn->click(); },
        [&] { panelRow()->action(); },
        [&] { delegate->store().checkForUpdates(); },
    };
    // Rises by one per place, from 1 to 4, so a place that starts no check, or starts two, fails
    // in its own round.
    int expected = 0;
    for (const auto& check : places) {
        check();
        // The updater's new state comes through the run loop; before this the rows could still
        // show the old one.
        settle();
        EXPECT_EQ(checks(), ++expected);
        EXPECT_FALSE(delegate->updater().canCheck());
        EXPECT_FALSE(menuItem()->isEnabled());
        EXPECT_FALSE(learn->isEnabled());
        EXPECT_TRUE(panelRow()->disabled);
        // Until the window is answered no check is possible, so the next place could not start its
        // own.
        ASSERT_TRUE(desktop->click_app_element("updater.ok"));
        settle();
        EXPECT_TRUE(menuItem()->isEnabled());
        EXPECT_TRUE(learn->isEnabled());
        EXPECT_FALSE(panelRow()->disabled);
    }
    EXPECT_TRUE(desktop->app_world().opened_urls.empty()) << "the hook checks; it opens no page";
}

TEST_F(UpdatesInTheApplication, WithoutAnUpdaterTheyStayOffAndTheHookOpensTheDownloadPage) {
    {
        // The block limits this bundle's life, so that it is gone before the second one is
        // installed below.
        InstalledBundle bundle(korvixApp(false));
        launch();
        EXPECT_FALSE(delegate->updater().configured());
        EXPECT_FALSE(menuItem()->isEnabled());
        EXPECT_FALSE(learnRow()->isEnabled());
        picture("no-updates");
        EXPECT_FALSE(panelRow()) << "the panel lists no row for a build without updates";
        EXPECT_TRUE(desktop->app_world().updaters.empty());
        // Calls the hook directly, since the visible places are disabled or absent in this build.
        delegate->store().checkForUpdates();
        EXPECT_THAT(desktop->app_world().opened_urls, ::testing::ElementsAre("https://korvix.app/en/download"));
        EXPECT_FALSE(delegate->store().banner());
        // The first delegate ends while its own bundle is still installed, before the second
        // launch.
        delegate.reset();
    }
    // Without a website either, the hook says so.
    InstalledBundle bundle(korvixApp(false, false));
    launch();
    delegate->store().checkForUpdates();
    // The desktop is the same as in the first launch, so the one page counted here is the earlier
    // one: this call opened none.
    EXPECT_EQ(desktop->app_world().opened_urls.size(), 1u);
    ASSERT_TRUE(delegate->store().banner());
    EXPECT_EQ(delegate->store().banner()->message, "The website is not configured in this build.");
}

}  // namespace
}  // namespace korvix_ui::updates
