#include "app/ui/program/program.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "app/core/desks/last_desk.h"
#include "app/core/dock/dock_manager.h"
#include "app/core/engine_link/engine_service.h"
#include "app/core/identity/app_identity.h"
#include "app/core/logging/log.h"
#include "app/core/places/leftover_files.h"
#include "app/core/places/user_places.h"
#include "app/core/settings/settings_repository.h"
#include "app/core/single_instance/instance_lock.h"
#include "app/core/store/app_store.h"
#include "app/ui/delegate/app_delegate.h"
#include "app/ui/desktop/desktop_bridge.h"
#include "app/ui/program/desktop_services.h"
#include "app/ui/runtime/application.h"
#include "app/ui/runtime/qt_executor.h"
#include "app/ui/scripting/script_service.h"
#include "app/ui/single_instance/hand_off.h"
#include "app/ui/theme/theme.h"
#include "base/os_error.h"
#include "base/spdlog.h"
#include "sim/wire/desktop_ports.h"

namespace korvix_ui::program {

namespace {

using namespace std::chrono_literals;

// A second copy ends by this time whatever the running copy does.
constexpr auto secondCopyDeadline = 3s;

// The application's writers in its data folder, each naming what a run
// killed part-way leaves of its files.
constexpr korvix_app::places::LeftoverTest leftoverTests[] = {
    korvix_app::settings::SettingsRepository::isLeftover, korvix_app::dock::DockManager::isLeftover,
    korvix_app::desks::LastDesk::isLeftover, korvix_app::engine_link::EngineService::isLeftover};

// The links of the application's scheme among the arguments, as a desktop entry's %u passes them.
std::vector<std::string> linksAmong(int argc, char** argv) {
    const std::string prefix = korvix_app::identity::AppIdentity::urlScheme() + ":";
    std::vector<std::string> links;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with(prefix)) links.emplace_back(argv[i]);
    return links;
}

constexpr const char* notHandedOver = "Korvix: the running copy did not answer, so the link was not handed over.\n";

int secondCopy(const std::filesystem::path& runtime, const std::vector<std::string>& links) {
    std::thread([] {
        std::this_thread::sleep_for(secondCopyDeadline);
        std::fputs(notHandedOver, stderr);
        std::_Exit(1);
    }).detach();
    auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(secondCopyDeadline) - 500ms;
    if (single_instance::handOff(single_instance::handOffPath(runtime, ::getuid()), links, deadline)) return 0;
    std::fputs(notHandedOver, stderr);
    return 1;
}

// SIGTERM and SIGINT reach the event loop through a socket pair.
int signalPipe[2] = {-1, -1};

// The offscreen platform says, at every fade step, that a window's opacity (or
// raise, or size hints) does nothing there; the desktop shows those through
// the window records, so the notices only bury the log.
QtMessageHandler qtMessages = nullptr;
void quietPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (qtMessages) qtMessages(type, context, message);
}

