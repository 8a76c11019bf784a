// The application core's catalogs on their hot paths: the command search runs
// on every keystroke of the panel's search field, completing the bindings on
// every settings read, and verb validation on every link and script. And the
// engine link's: reading a state document of 10, 100 and 1,000 windows from the
// reply line, and comparing two equal documents (what decides whether a poll
// answer changed anything). And the models behind the views: the strip
// miniature built from a state of 10 to 1,000 windows, the overview's window
// search (its rows, and every keystroke over them), the settings search (the
// index alone, and all the settings window decides on a keystroke) and the
// Shortcuts pane's filter.
// And the store: a reply of 10 to 1,000 windows read and applied (the model,
// the window target, the tutorial's observation, notices and the overlays
// feed), as every poll answer that changed something is.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include <string>
#include <vector>

#include "app/core/automation/automation_table.h"
#include "app/core/catalog/command_catalog.h"
#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/shortcut_editing.h"
#include "app/core/engine_link/engine_state.h"
#include "app/core/localization/localizer.h"
#include "app/core/overview/overview_map.h"
#include "app/core/overview/overview_model.h"
#include "app/core/overview/window_search.h"
#include "app/core/workspace_overlays/overlay_plan.h"
#include "app/core/settings/persisted_settings.h"
#include "app/core/settings/profile_lookup.h"
#include "app/core/settings/settings_repository.h"
#include "app/core/settings_index/settings_index.h"
#include "app/core/settings_window/settings_shell_model.h"
#include "app/core/shortcut_editor/shortcut_editor.h"
#include "app/core/runtime/manual_scheduler.h"
#include "app/core/store/app_store.h"
#include "app/core/strip/strip_model.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "bench/idle_engine.h"

namespace {

using namespace korvix_app;

std::string benchLocalize(std::string_view key) { return std::string(key); }

void BM_CommandSearch(benchmark::State& state, std::string query) {
    const auto& bindings = catalog::ShortcutCatalog::defaultBindings();
    const catalog::AppHotkeys hotkeys{"ctrl+alt+space", "ctrl+alt+slash", "ctrl+alt+z"};
    for (auto _ : state)
        benchmark::DoNotOptimize(catalog::CommandCatalog::matching(query, bindings, hotkeys, benchLocalize));
}
BENCHMARK_CAPTURE(BM_CommandSearch, blank, std::string(""));
BENCHMARK_CAPTURE(BM_CommandSearch, one_word, std::string("mov"));
BENCHMARK_CAPTURE(BM_CommandSearch, two_words_accented, std::string("\xc3\xa9qual wind"));
BENCHMARK_CAPTURE(BM_CommandSearch, keycaps, std::string("\u2303\u2325H"));

void BM_CompletingBindings(benchmark::State& state) {
    // A stored list that lacks half the catalog and uses some default chords.
    std::vector<settings::ShortcutBinding> stored;
    const auto& defaults = catalog::ShortcutCatalog::defaultBindings();
    for (std::size_t i = 0; i < defaults.size(); i += 2) stored.push_back(defaults[i]);
    stored.push_back({"center", "ctrl+alt+left;ctrl+alt+1"});
    for (auto _ : state) benchmark::DoNotOptimize(catalog::ShortcutEditing::completing(stored));
}
BENCHMARK(BM_CompletingBindings);

void BM_VerbInvocation(benchmark::State& state) {
    const std::map<std::string, std::string> query = {
        {"mode", "scroll"}, {"slots", "3"}, {"displayId", "1"}, {"spaceId", "42"}};
    for (auto _ : state) benchmark::DoNotOptimize(automation::AutomationTable::invocation("layout", query));
}
BENCHMARK(BM_VerbInvocation);

using korvix_app::engine_link::decodeEngineReply;

// A reply carrying a document shaped like the engine's: every window in one
// column, windows on two displays, a configuration with a few rules; written
// as the engine writes it, with sorted keys.
std::string unsortedReplyWith(std::size_t windows) {
    std::string w, g;
    for (std::size_t i = 0; i < windows; ++i) {
        const std::string id = std::to_string(1000 + i);
        const std::string display = i % 2 == 0 ? "1" : "2";
        const std::string x = std::to_string(i * 640);
        if (i > 0) {
            w += ",";
            g += ",";
        }
        w += R"({"id":)" + id + R"(,"appName":"Application )" + std::to_string(i % 40) +
             R"(","bundleId":"com.example.app)" + std::to_string(i % 40) + R"(","focused":)" +
             (i == 0 ? "true" : "false") + R"(,"frame":{"x":)" + x +
             R"(,"y":25,"width":640,"height":775},"workspace":1,"displayId":)" + display + R"(,"floating":false})";
        g += R"({"id":"g)" + id + R"(","windowIds":[)" + id + R"(],"tabbed":false,"focused":)" +
             (i == 0 ? "true" : "false") + R"(,"frame":{"x":)" + x +
             R"(,"y":25,"width":640,"height":775},"displayId":)" + display +
             R"(,"spaceId":3,"axis":"horizontal","visible":true,"workspace":1,"widthRatio":0.5,"heightRatio":1.0,"layoutMode":"strip"})";
    }
    const std::string config =
        R"({"axis":"horizontal","gap":12,"animationMs":180,"focusFollowsMouse":false,"borderEnabled":true,)"
        R"("dimInactive":false,"reducedMotion":false,"trackpadGestures":true,"modifierScroll":false,)"
        R"("enabledDisplays":[],"displayAxes":{"1":"horizontal"},"shortcuts":{"focus-left":["ctrl + alt - h"],)"
        R"("focus-right":["ctrl + alt - l"]},"rules":[{"bundleId":"com.apple.Notes","floating":true}]})";
    return R"({"id":"0F8C2D6A-1B2C-4D3E-8F40-5A6B7C8D9E0F","ok":true,"version":1,"state":{"revision":42,)"
           R"("running":true,"paused":false,"axis":"horizontal","layoutMode":"strip","layoutSlots":4,)"
           R"("capabilities":["fixed-layouts","focus-layout"],"focusWindowId":1000,"undoCount":3,)"
           R"("permissionGranted":true,"windows":[)" +
           w +
           R"(],"displays":[{"id":1,"name":"Built-in","width":1512,"height":982,"axis":"horizontal","enabled":true},)"
           R"({"id":2,"name":"External","width":2560,"height":1440,"axis":"horizontal","enabled":true}],"config":)" +
           config + R"(,"groups":[)" + g + R"(],"notice":{"code":"column-full","serial":5}}})";
}

