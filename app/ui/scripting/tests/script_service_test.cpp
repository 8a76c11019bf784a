// The script commands over a private session bus started for the test: the
// answers of a command, its error number and text, the profile list (also
// asked without a map), and every command without a store. Skipped when no bus daemon can be started.

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include "app/core/automation/scripting_store.h"
#include "app/core/profiles/profile_request_outcomes.h"
#include "app/core/settings/layout_profile.h"
#include "app/ui/scripting/script_service.h"
#include "base/testing/patience.h"

namespace korvix_ui::scripting {
namespace {

namespace automation = korvix_app::automation;

// A store that runs no engine: layout commands find nothing to manage.
class ProfilesOnly final : public automation::ScriptingStore {
public:
    // A test changes the store only through library; the other members answer as though nothing
    // were running or supported.
    std::vector<korvix_app::settings::LayoutProfile> profiles() const override { return library; }
    int busyOperations() const override { return 0; }
    bool engineRunning() const override { return false; }
    bool supportsFixedLayouts() const override { return false; }
    bool supportsLayoutFocus() const override { return false; }
    bool knowsDisplay(std::int64_t) const override { return false; }
    void startAutomation(automation::KorvixDeepLink::Command) override {}
    korvix_app::profiles::ProfileRequestOutcome applyProfile(const korvix_app::settings::ProfileSelector&) override {
        return {korvix_app::profiles::ProfileOutcomeUnavailable{}};
    }
    korvix_app::profiles::DeskRestoreOutcome restoreDesk(
        const std::optional<korvix_app::settings::ProfileSelector>&) override {
        return {korvix_app::profiles::DeskRestoreOutcome::NothingApplied{}};
    }
    korvix_app::profiles::DeskCaptureOutcome captureDesk(const korvix_app::settings::ProfileSelector&) override {
        return {korvix_app::profiles::ProfileOutcomeUnavailable{}};
    }
    std::vector<korvix_app::settings::LayoutProfile> library;
};

// Runs a dbus-daemon as a child process and connects to it twice, once for the service and once
// for the caller. Both ends are driven from the test's thread, so its event loop has to turn while
// a call waits. A test calls serve first and sends its calls after that.
class ScriptServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon here: the bus commands are not tested";
        // --nofork keeps the daemon as the child that QProcess watches and can end, and
        // --print-address=1 makes it write its address to standard output, where the loop below
        // waits for it.
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                           QStringLiteral("--print-address=1")});
        QElapsedTimer waited;
        waited.start();
        // Ends on a full line, on the daemon's exit or when the time is up; if nothing was printed
        // by then, the address is empty and the test is skipped.
        while (bus.state() != QProcess::NotRunning && !bus.canReadLine() &&
               waited.elapsed() < korvix::testing::give_up_after().count())
            bus.waitForReadyRead(100);
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        if (address.isEmpty()) GTEST_SKIP() << "no session bus could be started: the bus commands are not tested";
        // Each name gives a connection of its own, so requests pass through the daemon and the
        // service sees a separate sender whose user it can look up.
        serverSide = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "korvix-test-server"));
        clientSide = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "korvix-test-client"));
        ASSERT_TRUE(serverSide->isConnected());
        ASSERT_TRUE(clientSide->isConnected());
    }
    // GoogleTest runs this after a skipped or failed SetUp too, so the pointers may be null and
    // the daemon may not have started. The service goes before its connection, and the daemon goes
    // last, after both connections are given up.
    void TearDown() override {
        service.reset();
        serverSide.reset();
        clientSide.reset();
        QDBusConnection::disconnectFromBus("korvix-test-server");
        QDBusConnection::disconnectFromBus("korvix-test-client");
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            bus.waitForFinished(int(korvix::testing::give_up_after().count()));
        }
    }
    // The service keeps only a weak pointer, so the test must hold its store for as long as it
    // makes calls.
    void serve(std::weak_ptr<automation::ScriptingStore> store) {
        service = std::make_unique<ScriptService>(std::move(store));
        ASSERT_TRUE(service->publish(*serverSide));
    }
    // Calls a method from the other connection, letting the service answer meanwhile.
    QDBusMessage call(const QString& method, const QVariantMap& arguments = {}) {
        QDBusMessage request = methodCall(method);
        // An empty map is still one argument, so this reaches the slot that takes a map;
        // callWithoutMap sends none and reaches the overload without parameters.
        request << arguments;
        return answer(request);
    }
    // The call as plain bus tools make it, with no map at all.
    QDBusMessage callWithoutMap(const QString& method) { return answer(methodCall(method)); }
    static QDBusMessage methodCall(const QString& method) {
        return QDBusMessage::createMethodCall(ScriptService::serviceName(), ScriptService::objectPath(),
                                              ScriptService::interfaceName, method);
    }
    QDBusMessage answer(const QDBusMessage& request) {
        // A blocking call would stop the thread that has to run the service and so wait out its
        // time limit; this one lets the loop below run the slot meanwhile.
        QDBusPendingCall pending = clientSide->asyncCall(request, int(korvix::testing::give_up_after().count()));
        QElapsedTimer waited;
        waited.start();
        while (!pending.isFinished() && waited.elapsed() < korvix::testing::give_up_after().count())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Returns at once for a finished call; one that ran out of time ends as an error reply
        // whose name is not ScriptError.
        pending.waitForFinished();
        return pending.reply();
    }

    QProcess bus;
    std::unique_ptr<QDBusConnection> serverSide;
    std::unique_ptr<QDBusConnection> clientSide;
    std::unique_ptr<ScriptService> service;
};

