#pragma once
// The onboarding's last page: a live miniature of the chosen layout (the
// walking strip demo, or the sample windows in the fixed layout), the two
// hints (the user's own undo keys, where Pause and Settings live) and, when
// the store holds a problem message, that message in red under them. It has
// no control of its own: the footer's button turns Korvix on.

#include <QWidget>
#include <optional>

#include "app/core/settings/configuration_types.h"

namespace korvix_app::store {
class AppStore;
}
namespace korvix_ui::controls {
class LineLimitedLabel;
}
namespace korvix_ui::theme {
class KeycapRow;
}

namespace korvix_ui::onboarding {

class StripDemo;

class EnablePage final : public QWidget {
public:
    explicit EnablePage(korvix_app::store::AppStore& store, QWidget* parent = nullptr);

    void refresh();
    // Shows every part the page may show (a two-line problem), for measuring
    // the room it may need.
    void showEveryPart();

    // The strip demo while the strip is chosen, else none.
    StripDemo* stripDemo() const { return demo_; }
    QWidget* fixedDemo() const { return fixed_; }
    // The ground both demos stand on.
    QWidget* demoGround() const { return demoGround_; }
    QWidget* undoHint() const { return undoHint_; }
    theme::KeycapRow* undoKeys() const { return undoKeys_; }
    controls::LineLimitedLabel* detail() const { return detail_; }

private:
    void showDemo();

    korvix_app::store::AppStore& store_;
    QWidget* demoGround_ = nullptr;
    StripDemo* demo_ = nullptr;
    QWidget* fixed_ = nullptr;
    std::optional<korvix_app::settings::LayoutMode> shownMode_;
    QWidget* undoHint_ = nullptr;
    theme::KeycapRow* undoKeys_ = nullptr;
    QWidget* hintRow_ = nullptr;
    controls::LineLimitedLabel* detail_ = nullptr;
};

}  // namespace korvix_ui::onboarding
