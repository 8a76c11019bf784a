// The store's one road from a user action to the engine, its undo, and the
// one place that shows a change notice.

#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using localization::L;
using logging::Log;

namespace {

constexpr int busyChecks = 20;
constexpr double busyCheckPause = 0.05;

bool engineListsWindow(const engine_link::EngineState* state, std::int64_t window) {
    if (!state) return false;
    for (const auto& w : state->windows)
        if (w.id == window) return true;
    return false;
}

}  // namespace

runtime::Task<bool> AppStore::command(std::string action, korvix::json::Object args) {
    return send(std::move(action), std::move(args), std::nullopt);
}

runtime::Task<bool> AppStore::send(std::string action, korvix::json::Object args, std::optional<std::int64_t> window) {
    auto self = shared_from_this();
    if (quitting_) co_return false;
    for (int check = 0; check < busyChecks && busyOperations_ > 0; ++check)
        co_await runtime::sleepFor(runtime::seconds(busyCheckPause));
    if (busyOperations_ > 0) {
        Log::engine().info("command {} dropped: still busy after one second", action);
        // The click must not vanish without a word.
        setNotice(L("Korvix is busy. Try again in a moment."));
        co_return false;
    }
    if (quitting_) co_return false;
    if (window && !engineListsWindow(live_.state() ? &*live_.state() : nullptr, *window)) {
        // Its window closed while the command waited: it must not act on another.
        Log::engine().info("command {} dropped: window {} is gone", action, *window);
        co_return false;
    }
    const std::uint64_t epoch = managementEpoch.value();
    auto reply = co_await engine_->request(action, std::move(args), 2);
    if (reply) {
        if (!epochsHold(epoch) || quitting_) co_return false;
        apply(std::move(*reply));
        setLastAction(action);
        co_return true;
    }
    if (reply.error().isCancelled() || !epochsHold(epoch) || quitting_) co_return false;
    // A command the engine did not answer in time may still happen: the state
    // monitor's long poll brings whatever became of it.
    report(reply.error());
    co_return false;
}

runtime::Task<bool> AppStore::windowCommand(std::string action, korvix::json::Object args) {
    if (const auto& target = live_.windowTarget()) args.set("id", korvix::json::Value(target->id));
    co_return co_await command(std::move(action), std::move(args));
}

runtime::Task<bool> AppStore::commandForWindow(std::int64_t window, std::string action, korvix::json::Object args) {
    args.set("id", korvix::json::Value(window));
    co_return co_await send(std::move(action), std::move(args), window);
}

void AppStore::recordUndo(const settings::AppConfiguration& configuration) {
    settingsUndo_.push_back(configuration);
    if (settingsUndo_.size() > static_cast<std::size_t>(settingsUndoLimit)) settingsUndo_.erase(settingsUndo_.begin());
}

runtime::Task<bool> AppStore::undo() {
    auto self = shared_from_this();
    if (quitting_) co_return false;
    // A profile's Dock change still under way is part of what is undone.
    co_await dockJobsDone();
    if (quitting_) co_return false;
    const ProfileDockUndoResult dock = co_await takeProfileDockUndo();
    if (dock == ProfileDockUndoResult::dockOnly) {
        announceChange(notices::ChangeHUDEvent::Undone{}, notices::ChangeHUDEvent::DockNote::restored);
        co_return true;
    }
    saveTask_.cancel();
    configurationEpoch.renew();
    pendingConfiguration_.reset();
    const std::uint64_t epoch = configurationEpoch.value();
    std::function<runtime::Task<bool>()> step = [self, epoch, dock] {
        return parts::keepingAlive(self, self->undoLayout(epoch, dock));
    };
    auto undone = co_await configurationQueue_.run(std::move(step));
    co_return undone.value_or(false) || dock == ProfileDockUndoResult::dockAndLayout;
}

runtime::Task<bool> AppStore::undoLayout(std::uint64_t epoch, ProfileDockUndoResult dock) {
    if (quitting_ || configurationEpoch.value() != epoch) co_return false;
    const auto dockNote = dock == ProfileDockUndoResult::dockAndLayout
                              ? std::optional(notices::ChangeHUDEvent::DockNote::restored)
                              : std::nullopt;
    bool undone = false;
    if (live_.connected()) {
        // With an engine the engine keeps the history, and says itself when
        // there is nothing to undo.
        undone = co_await command("undo");
        if (quitting_ || configurationEpoch.value() != epoch) co_return undone;
        adoptEngineConfiguration();
    } else if (!settingsUndo_.empty()) {
        settings::AppConfiguration previous = std::move(settingsUndo_.back());
        settingsUndo_.pop_back();
        setConfiguration(previous);
        lastValidConfiguration_ = std::move(previous);
        persist();
        undone = true;
    } else if (!dockNote) {
        setNotice(L("Nothing to undo."));
    }
    // Only what really happened is announced.
    if (undone || dockNote) announceChange(notices::ChangeHUDEvent::Undone{}, dockNote);
    co_return undone;
}

void AppStore::announceChange(notices::ChangeHUDEvent::Kind kind,
                              std::optional<notices::ChangeHUDEvent::DockNote> dock) {
    if (!settings_.showChangeHUD || !environment_.touchesSystem || quitting_) return;
    changeHUD().show(notices::ChangeHUDEvent{std::move(kind), dock}, live_.state() ? &*live_.state() : nullptr,
                     settings_.configuration.reducedMotion, environment_.clock->wallNow());
}

}  // namespace korvix_app::store
