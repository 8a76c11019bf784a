#pragma once
// The rule editor's form for one rule, found by its id in the store on every
// refresh: the application's header, then keep floating, open in the
// background, the preferred display, and for a tiled rule the workspace, the
// preferred size and a fixed position, for a floating rule the initial
// placement; under "Advanced matching" (closed at first) the title pattern
// and, for a floating rule, the initial height. Every control but the
// pattern writes the moment it changes; a change to a rule that is gone, or
// one that changes nothing, sends nothing.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/ports/screens_port.h"
#include "app/core/settings/window_rule.h"

class QLabel;
class QSlider;

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class BorderedButton;
class DisclosureButton;
class PopUpButton;
class ThemedLabel;
class Toggle;
}  // namespace korvix_ui::controls

namespace korvix_ui::rules_pane {

class RulePatternEditor;

class RuleSection final : public QWidget {
public:
    using ScreenList = std::function<std::vector<korvix_app::ports::Screen>()>;

    RuleSection(korvix_app::store::AppStore& store, korvix_app::ids::Uuid ruleID, ScreenList screens,
                QWidget* parent = nullptr);

    // Shows the stored rule; false when it is gone (nothing is shown then).
    bool refresh();
    const korvix_app::ids::Uuid& ruleID() const { return ruleID_; }

    controls::ThemedLabel* title() const { return title_; }
    controls::ThemedLabel* bundleLabel() const { return bundle_; }
    controls::Toggle* floating() const { return floating_; }
    controls::Toggle* background() const { return background_; }
    controls::PopUpButton* display() const { return display_; }
    controls::PopUpButton* workspace() const { return workspace_; }
    QWidget* workspaceRow() const { return workspaceRow_; }
    controls::PopUpButton* placement() const { return placement_; }
    QWidget* placementRow() const { return placementRow_; }
    QWidget* sizeRows() const { return sizeRows_; }
    QSlider* size() const { return size_; }
    controls::ThemedLabel* sizeText() const { return sizeText_; }
    controls::Toggle* fixedPosition() const { return fixed_; }
    QWidget* positionRow() const { return positionRow_; }
    controls::ThemedLabel* positionText() const { return positionText_; }
    controls::BorderedButton* positionDown() const { return down_; }
    controls::BorderedButton* positionUp() const { return up_; }
    controls::DisclosureButton* advanced() const { return advanced_; }
    bool advancedOpen() const;
    RulePatternEditor* pattern() const { return pattern_; }
    QWidget* heightRows() const { return heightRows_; }
    controls::Toggle* initialHeight() const { return heightOn_; }
    QWidget* heightSliderRow() const { return heightSliderRow_; }
    QSlider* height() const { return height_; }
    controls::ThemedLabel* heightText() const { return heightText_; }

private:
    // Writes one change of the rule through the store, then shows what is stored.
    void edit(const std::function<void(korvix_app::settings::WindowRule&)>& change);
    const korvix_app::settings::WindowRule* rule() const;

    korvix_app::store::AppStore& store_;
    korvix_app::ids::Uuid ruleID_;
    ScreenList screens_;
    std::vector<std::uint32_t> displayChoices_;
    controls::ThemedLabel* title_ = nullptr;
    controls::ThemedLabel* bundle_ = nullptr;
    QWidget* iconHolder_ = nullptr;
    controls::Toggle* floating_ = nullptr;
    controls::Toggle* background_ = nullptr;
    controls::PopUpButton* display_ = nullptr;
    controls::PopUpButton* workspace_ = nullptr;
    QWidget* workspaceRow_ = nullptr;
    controls::PopUpButton* placement_ = nullptr;
    QWidget* placementRow_ = nullptr;
    QWidget* sizeRows_ = nullptr;
    QSlider* size_ = nullptr;
    controls::ThemedLabel* sizeText_ = nullptr;
    controls::Toggle* fixed_ = nullptr;
    QWidget* positionRow_ = nullptr;
    controls::ThemedLabel* positionText_ = nullptr;
    controls::BorderedButton* down_ = nullptr;
    controls::BorderedButton* up_ = nullptr;
    controls::DisclosureButton* advanced_ = nullptr;
    QWidget* advancedRows_ = nullptr;
    RulePatternEditor* pattern_ = nullptr;
    QWidget* heightRows_ = nullptr;
    controls::Toggle* heightOn_ = nullptr;
    QWidget* heightSliderRow_ = nullptr;
    QSlider* height_ = nullptr;
    controls::ThemedLabel* heightText_ = nullptr;
};

}  // namespace korvix_ui::rules_pane
