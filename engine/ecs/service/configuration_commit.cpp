/*
 * Carries a configuration from a request to the files on disk and then into the running world.
 * Both request handlers first do the steps that can fail without leaving a trace: reading the
 * arguments, building the new configuration and rendering it once as a trial. They then take an
 * undo snapshot, commit, and push the snapshot only if the commit succeeded, so a failed request
 * adds no undo step. The stored ServiceState configuration is what rule changes are measured
 * against, so it has to stay the old one until those differences are taken.
 */
#include "engine/ecs/service/configuration_commit.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "ecs/query.h"
#include "engine/core/config_json.h"
#include "engine/core/keyboard_layout.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/window_state/system_event_triggers.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/ecs/intake/window_rules.h"
#include "engine/formats/atomic_write.h"
#include "engine/formats/config_toml_reader.h"
#include "engine/formats/file_bytes.h"
#include "engine/formats/toml_renderer.h"
#include "engine/platform/input_gates.h"
#include "engine/service/request_args.h"
#include "engine/service/rule_changes.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

namespace fs = std::filesystem;

// Key names in bindings resolve through the layouts start-up chose (the US
// layout when it chose none).
template <class F>
auto with_keyboard_layouts(ecs::World& world, F&& use) {
    // The US service lives only for this call, so what `use` returns must not refer to it. Both
    // branches must also give the same return type, since it is deduced.
    if (const auto* file = world.resource<model::ConfigurationFile>(); file && file->layouts) return use(*file->layouts);
    config::FixedKeyboardLayoutService us(std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
    return use(us);
}

// Works on a copy of the path: `dir/settings.json` gives `dir/settings.toml`.
fs::path toml_beside(const fs::path& config_path) { return fs::path(config_path).replace_extension("toml"); }

// Both files into place, or neither: the TOML first, and when the JSON then
// cannot follow, the TOML as it was goes back.
korvix::Status replace_configuration_files(const fs::path& json_path, const std::string& json_text,
                                           const fs::path& toml_path, const std::string& toml_text) {
    // Both texts are staged before either is committed, so a failure in staging returns while the
    // two files in place are still the old ones.
    auto staged_json = formats::StagedFile::stage(json_path, json_text);
    if (!staged_json) return korvix::fail(staged_json.error());
    auto staged_toml = formats::StagedFile::stage(toml_path, toml_text);
    if (!staged_toml) return korvix::fail(staged_toml.error());
    // Has to be read before the commit below, after which the path holds the new text.
    auto previous_toml = formats::read_file_bytes(toml_path);
    if (auto moved = staged_toml->commit(); !moved) return moved;
    if (auto moved = staged_json->commit(); !moved) {
        if (previous_toml) (void)formats::write_atomically(toml_path, *previous_toml);
        return moved;
    }
    return {};
}

// Re-applies rules to exactly these applications (replacing a pending request).
void request_rule_reapplication(ecs::World& world, const std::vector<std::string>& bundles) {
    world.insert_resource(model::ApplyRules{std::set<std::string>(bundles.begin(), bundles.end())});
}

korvix::Status commit_with_reapply(ecs::World& world, core::Config next, const ReapplyRules& reapply) {
    // Compared before apply_configuration stores the new configuration; afterwards the two sides
    // would be equal and the list empty.
    const std::vector<std::string> changed = diff_rules(world.resource<ServiceState>()->configuration.rules, next.rules);
    if (auto applied = apply_configuration(world, std::move(next)); !applied) return applied;
    // None adds nothing to the request apply_configuration itself makes when rules changed. Listed
    // puts its own ids in the place of that request, so this switch has to come after the call.
    switch (reapply.kind) {
        case ReapplyRules::Kind::None: break;
        case ReapplyRules::Kind::Changed: request_rule_reapplication(world, changed); break;
        case ReapplyRules::Kind::Listed: request_rule_reapplication(world, reapply.bundle_ids); break;
    }
    return {};
}

}  // namespace

korvix::Result<std::string> render_configuration(ecs::World& world, const core::Config& config) {
    return with_keyboard_layouts(
        world, [&](config::KeyboardLayoutService& layouts) { return formats::render_upstream_config(config, layouts); });
}

