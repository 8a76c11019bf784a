// Taking a registration back drops the callbacks already queued for it, in the
// process and over the wire: a run loop pumped after teardown never calls into
// a context the client has freed, as the real system never calls back after a
// removal.

#include <gmock/gmock.h>

#include <functional>

#include "sim/tests/sim_fixture.h"
#include "sim/wire/sim_server.h"
#include "sim/wire/wire_client.h"

namespace korvix::sim::testing {
namespace {

// What a client hands the desktop as its context, freed at teardown. Every
// callback counts the call, then writes into the context: a call after the free
// shows in the count, and under the address sanitizer as a use after free.
struct Context {
    int calls = 0;
    macos::EventHandlerRef handler;  // what installing the Carbon handler gave back
};
int g_calls = 0;

void touch(void* context) {
    ++g_calls;
    ++static_cast<Context*>(context)->calls;
}
void on_kvo(void* observer, std::string_view, macos::Pid, const macos::KvoChange&, void*) {
    touch(observer);
}
void on_note(void* observer, const macos::Notification&) { touch(observer); }
macos::OsStatus on_carbon(const macos::CarbonEvent&, void* context) {
    touch(context);
    return macos::os_status::no_error;
}
void on_display(macos::DisplayId, std::uint32_t, void* context) { touch(context); }

constexpr macos::EventTypeSpec kLaunched[] = {
    {macos::event_class_application, macos::app_event_kind::launched}};

// One kind of registration: how a client adds it and takes it back.
struct Registration {
    const char* name;
    std::function<void(macos::Ports&, macos::Pid, Context&)> add;
    std::function<void(macos::Ports&, macos::Pid, Context&)> remove;
};

const Registration kRegistrations[] = {
    {"key-value observer",
     [](macos::Ports& ports, macos::Pid app, Context& context) {
         ASSERT_TRUE(ports.processes().add_kvo_observer(app, "activationPolicy", 0, &on_kvo,
                                                        &context, nullptr));
     },
     [](macos::Ports& ports, macos::Pid app, Context& context) {
         EXPECT_TRUE(
             ports.processes().remove_kvo_observer(app, "activationPolicy", &context, nullptr));
     }},
    {"notification observer",
     [](macos::Ports& ports, macos::Pid, Context& context) {
         ports.workspace().add_observer(macos::NotificationCenter::Workspace,
                                        macos::notification_name::did_activate_application,
                                        &on_note, &context);
     },
     [](macos::Ports& ports, macos::Pid, Context& context) {
         ports.workspace().remove_observer(macos::NotificationCenter::Workspace, &context);
     }},
    {"application-event handler",
     [](macos::Ports& ports, macos::Pid, Context& context) {
         auto installed =
             ports.processes().install_application_event_handler(kLaunched, &on_carbon, &context);
         ASSERT_EQ(installed.status, macos::os_status::no_error);
         context.handler = installed.handler;
     },
     [](macos::Ports& ports, macos::Pid, Context& context) {
         EXPECT_EQ(ports.processes().remove_event_handler(context.handler),
                   macos::os_status::no_error);
     }},
    {"display-reconfiguration callback",
     [](macos::Ports& ports, macos::Pid, Context& context) {
         ASSERT_EQ(ports.displays().register_reconfiguration_callback(&on_display, &context),
                   macos::cg_error::success);
     },
     [](macos::Ports& ports, macos::Pid, Context& context) {
         EXPECT_EQ(ports.displays().remove_reconfiguration_callback(&on_display, &context),
                   macos::cg_error::success);
     }},
};

// Something for every kind above: a policy change, a launch that activates, a display.
void stir(SimDesktop& desktop, macos::Pid app) {
    desktop.set_activation_policy(app, macos::activation_policy::regular);
    AppSpec other;
    other.name = "Other";
    other.windows.resize(1);
    desktop.launch_app(other);
    desktop.add_display({{{2000, 0}, {800, 600}}});
}

macos::Pid launch_accessory(SimDesktop& desktop) {
    AppSpec app;
    app.name = "Helper";
    app.activation_policy = macos::activation_policy::accessory;
    return desktop.launch_app(app);
}

// A display callback whose context lives for the whole test: once it has seen
// the display added after the teardown, everything queued before has been pumped.
struct Sentinel {
    int displays = 0;
    static void on_display(macos::DisplayId, std::uint32_t flags, void* context) {
        if (flags & macos::display_change::added) ++static_cast<Sentinel*>(context)->displays;
    }
};

// Registers, lets the desktop queue callbacks, then either keeps the
// registration (the callbacks run: the case is not vacuous) or removes it and
// frees the context before pumping (nothing runs).
void check_teardown(SimDesktop& desktop, macos::Ports& ports, const Registration& registration,
                    bool remove) {
    SCOPED_TRACE(std::string(registration.name) + (remove ? ", removed" : ", kept"));
    g_calls = 0;
    Sentinel sentinel;
    ASSERT_EQ(ports.displays().register_reconfiguration_callback(&Sentinel::on_display, &sentinel),
              macos::cg_error::success);
    macos::Pid app = launch_accessory(desktop);
    auto context = std::make_unique<Context>();
    registration.add(ports, app, *context);
    stir(desktop, app);
    if (remove) {
        registration.remove(ports, app, *context);
        context.reset();
    }
    desktop.add_display({{{4000, 0}, {800, 600}}});
    EXPECT_TRUE(pump_until(ports, [&] { return sentinel.displays == 2; }));
    if (remove) {
        EXPECT_EQ(g_calls, 0);
    } else {
        EXPECT_GT(g_calls, 0);
        registration.remove(ports, app, *context);
    }
    ports.displays().remove_reconfiguration_callback(&Sentinel::on_display, &sentinel);
}

TEST(Teardown, ARemovedRegistrationGetsNoneOfTheCallbacksQueuedForIt) {
    for (const Registration& registration : kRegistrations) {
        for (bool remove : {false, true}) {
            auto desktop = std::make_shared<SimDesktop>(empty_world(), true);
            auto ports = connect_in_process(desktop);
            check_teardown(*desktop, *ports, registration, remove);
        }
    }
}

TEST(Teardown, RecordsAlreadySentOverTheWireAreDroppedToo) {
    TempFolder folder;
    auto desktop = std::make_shared<SimDesktop>(empty_world(), false);
    wire::SimServer server(desktop);
    const std::string socket = folder.path + "/sim.sock";
    ASSERT_TRUE(server.start(socket));
    for (const Registration& registration : kRegistrations) {
        auto connection = wire::WireConnection::open(socket);
        ASSERT_TRUE(connection) << connection.error().message;
        auto ports = wire::wire_ports(*connection);
        check_teardown(*desktop, *ports, registration, true);
    }
}

// The real system stops calling back the moment a removal returns, even inside
// one pass of the run loop: a callback that takes another observer back (and
// frees its context) keeps that observer's queued call from running.
TEST(Teardown, ACallbackThatRemovesAnotherObserverStopsItsQueuedCall) {
    auto desktop = std::make_shared<SimDesktop>(empty_world(), true);
    auto ports = connect_in_process(desktop);
    macos::Pid app = launch_accessory(*desktop);
    struct First {
        macos::Ports* ports;
        macos::Pid app;
        std::unique_ptr<Context> second;
    };
    static First first;
    first = {ports.get(), app, std::make_unique<Context>()};
    auto on_first = [](void*, std::string_view key, macos::Pid pid, const macos::KvoChange&, void*) {
        EXPECT_TRUE(first.ports->processes().remove_kvo_observer(pid, key, first.second.get(), nullptr));
        first.second.reset();
    };
    g_calls = 0;
    auto& processes = ports->processes();
    ASSERT_TRUE(processes.add_kvo_observer(app, "activationPolicy", 0, on_first, &first, nullptr));
    ASSERT_TRUE(processes.add_kvo_observer(app, "activationPolicy", 0, &on_kvo, first.second.get(),
                                           nullptr));
    desktop->set_activation_policy(app, macos::activation_policy::regular);
    ports->run_loop().next_event(macos::Duration(0));
    EXPECT_FALSE(first.second);
    EXPECT_EQ(g_calls, 0);
    first = {};
}

}  // namespace
}  // namespace korvix::sim::testing
