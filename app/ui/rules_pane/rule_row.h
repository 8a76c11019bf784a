#pragma once
// One row of the Apps pane's rule list: the application's icon (a dashed
// placeholder when the Mac does not know it) and name (its bundle identifier
// then) above the one-line summary of what its rule does. Read as one
// element by assistive technologies; the list owns every gesture.

#include <QWidget>

#include "app/core/settings/window_rule.h"

namespace korvix_ui::controls {
class LineLimitedLabel;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::rules_pane {

class RuleRow final : public QWidget {
public:
    explicit RuleRow(const korvix_app::settings::WindowRule& rule, QWidget* parent = nullptr);
    controls::ThemedLabel* name() const { return name_; }
    controls::LineLimitedLabel* summary() const { return summary_; }
    // The application's icon, or the placeholder symbol when it has none.
    QWidget* icon() const { return icon_; }
    bool placeholderIcon() const { return placeholder_; }

private:
    controls::ThemedLabel* name_ = nullptr;
    controls::LineLimitedLabel* summary_ = nullptr;
    QWidget* icon_ = nullptr;
    bool placeholder_ = false;
};

}  // namespace korvix_ui::rules_pane
