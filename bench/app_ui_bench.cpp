// The design kit's custom drawings, each painted whole into an image at
// device pixel ratio 2 as a frame would: an application icon tile at 64
// points (every kind), the strip stage at 300 x 120 points and the brand
// scene at 800 x 500 points mid-glide. A frame of an animation has 16.7 ms;
// each of these should stay well under 4 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/core/brand/brand_scene_geometry.h"
#include "app/core/icons/app_icon_kind.h"
#include "app/core/strip/strip_model.h"
#include "app/ui/design/app_icon_tile.h"
#include "app/ui/design/brand_scene.h"
#include "app/ui/design/strip_stage.h"
#include "app/ui/theme/design_tokens.h"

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

}  // namespace

int main(int argc, char** argv) {
    // Drawn offscreen: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
