// The configuration commit pipeline: an edit is validated and shown at once,
// committed 0.3 s after the last edit: checked by the engine program, sent to
// the running engine with "configure", and only then kept as the last valid
// configuration and written to settings.json. A refusal puts the last valid
// configuration back with the engine's reason in a banner.

#include "app/core/engine_link/engine_document.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using engine_link::EngineValidation;
using engine_link::StatusBanner;
using logging::Category;
using localization::L;
using logging::Log;

namespace {

constexpr double editDebounce = 0.3;
constexpr double savingIndicatorDelay = 0.4;

}  // namespace

void AppStore::updateConfiguration(const settings::AppConfiguration& configuration) {
    if (quitting_) return;
    Log::Interval interval(Category::settings, "config-edit");
    if (auto valid = configuration.validated(&settings_.configuration); !valid) {
        report(valid.error());
        return;
    }
    if (configuration != settings_.configuration && !live_.connected()) recordUndo(settings_.configuration);
    configurationEpoch.renew();
    setConfiguration(configuration);
    pendingConfiguration_ = configuration;
    runtime::replace(saveTask_, runtime::spawn(executor(), commitAfterDelay(weak_from_this())));
}

void AppStore::tryIdea(const general_pane::LayoutIdea& idea) {
    if (quitting_) return;
    const settings::AppConfiguration next = idea.applied(settings_.configuration);
    if (next == settings_.configuration) return;
    updateConfiguration(next);
    // Said only when the edit was taken.
    if (settings_.configuration == next)
        setNotice(localization::formatText(L("\u201c%@\u201d is set. Undo takes it back."), L(idea.title)));
}

runtime::Task<void> AppStore::commitAfterDelay(std::weak_ptr<AppStore> weak) {
    co_await runtime::sleepFor(runtime::seconds(editDebounce));
    auto store = weak.lock();
    if (!store) co_return;
    // From here on a newer edit joins this commit instead of cancelling it.
    store->saveTask_ = {};
    co_await store->commitPendingConfiguration();
}

runtime::Task<void> AppStore::savingIndicator(std::weak_ptr<AppStore> weak) {
    co_await runtime::sleepFor(runtime::seconds(savingIndicatorDelay));
    if (auto store = weak.lock()) store->assign(store->savingSettings_, true, StoreField::savingSettings);
}

// Down again on every way out of a commit loop, with the "saving" indicator.
class AppStore::Committing {
public:
    explicit Committing(AppStore& store)
        : store_(store), indicator_(runtime::spawn(store.executor(), savingIndicator(store.weak_from_this()))) {
        store_.committing_ = true;
    }
    ~Committing() {
        indicator_.cancel();
        store_.committing_ = false;
        store_.assign(store_.savingSettings_, false, StoreField::savingSettings);
    }
    Committing(const Committing&) = delete;
    Committing& operator=(const Committing&) = delete;

private:
    AppStore& store_;
    runtime::TaskHandle<void> indicator_;
    Log::Interval interval_{Category::settings, "config-commit"};
};

runtime::Task<void> AppStore::commitPendingConfiguration() {
    auto self = shared_from_this();
    if (quitting_ || committing_) co_return;
    Committing committing(*this);
    while (pendingConfiguration_) {
        settings::AppConfiguration configuration = std::move(*pendingConfiguration_);
        pendingConfiguration_.reset();
        if (auto refusal = co_await commit(std::move(configuration), std::nullopt)) {
            setConfiguration(lastValidConfiguration_);
            setBanner(StatusBanner::make(StatusBanner::Severity::error, std::move(*refusal)));
        }
    }
}

runtime::Task<std::optional<std::string>> AppStore::save(settings::AppConfiguration configuration,
                                                         std::optional<std::string> reapplyRules) {
    auto self = shared_from_this();
    // Nothing is saved once the application quits; the caller hears so.
    if (quitting_) co_return L("Korvix is quitting, so this change was not saved.");
    if (auto valid = configuration.validated(); !valid) co_return settings::errorDescription(valid.error());
    saveTask_.cancel();
    configurationEpoch.renew();
    pendingConfiguration_.reset();
    settings::AppConfiguration previous = settings_.configuration;
    if (configuration != previous && !live_.connected()) recordUndo(previous);
    auto refusal = co_await commit(std::move(configuration), std::move(reapplyRules));
    if (refusal) setConfiguration(previous);
    co_return refusal;
}

