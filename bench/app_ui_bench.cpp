// The design kit's custom drawings, each painted whole into an image at
// device pixel ratio 2 as a frame would: an application icon tile at 64
// points (every kind), the strip stage at 300 x 120 points and the brand
// scene at 800 x 500 points mid-glide. A frame of an animation has 16.7 ms;
// each of these should stay well under 4 ms, as should the Layout pane's
// preview (480 x 156 points). Then the overlays: presenting
// a panel already shown at its frame (which must do nothing: the "work"
// counter stays 0), a whole fade in and out in virtual time, and one frame
// of the change notice and of the cheat sheet painted whole. Then the
// settings window: opening it to its first picture (under 100 ms), and a
// keystroke in its search. Then the strip overview and the tab strips and
// minimap at a thousand windows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <stdlib.h>

#include <filesystem>

#include "app/core/brand/brand_scene_geometry.h"
#include "app/core/icons/app_icon_kind.h"
#include "app/core/strip/strip_model.h"
#include "app/ui/design/app_icon_tile.h"
#include "app/ui/design/brand_scene.h"
#include "app/ui/design/strip_stage.h"
#include "app/ui/layout_pane/layout_preview_view.h"
#include "app/core/runtime/manual_scheduler.h"
#include "app/core/settings/app_configuration.h"
#include "app/ui/motion/animation_driver.h"
#include "app/ui/settings/settings_shell.h"
#include "app/ui/settings/settings_window.h"
#include "app/core/defaults/user_defaults.h"
#include "app/core/store/app_store.h"
#include "app/ui/overlays/change_notice_view.h"
#include "app/ui/overlays/cheat_sheet_view.h"
#include "app/ui/overlays/hud_panel.h"
#include "app/ui/overlays/overlay_root.h"
#include "app/ui/theme/design_tokens.h"
#include "app/ui/overview/strip_overview_controller.h"
#include "app/ui/overview/strip_overview_view.h"
#include "app/ui/workspace_overlays/workspace_overlays.h"
#include "app/ui/runtime/application.h"

