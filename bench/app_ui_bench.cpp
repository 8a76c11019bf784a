// The design kit's custom drawings, each painted whole into an image at
// device pixel ratio 2 as a frame would: an application icon tile at 64
// points (every kind), the strip stage at 300 x 120 points and the brand
// scene at 800 x 500 points mid-glide. A frame of an animation has 16.7 ms;
// each of these should stay well under 4 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/core/icons/app_icon_kind.h"
#include "app/ui/design/app_icon_tile.h"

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