runtime::Task<std::optional<std::string>> AppStore::commit(settings::AppConfiguration configuration,
                                                           std::optional<std::string> reapplyRules) {
    auto self = shared_from_this();
    const std::uint64_t epoch = configurationEpoch.value();
    std::function<runtime::Task<std::optional<std::string>>()> step =
        [self, configuration = std::move(configuration), epoch, reapplyRules = std::move(reapplyRules)] {
            return parts::keepingAlive(self, self->commitValidated(configuration, epoch, reapplyRules));
        };
    auto outcome = co_await configurationQueue_.run(std::move(step));
    co_return outcome.value_or(std::nullopt);
}

runtime::Task<std::optional<std::string>> AppStore::commitValidated(settings::AppConfiguration configuration,
                                                                    std::uint64_t epoch,
                                                                    std::optional<std::string> reapplyRules) {
    // A step that waited behind a newer change does nothing.
    if (configurationEpoch.value() != epoch) co_return std::nullopt;
    const EngineValidation verdict = co_await engine_->validate(engineDocument(configuration));
    if (configurationEpoch.value() != epoch) co_return std::nullopt;
    if (verdict.kind() == EngineValidation::Kind::invalid) co_return verdict.message();
    if (verdict.kind() == EngineValidation::Kind::unchecked)
        Log::settings().info("settings saved without the engine's check: no engine was found");

    if (!quitting_ && live_.connected()) {
        korvix::json::Object args = engineDocument(configuration)(connectedDisplays());
        if (reapplyRules) args.set("reapplyRules", korvix::json::Value(*reapplyRules));
        auto reply = co_await engine_->request("configure", std::move(args), 2);
        if (!reply) {
            if (reply.error().isCancelled() || configurationEpoch.value() != epoch) co_return std::nullopt;
            const auto* failure = reply.error().failure();
            if (failure && failure->kind() == engine_link::EngineFailure::Kind::timedOut) {
                // What the engine reported before the request says nothing of
                // it: a slow engine applies it all the same. Its next states do.
                foldBackAfterTimeOut_ = epoch;
            } else {
                // The engine runs what it reports; that is what the settings keep.
                adoptEngineConfiguration();
            }
            co_return reply.error().errorDescription();
        }
        if (configurationEpoch.value() != epoch) {
            // A newer edit is on its way; this one the engine took all the same.
            lastValidConfiguration_ = std::move(configuration);
            co_return std::nullopt;
        }
        Log::Interval interval(Category::engine, "engine-apply");
        apply(std::move(*reply));
    }
    // Kept and written only once the engine took it (or no engine runs).
    setConfiguration(configuration);
    lastValidConfiguration_ = std::move(configuration);
    persist();
    co_return std::nullopt;
}

void AppStore::foldBackAfterTimeOut() {
    if (!foldBackAfterTimeOut_) return;
    if (*foldBackAfterTimeOut_ != configurationEpoch.value()) {
        foldBackAfterTimeOut_.reset();  // a newer change speaks for itself
        return;
    }
    adoptEngineConfiguration();
}

void AppStore::adoptEngineConfiguration() {
    const auto& state = live_.state();
    if (!state || !state->config) return;
    settings::AppConfiguration folded = state->config->appConfiguration(settings_.configuration);
    // Workspace chords the engine was not sent (a profile's hot key holds them)
    // stay the user's.
    const settings::AppConfiguration inForce = settings_.configurationInForce();
    for (auto& binding : folded.shortcuts) {
        for (std::size_t i = 0; i < inForce.shortcuts.size() && i < settings_.configuration.shortcuts.size(); ++i) {
            if (inForce.shortcuts[i].action == binding.action && inForce.shortcuts[i].key == binding.key) {
                binding.key = settings_.configuration.shortcuts[i].key;
                break;
            }
        }
    }
    if (folded == settings_.configuration) return;
    setConfiguration(folded);
    lastValidConfiguration_ = std::move(folded);
    persist();
}

runtime::Task<void> AppStore::addAppToStrip(std::string bundleIdentifier) {
    auto self = shared_from_this();
    if (quitting_ || busyOperations_ > 0 || !live_.running()) co_return;
    bool floats = false;
    for (const auto& window : live_.floatingApplications()) floats = floats || window.bundleId == bundleIdentifier;
    if (!floats) co_return;
    Busy busy(*this);
    settings::AppConfiguration configuration = settings_.configuration;
    configuration.rules = settings::enrolling(configuration.rules, bundleIdentifier);
    if (auto refusal = co_await save(std::move(configuration), bundleIdentifier))
        setBanner(StatusBanner::make(StatusBanner::Severity::error, std::move(*refusal)));
}

}  // namespace korvix_app::store
