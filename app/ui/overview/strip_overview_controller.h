#pragma once
// Opens and closes the strip overview: on the display the user works on
// (the focused strip's, else the pointer's), with the current strip as its
// map, every window of the engine's state to search, and the workspace keys.
// Window titles are read in the background through the store's environment
// and shown only in the opening they were read for. Choosing a window closes
// the overview and focuses the window; a workspace key switches to it. With
// the engine off or paused nothing opens and the "off" notice shows.
//
// Its state is explicit: closed, open, or closing (fading out). A toggle
// closes an open overview and opens any other, so pressing the hot key again
// while it fades out brings it straight back.

#include <QPointer>
#include <cstdint>
#include <memory>

#include "app/core/overview/overview_model.h"
#include "app/core/runtime/task.h"
#include "app/core/store/service_interfaces.h"
#include "app/ui/overlays/overlay_context.h"

namespace korvix_ui::overview {

class OverviewPanel;
class StripOverviewView;

class StripOverviewController final : public korvix_app::store::StripOverviewPresenting,
                                      public std::enable_shared_from_this<StripOverviewController> {
public:
    enum class Phase : std::uint8_t { closed, open, closing };
    // The gap between columns the overview's strip is laid out with.
    static constexpr double stripGap = 8;

    static std::shared_ptr<StripOverviewController> make(overlays::OverlayContext context);
    ~StripOverviewController() override;

    bool isShowing() const override { return phase_ == Phase::open; }
    void close() override;
    void toggle(korvix_app::store::AppStore& store) override;
    void hide() override;

    Phase phase() const { return phase_; }
    korvix_app::overview::OverviewModel& model() { return model_; }
    OverviewPanel* panel() const;
    StripOverviewView* view() const;

private:
    explicit StripOverviewController(overlays::OverlayContext context);
    void open(korvix_app::store::AppStore& store);
    void installActions(korvix_app::store::AppStore& store);
    OverviewPanel* makePanel();
    void fetchTitles(korvix_app::store::AppStore& store);
    void release();

    overlays::OverlayContext context_;
    korvix_app::overview::OverviewModel model_;
    QPointer<OverviewPanel> panel_;
    QPointer<StripOverviewView> view_;
    Phase phase_ = Phase::closed;
    // Each opening has its own number: late titles and reveals of an earlier
    // opening are dropped.
    std::uint64_t opening_ = 0;
    korvix_app::runtime::TaskHandle<void> titleTask_;
};

}  // namespace korvix_ui::overview