namespace {

using namespace korvix_ui::design;

QImage benchCanvas(QSize size) {
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    return image;
}

void BM_AppIconTile64(benchmark::State& state) {
    const auto kind = korvix_app::icons::allAppIconKinds[state.range(0)];
    QImage image = benchCanvas(QSize(64, 64));
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        AppIconTile{kind, "macwindow", 64}.paint(painter, QRectF(0, 0, 64, 64));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_AppIconTile64)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// The first time a tile is drawn, before the cache serves it.
void BM_AppIconTile64Uncached(benchmark::State& state) {
    const auto kind = korvix_app::icons::allAppIconKinds[state.range(0)];
    QImage image = benchCanvas(QSize(64, 64));
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        AppIconTile{kind, "macwindow", 64}.draw(painter, QRectF(0, 0, 64, 64));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_AppIconTile64Uncached)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

void BM_StripStage300x120(benchmark::State& state) {
    korvix_ui::design::StripStage::Options options;
    options.iconSize = 24;
    options.showsNames = true;
    options.branded = state.range(0) == 1;
    korvix_ui::design::StripStage stage(korvix_app::strip::StripModel::sample(false, 2), options);
    stage.resize(300, 120);
    QImage image = benchCanvas(QSize(300, 120));
    for (auto _ : state) {
        image.fill(Qt::transparent);
        stage.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_StripStage300x120)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The Layout pane's preview, 480 x 156 points, painted whole: the strip (0),
// the grid of four (1) and three columns (2). Under 4 ms each.
void BM_LayoutPreviewRepaint(benchmark::State& state) {
    using korvix_app::settings::LayoutAxis;
    using korvix_app::settings::LayoutMode;
    const LayoutMode modes[] = {LayoutMode::strip, LayoutMode::grid, LayoutMode::columns};
    const korvix_app::layout_pane::LayoutPreview preview{modes[state.range(0)], state.range(0) == 2 ? 3 : 4,
                                                        LayoutAxis::horizontal, 12, 12};
    korvix_ui::layout_pane::LayoutPreviewView view(preview);
    view.resize(480, korvix_ui::layout_pane::LayoutPreviewView::height);
    QImage image = benchCanvas(view.size());
    for (auto _ : state) {
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LayoutPreviewRepaint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_BrandScene800x500(benchmark::State& state) {
    korvix_app::brand::BrandSceneInput input;
    input.panes = 7;
    input.focus = 1;
    input.clearShare = 0;
    input.centreShare = 0.5;
    input.settle = 0.5;
    input.pointer = {0.3, -0.2};
    QImage image = benchCanvas(QSize(800, 500));
    const auto look = korvix_ui::theme::Appearance::light();
    for (auto _ : state) {
        QPainter painter(&image);
        korvix_ui::design::BrandScene::paint(painter, QRectF(0, 0, 800, 500), input, look, false);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BrandScene800x500)->Unit(benchmark::kMicrosecond);

void BM_LiftMark(benchmark::State& state) {
    const double size = double(state.range(0));
    QImage image = benchCanvas(QSize(int(size), int(size)));
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        korvix_ui::design::LiftMark::paint(painter, QRectF(0, 0, size, size));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LiftMark)->Arg(30)->Arg(128)->Unit(benchmark::kMicrosecond);

// The overlays run their fades on virtual time here, so a fade's cost is its
// frames' work alone.
struct VirtualTime {
    korvix_app::runtime::ManualScheduler scheduler;
    VirtualTime() { korvix_ui::motion::AnimationDriver::install(scheduler, scheduler); }
    ~VirtualTime() { korvix_ui::motion::AnimationDriver::uninstall(); }
};

korvix_ui::overlays::HUDPanel::Options noticeOptions() {
    return {"overlay.change", "Change", 22, korvix_ui::overlays::WindowLevel::floating + 3, false, true};
}

void BM_PresentShownPanelAtItsFrame(benchmark::State& state) {
    VirtualTime time;
    korvix_ui::overlays::HUDPanel panel(noticeOptions());
    const QRect frame(600, 700, 240, 44);
    panel.present(frame, true);
    time.scheduler.advanceBy(std::chrono::seconds(1));
    const auto before = panel.work();
    for (auto _ : state) panel.present(frame, false);
    state.counters["work"] = double(panel.work() - before);
}
BENCHMARK(BM_PresentShownPanelAtItsFrame);

void BM_PanelFadeInAndOut(benchmark::State& state) {
    VirtualTime time;
    korvix_ui::overlays::HUDPanel panel(noticeOptions());
    const QRect frame(600, 700, 240, 44);
    for (auto _ : state) {
        panel.present(frame, false);
        time.scheduler.advanceBy(std::chrono::milliseconds(300));
        panel.dismiss(false);
        time.scheduler.advanceBy(std::chrono::milliseconds(300));
    }
}
BENCHMARK(BM_PanelFadeInAndOut)->Unit(benchmark::kMicrosecond);

void BM_ChangeNoticeFrame(benchmark::State& state) {
    korvix_ui::overlays::HUDPanel panel(noticeOptions());
    auto* root = new korvix_ui::overlays::OverlayRoot(22, false);
    auto* view = new korvix_ui::overlays::ChangeNoticeView;
    view->setEvent({korvix_app::notices::ChangeHUDEvent::Profile{"Work"},
                    korvix_app::notices::ChangeHUDEvent::DockNote::changed});
    view->setLanding(0.5);
    root->setContent(view);
    panel.install(root);
    panel.resize(260, 44);
    QImage image = benchCanvas(QSize(260, 44));
    for (auto _ : state) {
        image.fill(Qt::transparent);
        panel.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChangeNoticeFrame)->Unit(benchmark::kMicrosecond);

void BM_CheatSheetFrame(benchmark::State& state) {
    korvix_ui::overlays::HUDPanel panel(
        {"overlay.cheatsheet", "Shortcut cheat sheet", 18, korvix_ui::overlays::WindowLevel::floating + 2, false, false});
    auto* root = new korvix_ui::overlays::OverlayRoot(18, false);
    auto* sheet = new korvix_ui::overlays::CheatSheetView({});
    root->setContent(sheet);
    panel.install(root);
    sheet->load(korvix_app::settings::AppConfiguration::defaultShortcuts(), 760);
    panel.resize(760, sheet->naturalHeight());
    QImage image = benchCanvas(panel.size());
    for (auto _ : state) {
        image.fill(Qt::transparent);
        panel.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CheatSheetFrame)->Unit(benchmark::kMicrosecond);

// The settings window, from nothing to its first picture: the window, the
// shell and the pane of the section (General is empty until its pane lands;
// Shortcuts builds a row per bindable action), then one paint. And a
// keystroke in its search field, with the sidebar and the detail following.
struct SettingsBench {
    char folder[32] = "/tmp/korvix-bench-XXXXXX";
    korvix_app::runtime::ManualScheduler scheduler;
    std::shared_ptr<korvix_app::store::AppStore> store;
    korvix_app::defaults::MemoryUserDefaults defaults;

    SettingsBench() {
        if (::mkdtemp(folder) == nullptr) return;
        korvix_app::store::AppEnvironment environment;
        environment.executor = &scheduler;
        environment.clock = &scheduler;
        store = korvix_app::store::AppStore::make(folder, environment);
        korvix_ui::motion::AnimationDriver::install(scheduler, scheduler);
        korvix_ui::motion::AnimationDriver::setFinishImmediately(true);
    }
    ~SettingsBench() {
        korvix_ui::motion::AnimationDriver::setFinishImmediately(false);
        korvix_ui::motion::AnimationDriver::uninstall();
        store.reset();
        std::filesystem::remove_all(folder);
    }
    static korvix_ui::settings::WindowPlacement placement() {
        korvix_ui::settings::WindowPlacement p;
        p.toDesktop = [](const korvix_app::geometry::Rect& r) { return QRect(int(r.x), int(r.y), int(r.width), int(r.height)); };
        p.toAppKit = [](const QRect& r) {
            return korvix_app::geometry::Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())};
        };
        return p;
    }
};

void BM_OpenSettingsWindow(benchmark::State& state) {
    SettingsBench bench;
    if (!bench.store) {
        state.SkipWithError("no scratch folder");
        return;
    }
    bench.store->setSelectedSection(korvix_app::settings_index::SettingsSectionID(state.range(0)));
    QImage image = benchCanvas(korvix_ui::settings::SettingsWindow::contentSize);
    for (auto _ : state) {
        korvix_ui::settings::SettingsWindow window(*bench.store, {}, {}, {}, SettingsBench::placement(), &bench.defaults);
        window.show();
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        window.close();
        bench.scheduler.runUntilIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSettingsWindow)
    ->Arg(int(korvix_app::settings_index::SettingsSectionID::general))
    ->Arg(int(korvix_app::settings_index::SettingsSectionID::shortcuts))
    ->Unit(benchmark::kMillisecond);

void BM_SettingsSearchKeystrokeInWindow(benchmark::State& state) {
    SettingsBench bench;
    if (!bench.store) {
        state.SkipWithError("no scratch folder");
        return;
    }
    korvix_ui::settings::SettingsShell shell(*bench.store, {});
    shell.resize(korvix_ui::settings::SettingsWindow::contentSize);
    shell.show();
    QCoreApplication::processEvents();
    bool which = false;
    for (auto _ : state) {
        // "doc" and "dock" in turn: the sidebar keeps its rows, the highlight moves.
        bench.store->settingsNavigation().setSearch((which = !which) ? "doc" : "dock");
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_SettingsSearchKeystrokeInWindow)->Unit(benchmark::kMicrosecond);

// The strip overview and the overlays over the managed windows with a
// thousand windows: opening the overview to its first picture (model, map
// layout and one paint; under 16 ms), a keystroke in its search with the
// result list following (under 1 ms), and the overlays' update for a state
// they already show (under 50 us, presenting no panel).
class BenchScreens final : public korvix_app::ports::ScreensPort {
public:
    std::vector<korvix_app::ports::Screen> screens() override {
        return {{1, "Built-in", {0, 0, 1512, 982}, {0, 0, 1512, 950}, 2}};
    }
    korvix_app::ports::OnlineDisplays onlineDisplayList() override { return {}; }
    korvix_app::geometry::Point mouseLocation() override { return {10, 10}; }
};

// A thousand windows, one a column, every tenth column tabbed with a second
// window, on display 1.
korvix_app::engine_link::EngineState thousandWindows() {
    using korvix_app::engine_link::EngineState;
    EngineState s;
    s.running = true;
    s.axis = "horizontal";
    EngineState::Display d;
    d.id = 1;
    d.name = "Built-in";
    d.width = 1512;
    d.height = 982;
    d.active = true;
    d.workspace = 1;
    s.displays = {d};
    s.groups.emplace();
    const std::vector<std::string> apps = {"Safari", "Xcode", "Mail", "Notes", "Terminal", "Music", "Finder"};
    for (std::int64_t i = 0; i < 1000; ++i) {
        EngineState::ManagedWindow w;
        w.id = 1000 + i;
        w.appName = apps[std::size_t(i) % apps.size()];
        w.bundleId = "com.apple." + w.appName;
        w.focused = i == 500;
        w.displayId = 1;
        w.frame = EngineState::Frame{double(i * 760), 60, 750, 900};
        s.windows.push_back(w);
    }
    for (std::int64_t i = 0; i < 1000; ++i) {
        EngineState::Group g;
        g.id = "g" + std::to_string(i);
        g.windowIds = {1000 + i};
        if (i % 10 == 0 && i + 1 < 1000) {
            g.tabbed = true;
            g.windowIds.push_back(1000 + i + 1);
            ++i;
        }
        g.focused = g.windowIds.front() <= 1500 && 1500 <= g.windowIds.back();
        g.displayId = 1;
        g.frame = {double((g.windowIds.front() - 1000) * 760), 32, 750, 900};
        s.groups->push_back(g);
    }
    return s;
}

struct OverviewBench : SettingsBench {
    BenchScreens screens;
    korvix_ui::overlays::OverlayContext context() {
        korvix_ui::overlays::OverlayContext c;
        c.screens = &screens;
        c.clock = &scheduler;
        c.executor = &scheduler;
        c.pointer = [] { return korvix_app::geometry::Point{10, 10}; };
        return c;
    }
};

void BM_OpenStripOverview(benchmark::State& state) {
    OverviewBench bench;
    if (!bench.store) {
        state.SkipWithError("no scratch folder");
        return;
    }
    bench.store->live().set(thousandWindows());
    auto controller = korvix_ui::overview::StripOverviewController::make(bench.context());
    QImage image = benchCanvas(QSize(1512, 950));
    for (auto _ : state) {
        controller->toggle(*bench.store);
        controller->view()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        controller->hide();
        bench.scheduler.runUntilIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenStripOverview)->Unit(benchmark::kMillisecond);

void BM_StripOverviewKeystroke(benchmark::State& state) {
    const bool paint = state.range(0) == 1;
    OverviewBench bench;
    if (!bench.store) {
        state.SkipWithError("no scratch folder");
        return;
    }
    bench.store->live().set(thousandWindows());
    auto controller = korvix_ui::overview::StripOverviewController::make(bench.context());
    controller->toggle(*bench.store);
    bench.scheduler.runUntilIdle();  // revealed
    QCoreApplication::processEvents();
    const std::vector<std::string> typing = {"s", "sa", "saf"};
    std::size_t next = 0;
    for (auto _ : state) {
        controller->model().setQuery(typing[next]);
        next = (next + 1) % typing.size();
        if (paint) QCoreApplication::sendPostedEvents();
    }
    controller->hide();
}
BENCHMARK(BM_StripOverviewKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WorkspaceOverlaysUnchangedUpdate(benchmark::State& state) {
    OverviewBench bench;
    korvix_ui::workspace_overlays::WorkspaceOverlays overlays(bench.context(), [](std::int64_t) {});
    overlays.setControls(korvix_app::store::MinimapControls{[] {}, [] {}, [] {}, [](std::int64_t, std::int64_t) {}, {}});
    const auto s = thousandWindows();
    const korvix_app::store::WindowTitles titles{{1000, "Start"}, {1001, "Inbox"}};
    overlays.update(&s, true, true, titles);
    bench.scheduler.runUntilIdle();
    const auto presents = overlays.presents();
    for (auto _ : state) overlays.update(&s, true, true, titles);
    if (overlays.presents() != presents) state.SkipWithError("an unchanged update presented a panel");
    state.counters["tab strips"] = double(overlays.tabs().size());
}
BENCHMARK(BM_WorkspaceOverlaysUnchangedUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Drawn offscreen: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    korvix_ui::runtime::Application application(argc, argv);
    // The offscreen platform says so at each fade frame; it is not news here.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.startsWith("This plugin does not support")) standard(type, context, message);
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