// Everything that can fail comes before the first change to the world: rendering, reading back,
// writing the files. An error returned from here therefore means the live options, the gates and
// the stored configuration are as they were.
korvix::Status apply_configuration(ecs::World& world, core::Config next) {
    auto toml = render_configuration(world, next);
    if (!toml) return korvix::fail(std::move(toml).error());
    const std::string json = core::config_to_pretty_json(next);
    // The options the TOML gives, read before any file moves.
    auto options = with_keyboard_layouts(
        world, [&](config::KeyboardLayoutService& layouts) { return formats::parse_config_toml(*toml, layouts); });
    // A rendered text that the reader refuses stops the commit here, with the old files still in
    // place.
    if (!options) return korvix::fail(options.error().display());

    const fs::path config_path = world.resource<ServiceState>()->config_path;
    if (auto written = replace_configuration_files(config_path, json, toml_beside(config_path), *toml); !written)
        return written;

    // Through a write, so the systems that read the options see that they changed.
    if (auto live = world.resource_mut<config::Config>()) live->replace(std::move(*options));
    // `next` is moved into the state further down, so the rules are compared while both
    // configurations are at hand.
    const std::vector<std::string> changed = diff_rules(world.resource<ServiceState>()->configuration.rules, next.rules);
    // The pause belongs to the service state and not to the configuration, so a new configuration
    // does not resume a paused engine.
    platform::input_gates().management_paused.store(world.resource<ServiceState>()->paused);
    platform::input_gates().modifier_scroll_enabled.store(next.modifier_scroll);
    if (!changed.empty()) {
        request_rule_reapplication(world, changed);
        // The entities are collected first and changed afterwards, so that no component is removed
        // while the query is still walking over them. All windows with the exclusion lose their
        // RulesApplied mark, not just those of the applications whose rules changed.
        std::vector<ecs::Entity> set_aside;
        for (auto [entity, excluded] : ecs::Query<ecs::Entity, model::FullscreenExclusion>(world))
            set_aside.push_back(entity);
        for (ecs::Entity entity : set_aside) world.remove<model::RulesApplied>(entity);
    }
    world.resource_mut<ServiceState>()->configuration = std::move(next);
    // Every strip counts as changed, so the layout and the strip sync look at each again.
    for (ecs::Mut<model::LayoutStrip> strip : ecs::Query<ecs::Mut<model::LayoutStrip>>(world)) strip.set_changed();
    return {};
}

korvix::Status configure(ecs::World& world, korvix::json::Value args) {
    // Taken out before the merge, so that what remains in `args` is only the configuration patch.
    auto reapply = parse_reapply_rules(take_reapply_rules(args));
    if (!reapply) return korvix::fail(std::move(reapply).error());
    auto merged = world.resource<ServiceState>()->configuration.merged(args);
    if (!merged) return korvix::fail(std::move(merged).error());
    // The text is thrown away, as apply_configuration renders again; this run only makes a
    // configuration that cannot be rendered fail before the snapshot is taken.
    if (auto rendered = render_configuration(world, *merged); !rendered) return korvix::fail(std::move(rendered).error());
    // Taken before the commit, which overwrites the state an undo has to return to.
    UndoSnapshot before = take_undo_snapshot(world);
    if (auto committed = commit_with_reapply(world, std::move(*merged), *reapply); !committed) return committed;
    world.resource_mut<ServiceState>()->undo_history.push(std::move(before));
    return {};
}

korvix::Status import_config(ecs::World& world, const korvix::json::Value& args) {
    const korvix::json::Value* whole = args.find("config");
    if (whole == nullptr) return korvix::fail("Missing config");
    // Built from the given value alone: unlike in configure, nothing is merged in from the current
    // configuration.
    auto config = core::Config::from_value(*whole);
    if (!config) return korvix::fail(std::move(config).error());
    if (auto valid = config->validate(); !valid) return korvix::fail(std::move(valid).error());
    if (auto rendered = render_configuration(world, *config); !rendered) return korvix::fail(std::move(rendered).error());
    UndoSnapshot before = take_undo_snapshot(world);
    if (auto committed = commit_with_reapply(world, std::move(*config), ReapplyRules{}); !committed) return committed;
    world.resource_mut<ServiceState>()->undo_history.push(std::move(before));
    return {};
}

}  // namespace korvix_engine::service
