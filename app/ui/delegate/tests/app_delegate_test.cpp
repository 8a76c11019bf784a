// The delegate on a simulated desktop in this process: its status item and
// activation policy at start, the status glyph following the focused column, the store's services reaching the desktop
// (pasteboard, system version, running applications and the setup check,
// notifications, the Dock), links routed to the store's sections, links from
// elsewhere ignored, links that apply a profile or set up a desk held until
// the user confirms them on a sheet, and a second quit request that ends at once.

#include <gmock/gmock.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/core/engine_link/tests/state_builder.h"
#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/localized.h"
#include "app/ui/delegate/app_delegate.h"
#include "app/ui/menu_bar/status_glyph.h"
#include "app/ui/panel/menu_panel.h"
#include "app/ui/panel/menu_popover_view.h"
#include "app/ui/menus/app_commands.h"
#include "app/ui/settings/window_presenter.h"
#include "app/ui/sheets/sheet_parts.h"
#include "app/ui/sheets/store_sheets.h"
#include "base/json/reader.h"
#include "base/testing/patience.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"

namespace korvix_ui::delegate {
namespace {

using Section = korvix_app::settings_index::SettingsSectionID;

class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest()
        : folder(std::filesystem::temp_directory_path() / ("korvix-delegate-" + std::to_string(::getpid()))),
          desktop(std::make_shared<korvix::sim::SimDesktop>(korvix::sim::default_world())),
          ports(korvix::sim::connect_app_in_process(desktop)) {
        // A user who went through onboarding, unless a test starts afresh.
        std::filesystem::create_directories(folder / "data");
        std::ofstream(folder / "data" / "settings.json") << R"({"onboarded": true})";
        delegate = std::make_unique<AppDelegate>(
            *ports, AppDelegate::Places{folder / "data", folder / "engine.sock", folder / "engine.log",
                                        folder / "no-engine-here"});
    }
    ~AppDelegateTest() override {
        delegate.reset();
        std::filesystem::remove_all(folder);
    }
    void settle() {
        for (int turn = 0; turn < 50; ++turn) {
            ports->runLoop().runPending();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // Runs the desktop's and the program's events until the condition holds; false after a generous deadline.
    bool settleUntil(const std::function<bool()>& condition) {
        QElapsedTimer waited;
        waited.start();
        const auto deadline = korvix::testing::give_up_after().count();
        while (!condition()) {
            if (waited.elapsed() > deadline) return false;
            ports->runLoop().runPending();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    std::filesystem::path folder;
    std::shared_ptr<korvix::sim::SimDesktop> desktop;
    std::unique_ptr<korvix::sim::InProcessAppPorts> ports;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, StartsWithItsStatusItemAsAMenuBarAccessory) {
    delegate->applicationDidFinishLaunching();
    settle();
    auto world = desktop->app_world();
    ASSERT_EQ(world.status_items.size(), 1u);
    const auto& item = world.status_items.begin()->second;
    EXPECT_THAT(item.accessibility_label, ::testing::StartsWith("Korvix, "));
    ASSERT_TRUE(item.image);
    EXPECT_EQ(item.image->width, 18);
    EXPECT_NE(item.action, 0u);
    ASSERT_EQ(world.activation_policies.size(), 1u);
    EXPECT_EQ(world.activation_policies.begin()->second, korvix_app::ports::ActivationPolicy::accessory);
}

// Every place the program chose reaches the engine service, the patience a
// slow machine asked for included: without it Korvix stopped a slow engine
// after eight seconds.
TEST_F(AppDelegateTest, TheEngineServiceGetsEveryPlaceTheProgramChose) {
    delegate.reset();
    AppDelegate::Places places{folder / "data", folder / "engine.sock", folder / "engine.log",
                               folder / "no-engine-here"};
    places.patience = 15;
    delegate = std::make_unique<AppDelegate>(*ports, places);
    const auto& given = delegate->engine().places();
    EXPECT_EQ(given.directory, places.directory);
    EXPECT_EQ(given.socket, places.socket);
    EXPECT_EQ(given.log, places.log);
    EXPECT_EQ(given.executable, places.executable);
    EXPECT_EQ(given.patience, 15);
}

TEST_F(AppDelegateTest, AFirstLaunchOpensTheOnboardingWindowInsteadOfManagingWindows) {
    delegate.reset();
    std::filesystem::remove(folder / "data" / "settings.json");
    delegate = std::make_unique<AppDelegate>(*ports, AppDelegate::Places{folder / "data", folder / "engine.sock",
                                                                         folder / "engine.log",
                                                                         folder / "no-engine-here"});
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(settleUntil([&] { return delegate->windows().onboardingWindow() != nullptr; }));
    settle();
    QWidget* window = delegate->windows().onboardingWindow();
    EXPECT_EQ(window->objectName(), "onboarding");
    EXPECT_TRUE(window->isVisible());
    auto world = desktop->app_world();
    ASSERT_EQ(world.activation_policies.size(), 1u);
    EXPECT_EQ(world.activation_policies.begin()->second, korvix_app::ports::ActivationPolicy::regular);
    EXPECT_FALSE(delegate->store().wantsRunning()) << "management waits for the end of onboarding";

    // Leaving it early ends onboarding with management off, and the Dock icon goes.
    window->close();
    ASSERT_TRUE(settleUntil([&] { return delegate->windows().onboardingWindow() == nullptr; }));
    EXPECT_TRUE(delegate->store().settings().onboarded);
    EXPECT_FALSE(delegate->store().wantsRunning());
    world = desktop->app_world();
    EXPECT_EQ(world.activation_policies.begin()->second, korvix_app::ports::ActivationPolicy::accessory);
}

// The window at start: none at login, whatever onboarding and the permission
// say; by hand, onboarding until the user is onboarded and the settings when
// the permission is missing.
TEST_F(AppDelegateTest, ALoginLaunchOpensNoWindow) {
    struct Case {
        const char* settings;
        bool atLogin;
        const char* window;  // "" for none
    };
    const Case cases[] = {
        {R"({"onboarded": false})", true, ""},
        {R"({"onboarded": true})", true, ""},
        {R"({"onboarded": true})", false, "settings"},
        {R"({"onboarded": false})", false, "onboarding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + (c.atLogin ? " at login" : " by hand"));
        delegate.reset();
        ports.reset();
        desktop = std::make_shared<korvix::sim::SimDesktop>(korvix::sim::default_world());
        desktop->set_trust(false);
        if (c.atLogin) desktop->set_launch_event(::getpid(), {"aevt", "oapp", "lgit"});
        ports = korvix::sim::connect_app_in_process(desktop);
        std::ofstream(folder / "data" / "settings.json") << c.settings;
        delegate = std::make_unique<AppDelegate>(*ports, AppDelegate::Places{folder / "data", folder / "engine.sock",
                                                                             folder / "engine.log",
                                                                             folder / "no-engine-here"});
        EXPECT_EQ(delegate->windows().launchedAtLogin(), c.atLogin);
        delegate->applicationDidFinishLaunching();
        auto shown = [&]() -> std::string {
            if (delegate->windows().onboardingWindow()) return "onboarding";
            if (delegate->windows().settingsWindow()) return "settings";
            return "";
        };
        if (*c.window) {
            EXPECT_TRUE(settleUntil([&] { return !shown().empty(); }));
        }
        settle();  // the launch is over: a window would have come
        EXPECT_EQ(shown(), c.window);
    }
}

TEST_F(AppDelegateTest, AClickOnTheStatusItemOpensThePanelBelowIt) {
    delegate->applicationDidFinishLaunching();
    settle();
    ASSERT_FALSE(delegate->panel()->isOpen());
    ASSERT_TRUE(desktop->click_app_status_item(std::nullopt));
    ASSERT_TRUE(settleUntil([&] { return delegate->panel()->isOpen(); }));
    auto* view = delegate->panel()->view();
    EXPECT_EQ(view->objectName(), "popover");
    EXPECT_TRUE(view->isVisible());
    // Its top on the menu bar's lower edge (the Dock is at the bottom).
    const auto main = ports->screens().screens().front();
    EXPECT_EQ(view->geometry().top(), int(main.frame.maxY() - main.visibleFrame.maxY()));
    EXPECT_EQ(view->width(), 300);
    ASSERT_TRUE(desktop->click_app_status_item(std::nullopt));
    ASSERT_TRUE(settleUntil([&] { return !delegate->panel()->isOpen(); }));
}

TEST_F(AppDelegateTest, TheStatusGlyphShowsTheFocusedColumnsSide) {
    namespace state = korvix_app::engine_link::testing;
    delegate->applicationDidFinishLaunching();
    settle();
    const auto shown = [&] { return desktop->app_world().status_items.begin()->second.image; };
    EXPECT_EQ(shown(), menu_bar::StatusGlyph::portImage(menu_bar::StatusGlyph::image(0, false, false)));

    struct Case {
        std::int64_t focused;
        int shift;
    };
    for (const Case& c : {Case{1, -1}, Case{2, 0}, Case{3, 1}}) {
        SCOPED_TRACE(c.focused);
        auto running = state::running({state::window(1, "A", "com.a", c.focused == 1),
                                       state::window(2, "B", "com.b", c.focused == 2),
                                       state::window(3, "C", "com.c", c.focused == 3)});
        running.revision = c.focused;
        // The engine marks the focused window's column.
        for (auto& group : *running.groups) group.focused = group.windowIds.front() == c.focused;
        delegate->store().apply(running);
        settle();
        EXPECT_EQ(shown(), menu_bar::StatusGlyph::portImage(menu_bar::StatusGlyph::image(c.shift, true, false)));
    }
}

TEST_F(AppDelegateTest, TheStoresServicesReachTheDesktop) {
    desktop->set_os_version({14, 6, 1});
    delegate->applicationDidFinishLaunching();
    settle();
    auto& store = delegate->store();

    // Diagnostics go to the desktop's pasteboard with its system version.
    for (QAction* action : delegate->commands().help().actions())
        if (action->text() == "Copy Diagnostics") action->trigger();
    ASSERT_TRUE(desktop->pasteboard());
    EXPECT_THAT(*desktop->pasteboard(), ::testing::HasSubstr("14.6.1"));

    // A rival window manager that starts is noticed: the launch notice, the
    // running applications and the setup reading.
    desktop->launch_app({"com.knollsoft.Rectangle", "Rectangle"});
    EXPECT_TRUE(settleUntil([&] {
        return std::ranges::find(store.conflicts(), std::string("Rectangle")) != store.conflicts().end();
    }));

    // A setup fix runs its tool on the desktop (in the background, and back
    // with the tool's status): macOS's edge tiling is turned off, then on again.
    desktop->set_preference("com.apple.WindowManager", "EnableTilingByEdgeDrag", korvix::json::Value(true));
    store.refreshSetupFindings();
    using korvix_app::setup_check::SetupFinding;
    auto edgeTiling = [&]() -> const SetupFinding* {
        for (const auto& finding : store.setupFindings())
            if (finding.kind == SetupFinding::Kind::edgeTiling) return &finding;
        return nullptr;
    };
    ASSERT_TRUE(settleUntil([&] { return edgeTiling() != nullptr; }));
    const SetupFinding finding = *edgeTiling();
    store.performSetupFix(finding.fixes.front(), finding);
    EXPECT_TRUE(settleUntil([&] { return store.setupOutcomes().isFixed(SetupFinding::Kind::edgeTiling); }));
    EXPECT_EQ(desktop->preference("com.apple.WindowManager", "EnableTilingByEdgeDrag"), korvix::json::Value(false));
    store.undoSetupFix(finding);
    EXPECT_TRUE(settleUntil([&] { return edgeTiling() != nullptr; }));
    EXPECT_EQ(desktop->preference("com.apple.WindowManager", "EnableTilingByEdgeDrag"), korvix::json::Value(true));

    // macOS's input sources are read from its preferences.
    desktop->set_preference("com.apple.HIToolbox", "AppleEnabledInputSources",
                            *korvix::json::parse_value(R"([{"InputSourceKind":"Keyboard Layout"},)"
                                                       R"({"InputSourceKind":"Keyboard Layout"}])"));
    EXPECT_EQ(store.systemShortcuts().enabledInputSourceCount(), 2);

    // A login item that waits for approval opens System Settings at Login
    // Items, and so does the General pane's link.
    desktop->set_login_item(korvix_app::ports::LoginItemStatus::notRegistered, true);
    store.setLaunchAtLogin(true);
    EXPECT_TRUE(store.loginItemNeedsApproval());
    ASSERT_TRUE(desktop->app_world().system_settings);
    EXPECT_EQ(desktop->app_world().system_settings->pane, "Login Items");
    store.openLoginItems();
    EXPECT_EQ(desktop->app_world().system_settings->openings, 2);

    // A profile takes the Dock as the desktop has it.
    desktop->set_preference("com.apple.dock", "persistent-apps",
                            *korvix::json::parse_value(R"([{"tile-data":{"bundle-identifier":"com.apple.mail",)"
                                                       R"("file-label":"Mail"},"tile-type":"file-tile"}])"));
    store.saveProfile("Work");
    ASSERT_FALSE(store.settings().profiles.empty());
    const auto id = store.settings().profiles.back().id;
    store.useCurrentDock(id);
    EXPECT_TRUE(settleUntil([&] {
        const auto& profile = store.settings().profiles.back();
        return profile.dock && profile.dock->apps == std::vector<std::string>{"com.apple.mail"};
    }));
}

TEST_F(AppDelegateTest, LinksSelectTheirSectionAndOthersAreIgnored) {
    struct Case {
        const char* link;
        Section section;
    };
    for (const Case& c : {Case{"korvix://settings?pane=rules", Section::apps}, Case{"korvix://profiles", Section::profiles},
                          Case{"https://korvix.example/settings", Section::profiles},
                          Case{"korvix://settings", Section::general}, Case{"korvix://nonsense", Section::general}}) {
        SCOPED_TRACE(c.link);
        delegate->handle(c.link);
        EXPECT_EQ(delegate->store().selectedSection(), c.section);
    }
}

// A profile whose name is markup with an ampersand, with a wider gap than the
// one in use and a Dock of its own (so its link asks first), on a store that
// manages windows (links act only then).
class LinkSheetTest : public AppDelegateTest {
protected:
    static constexpr const char* name = "<b>x</b> & y";
    static constexpr const char* link = "korvix://profile?name=%3Cb%3Ex%3C%2Fb%3E%20%26%20y";

    void SetUp() override {
        namespace state = korvix_app::engine_link::testing;
        delegate->applicationDidFinishLaunching();
        // The launch tries its engine (there is none here) after writing its
        // configuration off the main thread; it is over once nothing is busy.
        ASSERT_TRUE(settleUntil([&] {
            return std::filesystem::exists(folder / "data" / "engine-config.json") && store().busyOperations() == 0;
        }));
        store().apply(state::running({state::window(1, "Notes", "com.apple.Notes", true)}));
        store().saveProfile(name);
        store().saveProfile("Other");
        store().updateSettings([](korvix_app::settings::PersistedSettings& s) {
            for (auto& profile : s.profiles) {
                profile.configuration.gap = 30;
                profile.dock = korvix_app::dock::ProfileDock{{"com.apple.Notes"}, {}, {}, true};
            }
        });
        settle();
        ASSERT_TRUE(store().live().running());
        gapInUse = store().settings().configuration.gap;
        ASSERT_NE(gapInUse, 30);
    }
    korvix_app::store::AppStore& store() { return delegate->store(); }
    sheets::ConfirmationSheet* linkSheet() { return delegate->sheets().linkSheet(); }
    // The link's sheet, shown and waiting.
    sheets::ConfirmationSheet* openLink(const std::string& url = link) {
        delegate->handle(url);
        settle();
        return linkSheet();
    }
    static QList<QLabel*> labels(QWidget* sheet) { return sheet->findChildren<QLabel*>(); }

    double gapInUse = 0;
};

TEST_F(LinkSheetTest, AProfileLinkAppliesNothingUntilConfirmed) {
    auto* sheet = openLink();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(store().linkConfirmation());
    EXPECT_EQ(store().settings().configuration.gap, gapInUse);
    EXPECT_FALSE(store().notice());

    // A second link while the sheet waits is refused: the sheet keeps its request.
    const auto waiting = *store().linkConfirmation();
    delegate->handle("korvix://profile?name=Other");
    delegate->handle("korvix://restore-desk");
    settle();
    EXPECT_EQ(store().linkConfirmation(), waiting);
    EXPECT_EQ(linkSheet(), sheet);

    sheet->confirmButton()->click();
    // Applied at once. A moment later the configuration's commit finds no
    // engine here and takes back what the last one ran, so it is read before
    // anything else runs.
    EXPECT_EQ(store().settings().configuration.gap, 30);
    EXPECT_EQ(store().notice(), std::string("Profile applied: ") + name);
    settle();
    EXPECT_EQ(linkSheet(), nullptr);
    EXPECT_FALSE(store().linkConfirmation());
}

TEST_F(LinkSheetTest, CancellingOrClosingTheSheetAppliesNothing) {
    const std::vector<std::pair<const char*, std::function<void(sheets::ConfirmationSheet*)>>> answers = {
        {"Cancel", [](sheets::ConfirmationSheet* sheet) { sheet->cancelButton()->click(); }},
        {"Escape", [](sheets::ConfirmationSheet* sheet) { sheet->reject(); }},
        {"closed", [](sheets::ConfirmationSheet* sheet) { sheet->close(); }},
    };
    for (const auto& [how, answer] : answers) {
        SCOPED_TRACE(how);
        auto* sheet = openLink();
        ASSERT_NE(sheet, nullptr);
        answer(sheet);
        settle();
        EXPECT_EQ(linkSheet(), nullptr);
        EXPECT_FALSE(store().linkConfirmation());
        EXPECT_EQ(store().settings().configuration.gap, gapInUse);
        EXPECT_FALSE(store().notice());
    }
    // The next link asks again.
    EXPECT_NE(openLink(), nullptr);
}

TEST_F(LinkSheetTest, TheProfileNameShowsAsPlainText) {
    auto* sheet = openLink();
    ASSERT_NE(sheet, nullptr);
    bool named = false;
    for (QLabel* label : labels(sheet)) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        if (label->text().contains(QString::fromUtf8(name))) named = true;
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(sheet->confirmButton()->text(), "Apply");
}

TEST_F(LinkSheetTest, ADeskLinkAsksAgainBeforeItQuitsAnApp) {
    // A desk that quits Safari, which the desktop runs.
    korvix_app::desks::WorkDesk desk;
    desk.displays = {korvix_app::desks::DeskDisplay{{korvix_app::desks::DeskColumn{
        korvix_app::desks::DeskLayout::single, std::nullopt, {{"com.apple.Notes", "Notes", std::nullopt}}}}}};
    desk.quit = {"com.apple.Safari"};
    store().updateSettings([&](korvix_app::settings::PersistedSettings& s) { s.profiles.back().desk = desk; });

    auto* sheet = openLink("korvix://restore-desk?name=Other");
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(store().deskProgress());
    sheet->confirmButton()->click();
    settle();
    EXPECT_EQ(linkSheet(), nullptr);
    // Confirming the link is not consent to quit: the desk's own sheet lists what quits.
    auto* deskSheet = delegate->sheets().deskSheet();
    ASSERT_NE(deskSheet, nullptr);
    bool listsSafari = false;
    for (QWidget* widget : deskSheet->findChildren<QWidget*>(QStringLiteral("sheet.apps")))
        if (auto* row = dynamic_cast<sheets::AppIconRow*>(widget))
            for (const auto& app : row->shownApps()) listsSafari |= app == "com.apple.Safari";
    EXPECT_TRUE(listsSafari);
    deskSheet->cancelButton()->click();
    settle();
    EXPECT_EQ(delegate->sheets().deskSheet(), nullptr);
    EXPECT_FALSE(store().deskConfirmation());
    EXPECT_FALSE(store().deskProgress());
    EXPECT_TRUE(desktop->app_world().quit_requests.empty());
}

TEST_F(AppDelegateTest, SettingsAreWrittenWhileTheMainThreadIsBusy) {
    delegate->store().updateSettings([](korvix_app::settings::PersistedSettings& s) { s.language = "de"; });
    // No event of the main thread runs meanwhile: the file queue writes on its own.
    const auto written = [&] {
        std::ifstream in(folder / "data" / "settings.json");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("\"language\":\"de\"") != std::string::npos;
    };
    EXPECT_TRUE(korvix::testing::wait_until(written));
}

TEST_F(AppDelegateTest, TextsFollowTheDesktopsLanguagesAndAChoiceIsKeptInTheApplicationsDefaults) {
    using korvix_app::localization::AppLanguages;
    desktop->set_languages({"pl-PL", "en-US"});
    korvix_app::localization::Localizer::shared().reset();  // as when macOS says the locale changed
    EXPECT_EQ(AppLanguages::currentCode(), "pl");
    EXPECT_EQ(controls::applicationLocale().language(), QLocale::Polish);
    EXPECT_EQ(korvix_app::localization::L("Settings"), "Settings") << "English where no table exists";

    delegate->store().setLanguage("de");
    EXPECT_EQ(ports->userDefaults().string(AppLanguages::defaultsKey), "de");
    EXPECT_EQ(AppLanguages::currentCode(), "de");
}

TEST_F(AppDelegateTest, ASecondQuitRequestEndsAtOnce) {
    delegate->requestQuit();
    EXPECT_TRUE(delegate->quitting());
    delegate->requestQuit();
    settle();
    EXPECT_TRUE(delegate->quitting());
}

}  // namespace
}  // namespace korvix_ui::delegate