std::string replyWith(std::size_t windows) {
    return korvix::json::to_compact(korvix::json::parse_value(unsortedReplyWith(windows)).value());
}

void BM_DecodeStateDocument(benchmark::State& state) {
    const std::string line = replyWith(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto reply = decodeEngineReply(line);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_DecodeStateDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CompareEqualStateDocuments(benchmark::State& state) {
    const std::string line = replyWith(static_cast<std::size_t>(state.range(0)));
    const auto a = decodeEngineReply(line).value().state;
    const auto b = decodeEngineReply(line).value().state;
    for (auto _ : state) {
        bool same = a == b;
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_CompareEqualStateDocuments)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The JSON reader alone, for how much of the reading is the document's own.
void BM_ParseStateDocumentOnly(benchmark::State& state) {
    const std::string line = replyWith(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto doc = korvix::json::parse_document(line);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ParseStateDocumentOnly)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The settings model at its limits: 256 rules (every fourth with a title
// pattern), 100 bindings and, for the document, 50 profiles.
settings::AppConfiguration largestConfiguration() {
    settings::AppConfiguration c;
    for (int i = 0; i < 256; ++i) {
        settings::WindowRule rule;
        rule.id = ids::Uuid::random();
        rule.bundleIdentifier = "com.example.app" + std::to_string(i);
        rule.preferredWidth = 0.5;
        if (i % 4 == 0) rule.titleRegex = "^(Inbox|Drafts) \\(" + std::to_string(i) + "\\)";
        c.rules.push_back(rule);
    }
    while (c.shortcuts.size() < 100) c.shortcuts.push_back({"no-such-action-" + std::to_string(c.shortcuts.size()), ""});
    return c;
}

// What every edit of a rule costs: the whole validation, patterns compiled.
void BM_ValidateLargestConfiguration(benchmark::State& state) {
    settings::AppConfiguration c = largestConfiguration();
    c.shortcuts.resize(catalog::ShortcutCatalog::actionNames().size());  // valid bindings only
    for (auto _ : state) benchmark::DoNotOptimize(c.validated());
}
BENCHMARK(BM_ValidateLargestConfiguration)->Unit(benchmark::kMicrosecond);

// What an edit of another setting costs: rules and bindings unchanged.
void BM_ValidateUnchangedRules(benchmark::State& state) {
    settings::AppConfiguration c = largestConfiguration();
    c.shortcuts.resize(catalog::ShortcutCatalog::actionNames().size());
    const settings::AppConfiguration previous = c;
    c.gap = 20;
    for (auto _ : state) benchmark::DoNotOptimize(c.validated(&previous));
}
BENCHMARK(BM_ValidateUnchangedRules)->Unit(benchmark::kMicrosecond);

settings::PersistedSettings largestSettings() {
    settings::PersistedSettings s;
    s.configuration = largestConfiguration();
    s.configuration.shortcuts.resize(catalog::ShortcutCatalog::actionNames().size());
    s.profiles.clear();
    for (int i = 0; i < 50; ++i) {
        s.profiles.push_back(settings::LayoutProfile::make(ids::Uuid::random(), "Profile " + std::to_string(i),
                                                           s.configuration));
    }
    return s;
}

void BM_EncodeSettings(benchmark::State& state) {
    const settings::PersistedSettings s = largestSettings();
    const settings::SettingsRepository repository("/nonexistent");
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = repository.encode(s);
        bytes = encoded->size();
        benchmark::DoNotOptimize(encoded);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSettings)->Unit(benchmark::kMillisecond);

void BM_DecodeSettings(benchmark::State& state) {
    const std::string text = korvix::json::to_compact(largestSettings().encode());
    for (auto _ : state) {
        auto document = coding::parseDocument(text);
        benchmark::DoNotOptimize(settings::PersistedSettings::decode(*document));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeSettings)->Unit(benchmark::kMillisecond);

// A link naming a profile by a name only the folded pass finds, among N profiles.
void BM_FindProfileByFoldedName(benchmark::State& state) {
    std::vector<settings::LayoutProfile> profiles;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        profiles.push_back(settings::LayoutProfile::make(ids::Uuid::random(), "Caf\u00e9 " + std::to_string(i),
                                                         settings::AppConfiguration()));
    }
    const auto selector = *settings::ProfileSelector::make(std::nullopt, "CAFE " + std::to_string(state.range(0) - 1));
    for (auto _ : state) benchmark::DoNotOptimize(settings::ProfileLookup::find(selector, profiles));
}
BENCHMARK(BM_FindProfileByFoldedName)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

// The models behind the views. A state of N windows, one per column, on two
// displays with workspaces, the first half on the active display.
engine_link::EngineState viewState(std::int64_t windows) {
    engine_link::EngineState s;
    s.running = true;
    s.axis = "horizontal";
    for (std::int64_t display : {1, 2}) {
        engine_link::EngineState::Display d;
        d.id = display;
        d.name = display == 1 ? "Built-in" : "Studio";
        d.x = display == 1 ? 0 : 1512;
        d.y = 0;
        d.width = display == 1 ? 1512 : 2560;
        d.height = display == 1 ? 982 : 1440;
        d.active = display == 1;
        d.workspace = 1;
        s.displays.push_back(d);
    }
    s.groups.emplace();
    const std::vector<std::string> apps = {"Safari", "Xcode", "Mail", "Notes", "Terminal", "Music", "Finder"};
    for (std::int64_t i = 0; i < windows; ++i) {
        engine_link::EngineState::ManagedWindow w;
        w.id = 1000 + i;
        w.appName = apps[static_cast<std::size_t>(i) % apps.size()];
        w.bundleId = "com.example." + w.appName;
        w.focused = i == windows / 4;
        w.displayId = i < windows / 2 ? 1 : 2;
        w.workspace = 1 + i % 3;
        s.windows.push_back(w);
        engine_link::EngineState::Group g;
        g.id = "g" + std::to_string(i);
        g.windowIds = {w.id};
        g.focused = w.focused;
        g.displayId = *w.displayId;
        g.workspace = w.workspace;
        g.frame = {static_cast<double>((i % (windows / 2 + 1)) * 760), 25, 750, 900};
        s.groups->push_back(g);
    }
    return s;
}

void BM_StripModelFromState(benchmark::State& state) {
    const engine_link::EngineState s = viewState(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(strip::StripModel::make(&s, 8));
}
BENCHMARK(BM_StripModelFromState)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What the overview does when it opens or titles arrive: every window's row.
void BM_WindowSearchEntries(benchmark::State& state) {
    const engine_link::EngineState s = viewState(state.range(0));
    overview::WindowSearch::Titles titles;
    for (const auto& w : s.windows) titles[w.id] = "Document " + std::to_string(w.id) + " \u2013 " + w.appName;
    const auto displayName = [](std::int64_t id) { return id == 1 ? std::string("Built-in") : std::string("Studio"); };
    for (auto _ : state) {
        overview::WindowSearchIndex index(overview::WindowSearch::entries(&s, titles, displayName, {{2, "Mail"}}));
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_WindowSearchEntries)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What every keystroke in the overview's search field costs.
void BM_WindowSearchKeystroke(benchmark::State& state, std::string query) {
    const engine_link::EngineState s = viewState(state.range(0));
    overview::WindowSearch::Titles titles;
    for (const auto& w : s.windows) titles[w.id] = "Document " + std::to_string(w.id) + " \u2013 " + w.appName;
    const overview::WindowSearchIndex index(
        overview::WindowSearch::entries(&s, titles, [](std::int64_t) { return std::string("Display"); }, {}));
    for (auto _ : state) benchmark::DoNotOptimize(index.matches(query));
}
BENCHMARK_CAPTURE(BM_WindowSearchKeystroke, one_letter, std::string("s"))->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowSearchKeystroke, three_words, std::string("saf doc 10"))->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowSearchKeystroke, accented_miss, std::string("CAF\u00c9 z"))->Arg(1000)->Unit(benchmark::kMicrosecond);

// A keystroke in the open overview as the user types "saf" letter by letter
// (each step a new query): the ranked results, the highlight and the
// announcements the views redraw from.
void BM_OverviewModelKeystroke(benchmark::State& state) {
    const engine_link::EngineState s = viewState(state.range(0));
    overview::OverviewModel model;
    auto strip = strip::StripModel::make(&s, 8);
    overview::WindowSearch::Titles titles;
    for (const auto& w : s.windows) titles[w.id] = "Document " + std::to_string(w.id) + " \u2013 " + w.appName;
    model.load(*strip, titles);
    model.beginSearch(&s, [](std::int64_t) { return std::string("Display"); }, {});
    std::size_t redraws = 0;
    auto connection = model.changed.connect([&](overview::OverviewModel::Field) { ++redraws; });
    const std::vector<std::string> typing = {"s", "sa", "saf"};
    std::size_t next = 0;
    for (auto _ : state) {
        model.setQuery(typing[next]);
        next = (next + 1) % typing.size();
    }
    benchmark::DoNotOptimize(redraws);
}
BENCHMARK(BM_OverviewModelKeystroke)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Opening the overview's model: the map, the search entries and their index.
void BM_OverviewModelOpening(benchmark::State& state) {
    const engine_link::EngineState s = viewState(state.range(0));
    auto strip = strip::StripModel::make(&s, 8);
    overview::OverviewModel model;
    for (auto _ : state) {
        model.load(*strip, {});
        model.beginSearch(&s, [](std::int64_t) { return std::string("Display"); }, {});
        auto map = overview::OverviewMap::make(model.strip(), model.titles(), {1512, 860});
        benchmark::DoNotOptimize(map);
        model.endSearch();
    }
}
BENCHMARK(BM_OverviewModelOpening)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What the tab strips and the minimap need for one state: every tenth column
// tabbed with a second window.
void BM_OverlayPlan(benchmark::State& state) {
    engine_link::EngineState s = viewState(state.range(0));
    for (std::size_t i = 0; i + 1 < s.groups->size(); i += 10) {
        auto& g = (*s.groups)[i];
        g.tabbed = true;
        g.windowIds.push_back((*s.groups)[i + 1].windowIds.front());
    }
    workspace_overlays::OverlayInputs inputs;
    inputs.minimapVisible = true;
    inputs.minimapClickable = true;
    ports::Screen main;
    main.displayID = 1;
    main.frame = {0, 0, 1512, 982};
    main.visibleFrame = {0, 0, 1512, 950};
    inputs.screens = {main};
    for (auto _ : state) benchmark::DoNotOptimize(workspace_overlays::OverlayPlan::make(&s, inputs));
}
BENCHMARK(BM_OverlayPlan)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What every keystroke in the settings window's search field costs, through
// the application's own localiser (English) and through a plain function.
void BM_SettingsIndexSearch(benchmark::State& state, std::string query, bool sharedLocalizer) {
    const catalog::Localize localize = sharedLocalizer ? catalog::Localize([](std::string_view key) { return localization::L(key); })
                                                       : catalog::Localize(benchLocalize);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings_index::SettingsIndex::search(query, localize, settings::LayoutMode::strip));
}
BENCHMARK_CAPTURE(BM_SettingsIndexSearch, one_letter, std::string("d"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SettingsIndexSearch, dock, std::string("dock"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SettingsIndexSearch, three_finger, std::string("three finger"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SettingsIndexSearch, dock_localizer, std::string("dock"), true)->Unit(benchmark::kMicrosecond);

// All the settings window decides on a keystroke: the hits (once), the two
// sidebar groups and where following the search goes.
void BM_SettingsSearchKeystroke(benchmark::State& state, std::string query) {
    using settings_index::SettingsSectionID;
    const catalog::Localize localize = [](std::string_view key) { return localization::L(key); };
    for (auto _ : state) {
        const auto hits = settings_index::SettingsIndex::search(query, localize, settings::LayoutMode::strip);
        benchmark::DoNotOptimize(settings_window::shownSections(
            {SettingsSectionID::general, SettingsSectionID::layout, SettingsSectionID::shortcuts}, query, hits));
        benchmark::DoNotOptimize(
            settings_window::shownSections({SettingsSectionID::apps, SettingsSectionID::profiles}, query, hits));
        benchmark::DoNotOptimize(settings_window::followSearch(query, hits, SettingsSectionID::shortcuts));
    }
}
BENCHMARK_CAPTURE(BM_SettingsSearchKeystroke, dock, std::string("dock"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SettingsSearchKeystroke, three_finger, std::string("three finger"))->Unit(benchmark::kMicrosecond);

// A keystroke in the Shortcuts pane's filter: the rows of the five groups and
// the empty-state test over the default bindings.
void BM_ShortcutsFilterKeystroke(benchmark::State& state, std::string filter) {
    const auto& bindings = catalog::ShortcutCatalog::defaultBindings();
    const catalog::Localize localize = [](std::string_view key) { return localization::L(key); };
    for (auto _ : state) {
        for (std::size_t g = 0; g < coding::EnumWords<catalog::ShortcutGroup>::words.size(); ++g)
            benchmark::DoNotOptimize(
                shortcut_editor::ShortcutRows::rows(catalog::ShortcutGroup(g), bindings, filter, localize));
        benchmark::DoNotOptimize(shortcut_editor::ShortcutRows::nothingMatches(bindings, filter, localize));
    }
}
BENCHMARK_CAPTURE(BM_ShortcutsFilterKeystroke, letter, std::string("h"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShortcutsFilterKeystroke, miss, std::string("zzz"))->Unit(benchmark::kMicrosecond);

}  // namespace
using korvix::bench::IdleEngine;

// Two replies of the same windows that differ in the focused one and carry no
// revision, so each apply is a change.
std::pair<std::string, std::string> alternatingReplies(std::size_t windows) {
    std::string first = replyWith(windows);
    first.erase(first.find(R"("revision":42,)"), std::string(R"("revision":42,)").size());
    std::string second = first;
    const std::string focused = R"("focused":true)", unfocused = R"("focused":false)";
    // Windows and groups: the first loses the focus, the second takes it.
    for (int i = 0; i < 2; ++i) {
        const auto at = second.find(focused);
        second.replace(at, focused.size(), unfocused);
        const auto next = second.find(unfocused, at + unfocused.size());
        second.replace(next, unfocused.size(), focused);
    }
    return {first, second};
}

void BM_ApplyStateDocumentToStore(benchmark::State& state) {
    char folder[] = "/tmp/korvix-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    runtime::ManualScheduler scheduler;
    store::AppEnvironment environment;
    environment.executor = &scheduler;
    environment.clock = &scheduler;
    environment.engine = std::make_shared<IdleEngine>();
    auto app = store::AppStore::make(folder, environment);
    const auto [first, second] = alternatingReplies(static_cast<std::size_t>(state.range(0)));
    bool which = false;
    for (auto _ : state) {
        auto reply = decodeEngineReply((which = !which) ? first : second);
        app->apply(std::move(reply.value().state));
        scheduler.runUntilIdle();
    }
    app.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ApplyStateDocumentToStore)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