void onTerminationSignal(int) {
    char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int run(int argc, char** argv) {
    qtMessages = qInstallMessageHandler(quietPlatformNotices);
    runtime::Application application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromUtf8(korvix_app::identity::ProductInfo::name.data()));
    // The bundle first: the link scheme, the resources and every later read of
    // the information dictionary come from it.
    auto bundle = korvix_app::identity::MainBundle::describe(QCoreApplication::applicationFilePath().toStdString());
    if (bundle.problem)
        std::fprintf(stderr, "Korvix: %s; the built-in defaults stand in for it\n", bundle.problem->c_str());
    korvix_app::identity::MainBundle::install(std::move(bundle.bundle));
    theme::FontRegistry::registerBundledFonts();

    const std::vector<std::string> links = linksAmong(argc, argv);
    const auto user = korvix_app::places::UserEnvironment::current();
    auto runtime = korvix_app::places::runtimeFolder(user);
    if (!runtime) {
        std::fprintf(stderr, "Korvix: %s\n", runtime.error().message.c_str());
        return 1;
    }
    using korvix_app::single_instance::InstanceLock;
    InstanceLock lock(korvix_app::places::instanceLockPath(*runtime, user.uid));
    const InstanceLock::Outcome locked = lock.acquire();
    if (locked == InstanceLock::Outcome::busy) return secondCopy(*runtime, links);
    if (locked == InstanceLock::Outcome::unavailable)
        std::fprintf(stderr, "Korvix: cannot take the single-instance lock %s (%s); running without it\n",
                     lock.path().c_str(),
                     lock.unavailableBecause() ? korvix::os_error_text(lock.unavailableBecause()).c_str()
                                               : "not a private file of this user");

    // Other copies may hand their links over from now on; those that come
    // before the store is ready wait for it.
    std::vector<std::string> handedEarly;
    delegate::AppDelegate* linkReceiver = nullptr;
    single_instance::HandOffServer handOffServer([&handedEarly, &linkReceiver](std::string url) {
        if (linkReceiver)
            linkReceiver->handle(url);
        else
            handedEarly.push_back(std::move(url));
    });
    const auto handOffAt = single_instance::handOffPath(*runtime, user.uid);
    // Without the lock another copy may be running: its socket stays its own.
    if (locked != InstanceLock::Outcome::held && single_instance::someoneListens(handOffAt))
        std::fputs("Korvix: another copy takes the links; this one does not listen for them\n", stderr);
    else if (auto listening = handOffServer.listen(handOffAt); !listening)
        std::fprintf(stderr, "Korvix: %s\n", listening.error().message.c_str());

    auto ports = korvix::sim::open_app_desktop_ports([] {
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    if (!ports) {
        std::fprintf(stderr, "Korvix: %s\n", ports.error().message.c_str());
        return 1;
    }
    auto& appPorts = **ports;
    // The desktop's callbacks (hot keys, clicks) run on this thread when it wakes us.
    appPorts.runLoop().setWakeUp([&appPorts] {
        QMetaObject::invokeMethod(qApp, [&appPorts] { appPorts.runLoop().runPending(); }, Qt::QueuedConnection);
    });

    // Korvix's own windows are windows of the desktop, from the first one shown.
    runtime::QtExecutor bridgeExecutor;
    desktop::DesktopBridge bridge(appPorts.appWindows(), bridgeExecutor);
    // The desktop's look and other applications' icons, for every view.
    DesktopServices services(appPorts.workspace(), appPorts.notifications(), appPorts.screens());

    const std::filesystem::path program = QCoreApplication::applicationFilePath().toStdString();
    const std::filesystem::path data = korvix_app::places::dataFolder(user);
    // What a run killed part-way left behind; only this copy writes there now.
    if (locked == InstanceLock::Outcome::held)
        for (const std::string& name : korvix_app::places::removeLeftovers(data, leftoverTests))
            korvix_app::logging::Log::app().info("removed {}, left by a run that ended part-way", name);
    auto enginePlaces = korvix_app::engine_link::EnginePlaces::forUser(data, user, program);
    if (!enginePlaces) {
        std::fprintf(stderr, "Korvix: %s\n", enginePlaces.error().message.c_str());
        return 1;
    }
    delegate::AppDelegate appDelegate(appPorts, *enginePlaces);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    QSocketNotifier signals(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signals, &QSocketNotifier::activated, &appDelegate, [&appDelegate] {
        char byte = 0;
        [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
        appDelegate.requestQuit();
    });

    appDelegate.applicationDidFinishLaunching();
    // Scripts reach the running copy on the session bus; without one, only links do.
    scripting::ScriptService scripts(appDelegate.store().weak_from_this());
    if (auto published = scripts.publish(QDBusConnection::sessionBus()); !published)
        std::fprintf(stderr, "Korvix: script commands are off: %s\n", published.error().message.c_str());
    for (const std::string& link : links) appDelegate.handle(link);
    while (!handedEarly.empty())
        for (const std::string& link : std::exchange(handedEarly, {})) appDelegate.handle(link);
    linkReceiver = &appDelegate;
    const int status = application.exec();
    linkReceiver = nullptr;
    return status;
}

}  // namespace korvix_ui::program
