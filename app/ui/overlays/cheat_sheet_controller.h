#pragma once
// The shortcut cheat sheet on screen: centred on the display the user works
// on, above the tutorial's coach panel when it would cover it, never taking
// the keyboard focus. One gesture shows it, the same gesture hides it; it
// hides itself after 12 seconds unless VoiceOver runs. While it shows, the
// minimap stays away (the shared overlay frames say so).

#include <functional>
#include <memory>

#include "app/core/store/service_interfaces.h"
#include "app/ui/overlays/overlay_context.h"

namespace korvix_ui::overlays {

class CheatSheetView;
class HUDPanel;
class OverlayRoot;

class CheatSheetController final : public korvix_app::store::CheatSheetPresenting {
public:
    static constexpr double autoHideSeconds = 12;
    enum class Phase : std::uint8_t { hidden, showing, hiding };

    explicit CheatSheetController(OverlayContext context);
    ~CheatSheetController() override;

    // Shows the sheet unless it shows; a sheet fading out comes back. The
    // decision is the sheet's own state, never how opaque the panel is.
    void toggle(const std::vector<korvix_app::settings::ShortcutBinding>& bindings, bool reducedMotion,
                const korvix_app::engine_link::EngineState* state, std::function<void()> onVisibilityChange) override;
    // Starts hiding the sheet (the close button, the auto-hide, quitting).
    void hide() override;

    Phase phase() const { return phase_; }
    HUDPanel* panel() const { return panel_; }
    CheatSheetView* view() const { return view_; }

private:
    void show(const std::vector<korvix_app::settings::ShortcutBinding>& bindings, bool reducedMotion,
              const korvix_app::engine_link::EngineState* state);
    void makePanel();
    void visibilityChanged(bool visible);
    void release();

    OverlayContext context_;
    std::function<void()> onVisibilityChange_;
    HUDPanel* panel_ = nullptr;
    OverlayRoot* root_ = nullptr;
    CheatSheetView* view_ = nullptr;
    Phase phase_ = Phase::hidden;
    bool reducedSetting_ = false;
    korvix_app::runtime::TimerId autoHide_;
    std::shared_ptr<CheatSheetController*> self_;
};

}  // namespace korvix_ui::overlays
