#pragma once
// The change notice's pill: the glyph of the change in a tinted ring, the
// headline (shortened in the middle when it must) and the detail (shortened
// at its end). Painted as one element, labelled with the sentence it would
// be spoken as. While it lands it stands 8 points lower at 0.94 of its size.

#include <QWidget>

#include "app/core/notices/change_hud_event.h"

namespace korvix_ui::overlays {

class ChangeNoticeView final : public QWidget {
public:
    static constexpr double leadingPadding = 8;
    static constexpr double trailingPadding = 20;
    static constexpr double spacing = 10;
    static constexpr double glyphSize = 28;
    static constexpr double maxContentWidth = 480;

    explicit ChangeNoticeView(QWidget* parent = nullptr);

    void setEvent(const korvix_app::notices::ChangeHUDEvent& event);
    const korvix_app::notices::ChangeHUDEvent& event() const { return event_; }
    // 1: in its resting place at full size; 0: lowered and shrunk. A spring
    // may carry it a little past 1.
    void setLanding(double landing);
    double landing() const { return landing_; }

    // The width the content asks for, at most 480 points.
    double contentWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    korvix_app::notices::ChangeHUDEvent event_;
    double landing_ = 1;
};

}  // namespace korvix_ui::overlays
