#include "engine/ecs/schedule/engine_run.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <utility>

#include "base/os_error.h"
#include "base/spdlog.h"
#include "engine/core/config.h"
#include "engine/core/config_json.h"
#include "engine/ecs/schedule/app_assembly.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/formats/atomic_write.h"
#include "engine/formats/config_file_discovery.h"
#include "engine/formats/file_bytes.h"
#include "engine/formats/parked_frames.h"
#include "base/json/reader.h"
#include "engine/formats/profiles_file.h"
#include "engine/formats/toml_renderer.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/input_gates.h"
#include "engine/platform/keyboard_layouts.h"
#include "engine/ecs/service/service_state.h"
#include "engine/ecs/service/status_publication.h"
#include "engine/service/socket_server.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::schedule {

namespace {

namespace fs = std::filesystem;
using core::EngineError;
using RunResult = korvix::Result<int, EngineError>;

RunResult failed(EngineError error) {
    spdlog::error("engine failed to run: {}", error.display());
    return korvix::fail(std::move(error));
}

EngineError io_error(const std::error_code& error) { return EngineError::io(korvix::os_error_text(error.value())); }

// A document whose top-level schemaVersion is the integer 1.
bool is_schema_one(std::string_view text) {
    auto value = korvix::json::parse_value(text);
    if (!value || !value->is_object()) return false;
    const korvix::json::Value* version = value->find("schemaVersion");
    return version && version->kind() == korvix::json::Value::Kind::Unsigned && version->as_unsigned() == 1;
}

// The configuration folder exists; a new one is private to the user.
korvix::Result<void, EngineError> prepare_folder(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error)) return {};
    fs::create_directories(folder, error);
    if (error) return korvix::fail(io_error(error));
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) return korvix::fail(io_error(error));
    return {};
}

// The configuration (defaults when the file is missing), its TOML form and
// what that form reads back as.
korvix::Result<std::pair<core::Config, formats::RenderedConfig>, EngineError> load_configuration(
    const RunPaths& paths, config::KeyboardLayoutService& layouts) {
    core::Config configuration = core::Config::default_config();
    std::error_code error;
    if (fs::exists(paths.config, error)) {
        auto bytes = formats::read_file_bytes(paths.config);
        if (!bytes) return korvix::fail(EngineError::io(bytes.error().message));
        if (is_schema_one(*bytes) && !fs::exists(paths.schema1_backup, error)) {
            if (auto kept = formats::write_atomically(paths.schema1_backup, *bytes); !kept)
                return korvix::fail(EngineError::io(kept.error().message));
            spdlog::info("kept the schema 1 configuration at {}", paths.schema1_backup.string());
        }
        auto parsed = core::Config::parse(*bytes);
        if (!parsed) return korvix::fail(EngineError::invalid_input(parsed.error().message));
        configuration = std::move(*parsed);
    }
    auto toml = formats::render_and_read_upstream_config(configuration, layouts);
    if (!toml) return korvix::fail(EngineError::invalid_input(toml.error().message));
    return std::make_pair(std::move(configuration), std::move(*toml));
}

korvix::Result<fs::path> configuration_file() {
    return config::discover_configuration_file([](std::string_view name) -> std::optional<std::string> {
        if (const char* value = std::getenv(std::string(name).c_str())) return std::string(value);
        return std::nullopt;
    });
}

// A run killed while it replaced one of its files leaves the staging copy
// beside it (the file itself is whole). Removed before anything is written:
// holding the socket path, no other engine of this configuration runs, and
// the application writes the configuration only before it starts its engine.
void remove_staging_leftovers(const RunPaths& paths) {
    for (const fs::path* file :
         {&paths.config, &paths.schema1_backup, &paths.toml, &paths.profiles, &paths.parked, &paths.session}) {
        if (formats::remove_leftover_staging(*file))
            spdlog::info("removed the staging copy an interrupted write left beside {}", file->string());
    }
}

// Sends Exit once the event channel exists; until then nothing can be running.
class LateExit {
public:
    void arm(platform::EventSender sender) {
        std::lock_guard lock(mutex_);
        sender_.emplace(std::move(sender));
    }
    void post() {
        std::lock_guard lock(mutex_);
        if (sender_) (void)sender_->send(platform::events::Exit{});
    }

private:
    std::mutex mutex_;
    std::optional<platform::EventSender> sender_;
};

}  // namespace

std::optional<RunPaths> derive_run_paths(const fs::path& config) {
    if (config.empty() || !config.has_filename() || config == config.root_path()) return std::nullopt;
    RunPaths paths;
    paths.config = config;
    paths.folder = config.has_parent_path() ? config.parent_path() : fs::path(".");
    paths.schema1_backup = fs::path(config.string() + ".v1.bak");
    paths.toml = fs::path(config).replace_extension("toml");
    paths.profiles = formats::profiles_path_for(config);
    paths.parked = formats::parked_path_for(config);
    paths.session = paths.folder / "session.json";
    return paths;
}

