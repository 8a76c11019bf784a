#pragma once
// A small animated strip of six sample windows: while its window is the key
// window (and motion is not reduced) the focus walks from column to column
// every 1.6 s, ten moves a run, and the strip scrolls along; a click on a
// window focuses it and ends the walk for good. It draws through the strip
// stage; its timer runs on the animation driver's executor.
//
//   auto* demo = new StripDemo({.vertical = false, .iconSize = 20, .autoplays = true, .branded = true});

#include <QWidget>
#include <optional>

#include "app/core/onboarding/strip_demo_autoplay.h"
#include "app/core/runtime/delayed_job.h"
#include "app/core/signals/signal.h"

namespace korvix_ui::design {
class StripStage;
}

namespace korvix_ui::onboarding {

class StripDemo final : public QWidget {
public:
    struct Options {
        bool vertical = false;
        double iconSize = 20;
        bool showsNames = false;
        bool autoplays = true;
        bool branded = true;
    };

    explicit StripDemo(Options options, QWidget* parent = nullptr);

    void setVertical(bool vertical);
    // Looks again at what allows the walk (reduced motion may have changed).
    void refreshPlayback();

    const korvix_app::onboarding::StripDemoAutoplay& autoplay() const { return autoplay_; }
    bool playing() const { return step_.pending(); }
    design::StripStage* stage() const { return stage_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Gate {
        bool touched = false;
        bool reduced = false;
        bool key = false;
        friend bool operator==(const Gate&, const Gate&) = default;
    };
    Gate gate() const;
    void scheduleMove(int made);
    void showFocus();

    Options options_;
    korvix_app::onboarding::StripDemoAutoplay autoplay_;
    design::StripStage* stage_ = nullptr;
    korvix_app::runtime::DelayedJob step_;
    std::optional<Gate> gate_;
};

}  // namespace korvix_ui::onboarding
