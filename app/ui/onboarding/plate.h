#pragma once
// A rounded surface the onboarding pages put behind a group of their
// controls: a fill and an optional hairline border inside its edge, each a
// theme colour at an opacity, optionally with a soft shadow below.
// Decorative: it holds children but is not read out itself.

#include <QWidget>
#include <optional>

#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::onboarding {

class Plate final : public QWidget {
public:
    struct Look {
        theme::DynamicColor fill;
        double fillOpacity = 1;
        std::optional<theme::DynamicColor> border;
        double borderOpacity = 1;
        double radius = 12;
        bool shadow = false;
    };

    // Below a plate with a shadow, the room the shadow takes inside the widget.
    static constexpr int shadowRoom = 3;

    explicit Plate(Look look, QWidget* parent = nullptr);
    const Look& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

}  // namespace korvix_ui::onboarding
