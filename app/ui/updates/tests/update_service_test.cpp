// The update service makes an updater only for an https feed, a 32-byte
// signing key and an application bundle; with one, "can check" follows the
// updater from its first value on, and a check is the framework's to show
// (the desktop draws its window).

#include <gmock/gmock.h>

#include <QByteArray>
#include <QImage>
#include <filesystem>

#include "app/ui/tests/gallery.h"
#include "app/ui/updates/update_service.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/render/snapshot_renderer.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"

namespace korvix_ui::updates {
namespace {

using ::testing::ElementsAre;

// The base64 text of exactly 32 bytes, the one key length that isConfigured accepts. The content
// is arbitrary, as no signature is checked here.
const std::string key32 = QByteArray(32, 'k').toBase64().toStdString();

// Makes the information a bundle would carry, with a valid path unless a test passes another. Feed
// and key are stored under the service's own key constants, so the tests read the same entries as
// the code.
korvix_app::identity::BundleInfo bundle(std::string feed, std::string key,
                                        std::string path = "/Applications/Korvix.app") {
    korvix_app::identity::BundleInfo info;
    info.bundlePath = path;
    info.info = korvix::json::Object::from_members({{"CFBundleName", korvix::json::Value("Korvix")},
                                                    {"CFBundleShortVersionString", korvix::json::Value("1.4")},
                                                    {"CFBundleVersion", korvix::json::Value("88")},
                                                    {UpdateService::feedKey, korvix::json::Value(feed)},
                                                    {UpdateService::publicKeyKey, korvix::json::Value(key)}});
    return info;
}

class UpdateServiceOnDesktop : public ::testing::Test {
protected:
    // Declared before the ports because they are connected to it; members are initialised in this
    // order.
    std::shared_ptr<korvix::sim::SimDesktop> desktop =
        std::make_shared<korvix::sim::SimDesktop>(korvix::sim::empty_world());
    std::unique_ptr<korvix::sim::InProcessAppPorts> ports = korvix::sim::connect_app_in_process(desktop);
};

// Each case checks the static rule and then a live service: whether an updater was made, whether a
// check becomes possible, and whether asking for one opens a window.
TEST_F(UpdateServiceOnDesktop, AnUpdaterIsMadeOnlyForAnHttpsFeedAThirtyTwoByteKeyAndABundle) {
    struct Case {
        const char* name;
        korvix_app::identity::BundleInfo info;
        bool configured;
    };
    // The first row is complete. The rows after it spoil one part each, except the last, whose
    // dictionary is empty and so lacks both feed and key. Keys of 31 and 33 bytes decode without
    // error and fail on their length alone, one on either side of the limit.
    const Case cases[] = {
        {"complete", bundle("https://korvix.example/appcast.xml", key32), true},
        {"http feed", bundle("http://korvix.example/appcast.xml", key32), false},
        {"no scheme", bundle("korvix.example/appcast.xml", key32), false},
        {"upper-case scheme", bundle("HTTPS://korvix.example/appcast.xml", key32), false},
        {"31-byte key", bundle("https://korvix.example/a", QByteArray(31, 'k').toBase64().toStdString()), false},
        {"33-byte key", bundle("https://korvix.example/a", QByteArray(33, 'k').toBase64().toStdString()), false},
        {"key not base64", bundle("https://korvix.example/a", "***not base64***"), false},
        {"empty key", bundle("https://korvix.example/a", ""), false},
        {"not an application bundle", bundle("https://korvix.example/a", key32, "/opt/Korvix"), false},
        {"a program outside a bundle", bundle("https://korvix.example/a", key32, "/usr/bin"), false},
        {"no information", korvix_app::identity::BundleInfo{"/Applications/Korvix.app", {}, {}, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateService::isConfigured(c.info), c.configured);
        // Counted afresh for each case because the desktop is shared by all of them: the updater's
        // record outlasts its service, and the window opened by the complete case is left
        // unanswered.
        const std::size_t before = desktop->app_world().updaters.size();
        const std::size_t windowsBefore = desktop->app_world().windows.size();
        UpdateService service(c.info, &ports->updater());
        EXPECT_EQ(service.configured(), c.configured);
        EXPECT_EQ(service.hasController(), c.configured);
        EXPECT_EQ(desktop->app_world().updaters.size(), before + (c.configured ? 1 : 0));
        // The updater's first value waits in the run loop; without this turn canCheck() would
        // still be false for the complete case too.
        ports->runLoop().runPending();
        EXPECT_EQ(service.canCheck(), c.configured) << "without an updater a check is never possible";
        // Called in the unconfigured cases as well, where it must do nothing: the window count
        // below stays as it was.
        service.checkForUpdates();
        EXPECT_EQ(desktop->app_world().windows.size(), windowsBefore + (c.configured ? 1 : 0));
    }
}

TEST_F(UpdateServiceOnDesktop, CanCheckFollowsTheUpdaterFromItsFirstValueOn) {
    UpdateService service(bundle("https://korvix.example/appcast.xml", key32), &ports->updater());
    std::vector<bool> changes;
    // Connected before the run loop turns, so the very first change is recorded too.
    QObject::connect(&service, &UpdateService::canCheckChanged, [&](bool canCheck) { changes.push_back(canCheck); });
    ASSERT_EQ(desktop->app_world().updaters.size(), 1u);
    const auto world = desktop->app_world();  // a copy: keep it while its updater is read
    const auto& [controller, updater] = *world.updaters.begin();
    // The host is what the service read from the bundle. The key is passed on as its base64 text,
    // not as the decoded bytes.
    EXPECT_EQ(updater.host, (korvix_app::ports::UpdaterHost{"Korvix", "1.4", "88", "https://korvix.example/appcast.xml",
                                                           key32}));
    EXPECT_FALSE(service.canCheck()) << "until the updater's first value arrives on the main thread";
    ports->runLoop().runPending();
    EXPECT_TRUE(service.canCheck());

    // A check: the framework's window shows, and while it does no check is possible.
    service.checkForUpdates();
    ports->runLoop().runPending();
    EXPECT_FALSE(service.canCheck());
    EXPECT_EQ(desktop->app_world().updaters.at(controller).checks, 1);
    // Answering the framework's window ends the check; the updater's next value then arrives with
    // the following run loop turn.
    ASSERT_TRUE(desktop->click_app_element("OK"));
    ports->runLoop().runPending();
    EXPECT_TRUE(service.canCheck());
    // True from the first value, false while the window shows, true after OK. A value equal to the
    // last one would add no entry.
    EXPECT_THAT(changes, ElementsAre(true, false, true));
}

TEST_F(UpdateServiceOnDesktop, ItsObservationEndsWithIt) {
    {
        // The scope destroys the service while its check is still open, so the updater has a later
        // value to send.
        UpdateService service(bundle("https://korvix.example/appcast.xml", key32), &ports->updater());
        service.checkForUpdates();
    }
    // A value the updater sends after the service went reaches nobody.
    ASSERT_TRUE(desktop->click_app_element("OK"));
    // Gives a late value the chance to be delivered. A callback still registered would be handed a
    // pointer to the destroyed service.
    ports->runLoop().runPending();
    // The updater's record stays on the desktop after the service is gone; what the destructor
    // removes is the observer.
    EXPECT_FALSE(desktop->app_world().updaters.begin()->second.observer);
}

// The framework's window is the desktop's to draw: a picture of each answer,
// light and dark, with the default button in the accent colour.
TEST_F(UpdateServiceOnDesktop, TheFrameworksWindowIsDrawnByTheDesktop) {
    UpdateService service(bundle("https://korvix.example/appcast.xml", key32), &ports->updater());
    struct Case {
        const char* name;
        korvix::sim::UpdateFeed feed;
        const char* answer;
    };
    const Case cases[] = {
        {"up-to-date", {}, "updater.ok"},
        {"newer", {"1.5", std::nullopt}, "updater.later"},
        {"failure", {std::nullopt, "The update feed at korvix.example answered 404: the page was not found."},
         "updater.ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The feed's answer has to be set before the check, which reads it to decide what the
        // window says.
        desktop->set_update_feed(c.feed);
        service.checkForUpdates();
        const auto world = desktop->app_world();
        // Holds in every round because the previous round answered its window; one left open would
        // make two.
        ASSERT_EQ(world.windows.size(), 1u);
        const auto& record = world.windows.begin()->second.record;
        const auto& last = record.elements.back();
        for (bool dark : {false, true}) {
            desktop->set_theme(dark);
            auto png = korvix::sim::render::render_png(desktop->snapshot());
            ASSERT_TRUE(png);
            QImage image;
            ASSERT_TRUE(image.loadFromData(png->data(), int(png->size()), "PNG"));
            // A 24-pixel margin, one pixel a point; the title bar stands above the frame.
            const QRect area(int(record.frame.x) + 24 - 16, int(record.frame.y) + 24 - 28 - 16,
                             int(record.frame.width) + 32, int(record.frame.height) + 28 + 32);
            // The element's frame is in desktop coordinates, so only the image's margin is added
            // and not the window's origin. The sample lies 5 pixels inside the left edge at half
            // height: a button at x 200, y 150 and 24 high is read at (229, 186).
            EXPECT_EQ(image.pixelColor(int(last.frame.x) + 24 + 5, int(last.frame.y + last.frame.height / 2) + 24),
                      QColor(10, 122, 255))
                << "the default button";
            // Lightness runs from 0 to 255, so 128 divides a light body from a dark one without
            // fixing the exact colour of either theme.
            const QColor body = image.pixelColor(int(record.frame.x) + 24 + 6, int(record.frame.y) + 24 + 6);
            EXPECT_EQ(body.lightness() > 128, !dark) << body.name().toStdString();
            const auto file = korvix_ui::testing::galleryFolder() /
                              (std::string("updates-updater-") + c.name + (dark ? "-dark.png" : "-light.png"));
            std::filesystem::create_directories(file.parent_path());
            // Crops to the window, its title bar and 16 pixels around them. A frame at (100, 100)
            // of 300 by 200 gives the area at (108, 80) of 332 by 260.
            EXPECT_TRUE(image.copy(area).save(QString::fromStdString(file.string())));
        }
        // Closes the window so that the next case starts with none; the failed and the up-to-date
        // answers share the OK button.
        ASSERT_TRUE(desktop->click_app_element(c.answer));
    }
}

}  // namespace
}  // namespace korvix_ui::updates
