/*
 * Turns the prepared inputs into an application that is ready to run. build_app wraps the
 * desktop's ports in a fence shared with the world, prepare_services sets up the window manager
 * and its resolver thread, and app_skeleton moves those into a new application. build_app then
 * starts the event sources and adds the resources that need them. The event sources are given the
 * channel's sender, and its receiver goes into the world last. Much of the world points into the
 * fenced ports, so the application itself owns them and must release them after its resources.
 */
#include "engine/ecs/schedule/app_assembly.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "base/spdlog.h"
#include "engine/core/keyboard_layout.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/window_state/system_event_triggers.h"
#include "engine/formats/file_bytes.h"
#include "engine/formats/option_loading.h"
#include "engine/formats/session_file.h"
#include "engine/manager/application_os.h"
#include "engine/manager/window_manager_os.h"
#include "engine/platform/error_texts.h"
#include "engine/platform/fenced_ports.h"
#include "engine/platform/keyboard_layouts.h"
#include "engine/platform/window_id_resolver.h"

namespace korvix_engine::schedule {

namespace {

namespace macos = platform::macos;
using core::EngineError;

// What must exist before any system runs: the bounded accessibility messaging,
// the resolver thread and the window manager, and the configuration watch.
struct PlatformServices {
    std::unique_ptr<manager::WindowManagerApi> window_manager;
    std::unique_ptr<platform::ConfigFileWatcher> watcher;
    // Shared between the resolver thread and the world, so it lasts until the later of the two
    // lets go.
    std::shared_ptr<platform::OwnFrameWrites> own_writes;
};

// `desktop_ax`: the desktop's own port, for the resolver thread, which may
// outlive the application.
korvix::Result<PlatformServices, EngineError> prepare_services(AppInputs& in, macos::AccessibilityPort& desktop_ax) {
    macos::AccessibilityPort& ax = in.ports.accessibility();
    const macos::AxElement system_wide = ax.create_system_wide();
    if (!system_wide) return korvix::fail(platform::nullptr_passed());
    // On macOS a messaging time-out set on the system-wide element is the default for the whole
    // process. It is therefore set before the resolver thread or the window manager exists to make
    // a call.
    if (auto bounded = manager::app::bound_ax_messaging_timeout(ax, system_wide); !bounded)
        return korvix::fail(std::move(bounded).error());

    PlatformServices services;
    services.own_writes = std::make_shared<platform::OwnFrameWrites>(in.ports.clock());
    // The two ends part here: the window manager gets the sending end and the resolver thread the
    // receiving end.
    auto [resolver_tx, resolver_rx] = korvix::make_channel<platform::ResolverMessage>();
    // Detached, so nothing joins this thread, and a failure further down does not wait for it
    // either.
    platform::spawn_window_id_resolver(std::move(resolver_rx), in.sender, desktop_ax, services.own_writes).detach();

    services.window_manager = std::make_unique<manager::WindowManagerOS>(in.ports, in.sender, std::move(resolver_tx));
    // A file is required even when the configuration was handed in already parsed, because the
    // watch needs a path. Passing this check is also what lets read_configuration dereference the
    // path without testing it.
    if (!in.configuration_file)
        return korvix::fail(EngineError::invalid_config("no configuration file to watch"));
    auto watcher = services.window_manager->watch_config_file(*in.configuration_file);
    if (!watcher) return korvix::fail(std::move(watcher).error());
    services.watcher = std::move(*watcher);
    return services;
}

// Builds the application without running a frame. The fence has to be taken from the ports before
// they are moved into the application, since the move leaves the pointer empty.
std::unique_ptr<ecs::App> app_skeleton(AppInputs& in, PlatformServices services,
                                       std::shared_ptr<platform::FencedPorts> fenced) {
    auto app = std::make_unique<ecs::App>();
    // Every call to an application settles the position writes still out, so
    // the frames that call none do not wait for them.
    app->init_resource<model::PositionWritesInFlight>(fenced->fence());
    // The window manager and later resources keep references into these ports, so they must go
    // only after the world has gone.
    app->keep_past_world(std::move(fenced));
    std::shared_ptr<const ecs::Clock> clock = in.clock;
    if (!clock) clock = std::make_shared<DesktopClock>(in.ports.clock());
    // The pool's workers mostly wait on other applications' answers, so the
    // calls in flight, not the cores, bound start-up's thousands of calls: four
    // workers a core, at most 32. An idle worker costs nothing.
    const std::size_t workers = std::clamp<std::size_t>(4 * std::thread::hardware_concurrency(),
                                                        ecs::TaskPool::min_workers, 32);
    app->add_plugin(ecs::MinimalPlugins{std::move(clock), workers});
    app->add_message<platform::Event>();
    app->insert_resource(model::WindowManager{std::move(services.window_manager)});
    app->insert_resource(model::OwnFrameWritesHandle{std::move(services.own_writes)});
    app->insert_resource(model::SkipReshuffle{});
    app->insert_resource(model::DarkMode{manager::app::dark_mode_enabled(in.ports.workspace())});
    app->insert_resource(model::MissionControlActive{});
    app->insert_resource(model::FocusFollowsMouseId{});
    app->insert_resource(model::UnmanagedFront{});
    app->insert_resource(model::Initializing{});
    app->insert_resource(model::ConfigWatcher{std::move(services.watcher)});
    // The path is not moved out here, because read_configuration still needs it. The layouts are a
    // bare pointer, so their owner must outlive the world.
    app->insert_resource(model::ConfigurationFile{in.configuration_file, in.keyboard_layouts});
    add_engine_plugins(*app, in.command_handlers);
    // Every phase runs its systems on this thread, one at a time: the framework's only executor.
    app->set_runner(run_frames);
    return app;
}

// A configuration handed in wins over the file and is moved out, so this can be called only once
// per AppInputs. The caller answers for it matching the file's contents.
korvix::Result<config::Config, EngineError> read_configuration(AppInputs& in) {
    if (in.configuration) return std::move(*in.configuration);
    auto text = formats::read_file_bytes(*in.configuration_file);
    if (!text) return korvix::fail(EngineError::io(text.error().message));
    return config::parse_config_toml_text(*text, *in.keyboard_layouts);
}

}  // namespace

int run_frames(ecs::App& app) {
    // The exit is looked for only between frames, so at least one frame runs and the frame that
    // asks for the exit is finished first.
    for (;;) {
        app.update();
        if (auto exit = app.should_exit()) return exit->code();
    }
}

// Here `inputs.ports` still means the desktop's own ports, while `in.ports` means the fenced ones.
// A reference member cannot be rebound, hence the second AppInputs. Only the layouts and the
// resolver thread are given the desktop's own.
AppResult build_app(AppInputs inputs) {
    auto fenced = std::make_shared<platform::FencedPorts>(inputs.ports, std::make_shared<platform::CallFence>());
    // The same inputs with the fenced ports in place of the desktop's.
    AppInputs in{.sender = std::move(inputs.sender),
                 .receiver = std::move(inputs.receiver),
                 .ports = *fenced,
                 .configuration_file = std::move(inputs.configuration_file),
                 .session_file = std::move(inputs.session_file),
                 .keyboard_layouts = inputs.keyboard_layouts,
                 .clock = std::move(inputs.clock),
                 .command_handlers = std::move(inputs.command_handlers),
                 .configuration = std::move(inputs.configuration)};
    // Key names in bindings resolve through the layout the desktop has in use.
    std::shared_ptr<platform::PortKeyboardLayouts> desktop_layouts;
    if (!in.keyboard_layouts) {
        desktop_layouts = std::make_shared<platform::PortKeyboardLayouts>(inputs.ports.text_input());
        in.keyboard_layouts = desktop_layouts.get();
    }
    auto services = prepare_services(in, inputs.ports.accessibility());
    if (!services) return korvix::fail(std::move(services).error());
    std::unique_ptr<ecs::App> app = app_skeleton(in, std::move(*services), std::move(fenced));
    // `in.keyboard_layouts` and the ConfigurationFile resource hold only a bare pointer to this
    // object, so the application takes a share in it. Layouts supplied by the caller remain the
    // caller's to keep alive.
    if (desktop_layouts) app->keep_past_world(desktop_layouts);

    macos::Ports& ports = in.ports;
    platform::EventSender menu_sender = in.sender;
    // Declared after `app`, so an early return below destroys the handlers first, while the fenced
    // ports they use still exist.
    std::unique_ptr<platform::PlatformHandlers> handlers = platform::init_platform(in.sender, ports);

    // When assembly fails, run_engine asks for the trust again and picks its exit status from that
    // answer, not from this error.
    if (!ports.accessibility().is_process_trusted())
        return korvix::fail(EngineError::permission_denied(kAccessibilityRequired));
    const macos::ConnectionId connection = ports.window_server().main_connection_id();
    // Any mode but 1 stops the start, before the configuration is read or an input tap is
    // installed.
    if (ports.window_server().space_management_mode(connection) != 1) {
        spdlog::error("{}", kSeparateSpacesDisabled);
        return korvix::fail(EngineError::invalid_config(kSeparateSpacesDisabled));
    }
    auto configuration = read_configuration(in);
    if (!configuration) return korvix::fail(std::move(configuration).error());
    // Queued before the sources below start, so none of their events can come ahead of it.
    if (auto sent = in.sender.send(platform::events::InitialConfig{*configuration}); !sent)
        return korvix::fail(std::move(sent).error());

    handlers->input_handler = std::make_unique<platform::InputHandler>(in.sender, *configuration, ports);
    if (auto tap = handlers->input_handler->install_tap(); !tap) return korvix::fail(std::move(tap).error());
    auto notify = platform::notify::NotifyHandler::start(in.sender, ports.window_server().main_connection_id(),
                                                         ports.window_server());
    if (!notify) return korvix::fail(std::move(notify).error());
    handlers->notify_handler.emplace(std::move(*notify));
    auto displays = platform::DisplayHandler::start(in.sender, ports.displays());
    if (!displays) return korvix::fail(std::move(displays).error());
    handlers->display_handler = std::move(*displays);
    // The process handler is given the workspace observer here, but the observer is started only
    // after this handler and the Mission Control observation are in place.
    auto processes =
        platform::process::ProcessHandler::start(in.sender, handlers->workspace_observer(), ports.processes());
    if (!processes) return korvix::fail(std::move(processes).error());
    handlers->process_handler = std::move(*processes);
    if (auto observed = handlers->mission_control().observe(); !observed)
        return korvix::fail(std::move(observed).error());
    handlers->workspace_observer()->start();
    // Sent once the sources have started, so whatever they queued on this thread while starting
    // comes before it. This is the last step that can return an error.
    if (auto sent = in.sender.send(platform::events::ProcessesLoaded{}); !sent)
        return korvix::fail(std::move(sent).error());

    auto menu_bar = std::make_unique<platform::MenuBar>(std::move(menu_sender), ports);

    // From here the world owns the handlers and the local pointer is empty.
    app->insert_resource(model::PlatformHandle{std::move(handlers)});
    app->insert_resource(model::OverlayWindowsHandle{std::make_unique<platform::OverlayWindows>(ports)});
    app->insert_resource(model::FlashMessageWindow{std::nullopt, &ports});
    app->insert_resource(model::MenuBarHandle{std::move(menu_bar)});
    app->insert_resource(model::EventReceiverHandle{std::move(in.receiver)});
    app->insert_resource(model::SnippetDialect{0});
    app->insert_resource(model::EngineUserInterface{&ports.ui()});
    // A session that cannot be loaded does not stop the start: the resource is simply not
    // inserted.
    if (in.session_file)
        if (auto saved = formats::load_saved_state(*in.session_file)) app->insert_resource(std::move(*saved));
    app->insert_resource(model::LowPowerMode{false});
    macos::AccessibilityPort* accessibility = &ports.accessibility();
    // Asks the port at each call instead of storing an answer, so a permission withdrawn while the
    // engine runs is noticed. The captured pointer holds because the application keeps the ports
    // past its world.
    app->insert_resource(model::AccessibilityTrust{[accessibility] { return accessibility->is_process_trusted(); }});
    return app;
}

AppResult build_app_in_pool(AppInputs inputs) { return build_app(std::move(inputs)); }

}  // namespace korvix_engine::schedule
