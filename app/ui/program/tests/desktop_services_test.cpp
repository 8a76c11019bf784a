// The desktop's look and other applications' icons as the views read them,
// from an in-process desktop.

#include "app/ui/program/desktop_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdlib>

#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/theme/system_look.h"
#include "sim/app/in_process_app_ports.h"

namespace korvix_ui::program {
namespace {

namespace sim = korvix::sim;

class DesktopServicesTest : public ::testing::Test {
protected:
    DesktopServicesTest()
        : desktop(std::make_shared<sim::SimDesktop>(sim::empty_world(), true)), app(sim::connect_app_in_process(desktop)) {}
    ~DesktopServicesTest() override { theme::SystemLookCenter::instance().apply({}); }

    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<sim::InProcessAppPorts> app;
};

TEST_F(DesktopServicesTest, TheLookFollowsTheDesktopsDisplayOptions) {
    desktop->set_display_options({false, true, false, true});
    DesktopServices services(app->workspace(), app->notifications(), app->screens());
    EXPECT_EQ(theme::systemLook(), (theme::SystemLook{true, true, false, false}));

    int changes = 0;
    QObject listening;  // the connection ends with the test
    QObject::connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, &listening,
                     [&] { ++changes; });
    desktop->set_display_options({true, true, true, false});
    app->runLoop().runPending();
    EXPECT_EQ(theme::systemLook(), (theme::SystemLook{false, true, true, true}));
    desktop->set_theme(true);  // the appearance alone
    app->runLoop().runPending();
    EXPECT_TRUE(theme::systemLook().dark);
    EXPECT_EQ(changes, 2);
}

TEST_F(DesktopServicesTest, IconsAndNamesAreAskedOncePerApplicationAndMissesAgainAfterALaunch) {
    desktop->install_app({"com.example.Mail", "Mail", "", true});
    DesktopServices services(app->workspace(), app->notifications(), app->screens());
    auto mail = design::AppIcons::entry("com.example.Mail");
    ASSERT_TRUE(mail.image);
    EXPECT_EQ(mail.image->size(), QSize(64, 64));
    EXPECT_EQ(mail.name, "Mail");
    design::AppIcons::entry("com.example.Mail");
    EXPECT_TRUE(design::AppIcons::entry("com.example.Notes").miss());
    EXPECT_TRUE(design::AppIcons::entry("com.example.Notes").miss());
    // Installed without an icon of its own: a miss, and with the icon its name is absent too.
    desktop->install_app({"com.example.Plain", "Plain", "", false});
    EXPECT_TRUE(design::AppIcons::entry("com.example.Plain").miss());
    EXPECT_EQ(design::AppIcons::entry("com.example.Plain").name, std::nullopt);

    sim::AppSpec notes;
    notes.bundle_id = "com.example.Notes";
    notes.name = "Notes";
    desktop->launch_app(notes);
    app->runLoop().runPending();
    EXPECT_FALSE(design::AppIcons::entry("com.example.Notes").miss());
    const auto lookups = desktop->app_world().icon_lookups;
    EXPECT_EQ(lookups.at("com.example.Mail"), 1);
    EXPECT_EQ(lookups.at("com.example.Notes"), 2);
}

// The toolkit's screens are the desktop's displays, so a pop-up menu opens
// under its button wherever the button is, and follow the displays.
TEST_F(DesktopServicesTest, TheToolkitsScreensAreTheDisplaysAndAMenuOpensUnderItsButton) {
    const QRect before = QGuiApplication::primaryScreen()->geometry();
    {
        DesktopServices services(app->workspace(), app->notifications(), app->screens());
        ASSERT_EQ(QGuiApplication::screens().size(), 1);
        EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1728, 1117));

        // A choice in a window on the right of the display, as the settings window's are.
        QWidget window;
        auto* choice = new controls::PopUpButton({{"Two thirds", 1}, {"Half", 2}}, 1, {}, &window);
        window.setGeometry(500, 600, 900, 80);
        choice->move(620, 20);
        window.show();
        QApplication::processEvents();
        QMenu* menu = choice->button()->menu();
        QRect opened;
        QTimer::singleShot(0, menu, [&] {  // the button runs the menu in a loop of its own
            opened = menu->geometry();
            menu->close();
        });
        choice->button()->showMenu();
        const QPoint under = choice->button()->mapToGlobal(QPoint(0, choice->button()->height()));
        EXPECT_LE(std::abs(opened.left() - under.x()), 8) << "the menu stands by its button";

        desktop->add_display({{{1728, 0}, {2560, 1440}}});
        app->runLoop().runPending();
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        EXPECT_EQ(QGuiApplication::screens()[1]->geometry(), QRect(1728, 0, 2560, 1440));
    }
    // What the platform had comes back.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), before);
}

}  // namespace
}  // namespace korvix_ui::program