TEST_F(ScriptServiceTest, CommandsAnswerOrFailWithTheirNumberAndText) {
    auto store = std::make_shared<ProfilesOnly>();
    store->library.push_back(korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Focus work",
                                                                       {}));
    serve(store);

    // The list also answers a call with no map, as dbus-send makes it.
    for (const QDBusMessage& listed : {call("ListProfiles"), callWithoutMap("ListProfiles")}) {
        ASSERT_EQ(listed.type(), QDBusMessage::ReplyMessage) << listed.errorMessage().toStdString();
        EXPECT_EQ(listed.arguments().value(0).toStringList(), QStringList{"Focus work"});
    }

    struct Case {
        const char* method;
        QVariantMap arguments;
        const char* error;  // the start of the error text
    };
    // The two grid rows differ only in slots: 7 fails the argument check with -1703 although no
    // engine runs, while 3 passes it and then fails on the store's state with -10000.
    const Case cases[] = {
        // Argument checks come before the state checks.
        {"SetLayout", {{"direct", "grid"}, {"slots", 7}}, "-1703: "},
        {"SetLayout", {{"direct", "grid"}, {"slots", 3}}, "-10000: "},
        {"ToggleLayoutFocus", {}, "-10000: "},
        {"ApplyProfile", {}, "-1701: "},
        {"RestoreDesk", {}, "-10000: No work mode has been applied yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const QDBusMessage reply = call(c.method, c.arguments);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), ScriptService::serviceName() + ".ScriptError");
        EXPECT_THAT(reply.errorMessage().toStdString(), ::testing::StartsWith(c.error));
    }
}

TEST_F(ScriptServiceTest, WithoutAStoreCommandsFindNothingToManage) {
    // An empty weak pointer locks to null, just as one does after its store is gone.
    serve({});
    const QDBusMessage listed = call("ListProfiles");
    ASSERT_EQ(listed.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(listed.arguments().value(0).toStringList().isEmpty());
    // The profile is named here, so the -1701 of a missing parameter is ruled out and the lack of
    // a store decides the answer.
    const QDBusMessage applied = call("ApplyProfile", {{"direct", "Focus work"}});
    ASSERT_EQ(applied.type(), QDBusMessage::ErrorMessage);
    EXPECT_THAT(applied.errorMessage().toStdString(), ::testing::StartsWith("-10000: "));
}

}  // namespace
}  // namespace korvix_ui::scripting