RunResult run_engine(const fs::path& socket, const fs::path& config, const RunEnvironment& environment) {
    const std::optional<RunPaths> paths = derive_run_paths(config);
    if (!paths) return failed(EngineError::invalid_input("Configuration needs a parent directory"));
    if (auto prepared = prepare_folder(paths->folder); !prepared) return failed(std::move(prepared).error());
    spdlog::info("korvix-engine {} starting (pid {}, config {})", kEngineVersion, ::getpid(), config.string());
    // Before any file is written: an engine that finds another at its socket
    // path stops here, having changed nothing of the running engine's.
    auto socket_lock = service::lock_socket_path(socket);
    if (!socket_lock) return failed(std::move(socket_lock).error());
    remove_staging_leftovers(*paths);

    // The desktop outlives everything below; losing it ends the engine. It is
    // reached first, as the bindings resolve through its keyboard layout.
    auto late_exit = std::make_shared<LateExit>();
    auto opened = environment.open_desktop([late_exit] { late_exit->post(); });
    if (!opened) return failed(EngineError::io(opened.error().message));
    std::unique_ptr<platform::macos::Ports> ports = std::move(*opened);
    platform::PortKeyboardLayouts desktop_layouts(ports->text_input());
    config::KeyboardLayoutService& layouts =
        environment.keyboard_layouts ? *environment.keyboard_layouts : desktop_layouts;
    auto loaded = load_configuration(*paths, layouts);
    if (!loaded) return failed(std::move(loaded).error());
    auto& [configuration, toml] = *loaded;

    platform::input_gates().management_paused.store(false);
    platform::input_gates().modifier_scroll_enabled.store(configuration.modifier_scroll);
    // Both files are left as they are when they already hold these bytes, as
    // on every start after the first: each write flushes to the disk.
    if (auto written = formats::write_atomically_if_changed(paths->config, core::config_to_pretty_json(configuration));
        !written)
        return failed(EngineError::io(written.error().message));
    if (auto written = formats::write_atomically_if_changed(paths->toml, toml.text); !written)
        return failed(EngineError::io(written.error().message));
    ::setenv("ONDRIK_CONFIG", paths->toml.c_str(), 1);
    ::setenv("KORVIX_STATE_PATH", paths->session.c_str(), 1);

    if (!ports->accessibility().is_process_trusted()) {
        spdlog::error("{}", kAccessibilityMissingMessage);
        return kExitAccessibilityMissing;
    }

    auto [sender, receiver] = platform::event_channel();
    late_exit->arm(sender);
    const service::PostEvent post_exit = [sender] { return sender.send(platform::events::Exit{}); };
    if (auto installed = environment.exit_on_signal(post_exit); !installed)
        return failed(EngineError::invalid_input(installed.error().message));
    if (auto watching = environment.watch_parent(post_exit); !watching)
        spdlog::warn("not watching the parent process: {}", watching.error().message);

    auto monitor = std::make_shared<service::StatusMonitor>();
    const service::PostEvent wake = [sender] { return sender.send(platform::events::KorvixWake{}); };
    auto served = service::serve_socket(socket, std::move(*socket_lock), wake, monitor);
    if (!served) return failed(std::move(served).error());
    spdlog::info("listening on {}", socket.string());

    // A profiles file that cannot be read is kept aside before the first save replaces it.
    formats::ProfilesFile profiles_file(paths->profiles);
    std::vector<formats::StoredProfile> profiles = profiles_file.load();

    // "Unable to create default configuration: <reason>" when no file can be had.
    auto found = configuration_file();
    if (!found) return failed(EngineError::invalid_config(found.error().message));
    AppInputs inputs{sender, std::move(receiver), *ports, std::move(*found), paths->session,
                     &layouts, environment.clock, environment.command_handlers};
    // The file found is the one just written: what it reads as is known.
    if (inputs.configuration_file == paths->toml) inputs.configuration = std::move(toml.read_back);
    AppResult built = build_app_in_pool(std::move(inputs));
    if (!built) {
        // The permission can go between the first check and assembly: the same
        // exit. Any other failure (an event source refused while the permission
        // holds) is reported as itself, not as a missing permission.
        if (!ports->accessibility().is_process_trusted()) {
            spdlog::info("assembly stopped: {}", built.error().display());
            spdlog::error("{}", kAccessibilityMissingMessage);
            return kExitAccessibilityMissing;
        }
        return failed(std::move(built).error());
    }
    ecs::App& app = **built;

    service::ServiceState state{std::move(served->requests)};
    state.configuration = std::move(configuration);
    state.config_path = paths->config;
    state.stored_profiles = std::move(profiles);
    state.profiles_file = std::move(profiles_file);
    state.monitor = monitor;
    state.parked_path = paths->parked;
    state.parked_frames = formats::load_parked_frames(paths->parked);
    app.insert_resource(std::move(state));
    app.insert_resource(service::MainLoopWaker{sender.waker()});
    if (environment.install_crash_hook) environment.install_crash_hook(*ports);
    app.insert_resource(model::StatusChangeTracker{});
    service::add_service_chains(app);

    const int status = app.run();
    built->reset();
    served->server.close();
    spdlog::info("engine stopped");
    return status;
}

}  // namespace korvix_engine::schedule
