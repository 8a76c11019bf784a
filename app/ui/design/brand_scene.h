#pragma once
// The brand backdrop: a row of window panes on a horizon with the current
// pane lifted and outlined in the brand blue. Each time it comes on screen
// the row glides half a pane into place (4 s); while its window is the key
// window the row leans gently towards the pointer, easing there in 0.35 s and
// back to rest when the pointer leaves. Under reduced motion it stands still.
// It mirrors in a right-to-left layout. Decorative: hidden from accessibility.
//
//   BrandScene::Options options;
//   options.panes = 7;
//   options.focus = 1;
//   options.clearShare = 0;
//   options.centreShare = 0.5;
//   auto* hero = new BrandScene(options, parent);

#include <QWidget>
#include <cstdint>
#include <optional>

#include "app/core/brand/brand_scene_geometry.h"
#include "app/ui/motion/tween.h"
#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::design {

class BrandScene : public QWidget {
    Q_OBJECT

public:
    struct Options {
        std::int64_t panes = 7;
        double focus = 1;                   // fractions place the row between panes
        bool compact = false;
        std::optional<double> clearShare;   // none: 0.3 compact, 0.49 otherwise
        std::optional<double> centreShare;  // none: 0.66 compact, 0.76 otherwise
    };

    explicit BrandScene(Options options, QWidget* parent = nullptr);

    // Moves the row to another pane: it glides there (at once under reduced
    // motion, or when `animated` is false).
    void setFocusPane(double focus, bool animated = true);
    // The focus the row is drawn at, mid-glide included.
    double shownFocus() const { return shownFocus_; }
    const Options& options() const { return options_; }
    korvix_app::brand::PointerOffset pointer() const { return pointer_; }
    double settle() const { return settle_; }

    // Paints the scene with explicit inputs (for drawings and benchmarks).
    static void paint(QPainter& painter, const QRectF& rect, const korvix_app::brand::BrandSceneInput& input,
                      const theme::Appearance& look, bool rightToLeft);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool reduced() const;
    void leanTowards(korvix_app::brand::PointerOffset offset);

    Options options_;
    korvix_app::brand::PointerOffset pointer_;
    double settle_ = 0;
    double shownFocus_ = 0;
    motion::Tween entrance_;
    motion::Tween focusGlide_;
    motion::Tween lean_;
};

// The application's mark: a rounded tile of dark columns with the middle one
// lifted out of the row in the brand blue. `size` x `size` points; from 48
// points up the lifted column has a gradient and a shadow. Decorative.
class LiftMark : public QWidget {
    Q_OBJECT

public:
    explicit LiftMark(double size, QWidget* parent = nullptr);
    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

}  // namespace korvix_ui::design
