#pragma once
// The shortcut cheat sheet as a plain window: the user's shortcuts by group,
// each title with its key caps, all plain text. One toggle shows it, the
// next hides it; it hides itself after 12 seconds, has a close button and
// never takes the keyboard focus.

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/core/store/service_interfaces.h"

namespace korvix_ui::overlays {

class CheatSheetWindow final : public korvix_app::store::CheatSheetPresenting {
public:
    static constexpr int autoHideMilliseconds = 12'000;

    CheatSheetWindow();
    ~CheatSheetWindow() override;

    void toggle(const std::vector<korvix_app::settings::ShortcutBinding>& bindings, bool reducedMotion,
                const korvix_app::engine_link::EngineState* state, std::function<void()> onVisibilityChange) override;
    void hide() override;

    // The sheet while it shows; none otherwise.
    QWidget* window() const { return window_.get(); }

private:
    void show(const std::vector<korvix_app::settings::ShortcutBinding>& bindings);

    std::unique_ptr<QWidget> window_;
    QTimer autoHide_;
    std::function<void()> onVisibilityChange_;
};

}  // namespace korvix_ui::overlays
