#pragma once
// The application: a world, a schedule, plugins and a runner.
//
//   App app;
//   app.add_plugins(MinimalPlugins{}, LayoutPlugin, focus_plugin);
//   app.add_systems(Phase::Update, system("layout", layout).run_if(not_paused));
//   return app.run();
//
// A plugin is a function of App& or an object with build(App&) (and optionally
// finish(App&) and cleanup(App&), called once before the first frame). Plugins are
// built when added, in order. update() runs one frame: the message queues and the
// frame clock move on, Startup runs on the first call only, then the five frame
// phases. The runner (replaceable) calls update() until an AppExit message arrives.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ecs/observer.h"
#include "ecs/schedule.h"
#include "ecs/task_pool.h"
#include "ecs/time.h"
#include "ecs/world.h"

namespace ecs {

// The message that ends the runner. The first error among the exit messages of a
// frame wins over success; an error code is never 0.
class AppExit {
public:
    static AppExit success() { return AppExit(0); }
    static AppExit error(int code = 1) { return AppExit(code == 0 ? 1 : code); }
    bool is_success() const { return code_ == 0; }
    int code() const { return code_; }

private:
    explicit AppExit(int code) : code_(code) {}
    int code_;
};

class App;

// Frame clock (Time), FrameCount and a TaskPool: what every application needs.
struct MinimalPlugins {
    std::shared_ptr<const Clock> clock;  // null: the steady clock
    std::size_t task_workers = TaskPool::min_workers;
    void build(App& app) const;
};

namespace detail {

struct PluginBase {
    virtual ~PluginBase() = default;
    virtual void build(App& app) = 0;
    virtual void finish(App& app) = 0;
    virtual void cleanup(App& app) = 0;
};

template <class P>
struct PluginHolder final : PluginBase {
    explicit PluginHolder(P p) : plugin(std::move(p)) {}
    void build(App& app) override { plugin.build(app); }
    void finish(App& app) override {
        if constexpr (requires { plugin.finish(app); }) plugin.finish(app);
    }
    void cleanup(App& app) override {
        if constexpr (requires { plugin.cleanup(app); }) plugin.cleanup(app);
    }
    P plugin;
};

}  // namespace detail

class App {
public:
    using Runner = std::function<int(App&)>;

    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    World& world() { return world_; }
    const World& world() const { return world_; }

    template <class P>
    App& add_plugin(P&& plugin);
    template <class... Ps>
    App& add_plugins(Ps&&... plugins) {
        (add_plugin(std::forward<Ps>(plugins)), ...);
        return *this;
    }

    template <class T>
    App& insert_resource(T value) {
        world_.insert_resource(std::move(value));
        return *this;
    }
    template <class T, class... Args>
    App& init_resource(Args&&... args) {
        world_.init_resource<T>(std::forward<Args>(args)...);
        return *this;
    }
    template <class E>
    App& add_message() {
        world_.add_message<E>();
        return *this;
    }
    template <class... Es>
    App& add_systems(Phase phase, Es&&... entries) {
        (schedule_.add(phase, std::forward<Es>(entries), world_), ...);
        return *this;
    }
    template <class F>
    App& add_observer(std::string name, F fn) {
        ecs::add_observer(world_, std::move(name), std::move(fn));
        return *this;
    }

    // Keeps `value` until after the world is gone: for what the world's
    // resources and components point into.
    App& keep_past_world(std::shared_ptr<void> value) {
        kept_past_world_.push_back(std::move(value));
        return *this;
    }

    App& set_runner(Runner runner);
    // Runs the runner and returns its exit code.
    int run();

    // Calls the plugins' finish hooks and builds the schedule; update() does this
    // on its first call. A schedule that cannot be built is reported through the
    // world's error handler and ends the application with exit code 1.
    korvix::Status finish();
    void cleanup();
    bool is_finished() const { return finished_; }
    bool is_cleaned_up() const { return cleaned_up_; }

    void update();
    // The exit requested since the last call, if any.
    std::optional<AppExit> should_exit();

    std::vector<std::string> system_order(Phase phase) const { return schedule_.order(phase); }
    std::string describe_schedule() const { return schedule_.describe(); }
    // The systems that ran in the latest frame, phase by phase in order.
    std::vector<std::string> systems_run_last_frame() const;

private:
    std::vector<std::shared_ptr<void>> kept_past_world_;  // declared first: destroyed last
    World world_;
    Schedule schedule_;
    std::vector<std::unique_ptr<detail::PluginBase>> plugins_;
    Runner runner_;
    MessageId exit_cursor_ = 0;
    bool finished_ = false;
    bool cleaned_up_ = false;
    bool startup_done_ = false;
    bool schedule_failed_ = false;
};

template <class P>
App& App::add_plugin(P&& plugin) {
    using Plugin = std::decay_t<P>;
    if constexpr (std::is_invocable_v<Plugin&, App&>) {
        plugin(*this);
    } else {
        static_assert(requires(Plugin& p, App& app) { p.build(app); },
                      "a plugin is a function of App& or has build(App&)");
        plugins_.push_back(std::make_unique<detail::PluginHolder<Plugin>>(std::forward<P>(plugin)));
        plugins_.back()->build(*this);
    }
    return *this;
}

}  // namespace ecs
