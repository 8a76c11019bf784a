#pragma once
// The Layout section of the settings window, top to bottom: the layout mode
// with its preview, the essentials (window gap and the strip's own rows),
// Spacing, Focus, Motion, Navigation, the workspace names and, with two or
// more screens, the Displays. Every control shows one stored value and
// writes it through the store; the pane keeps only which groups are open.
// It asks the store to read the Mac's trackpad settings when it appears, and
// a settings search jump opens the group that holds its row.
//
//   auto* pane = new LayoutPane(store, services);  // the shell shows it for `layout`

#include <memory>
#include <optional>
#include <string>

#include "app/core/signals/signal.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/panes/pane_support.h"
#include "app/ui/panes/settings_services.h"

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

namespace korvix_ui::layout_pane {

class DisplaysSection;
class EssentialsSection;
class FocusSection;
class LayoutModeSection;
class MotionSection;
class NavigationSection;
class SpacingSection;
class WorkspaceNamesSection;

class LayoutPane final : public controls::FormPage {
public:
    LayoutPane(korvix_app::store::AppStore& store, panes::SettingsServices services, QWidget* parent = nullptr);
    ~LayoutPane() override;

    LayoutModeSection* layoutMode() const { return layoutMode_; }
    EssentialsSection* essentials() const { return essentials_; }
    SpacingSection* spacing() const { return spacing_; }
    FocusSection* focus() const { return focus_; }
    MotionSection* motion() const { return motion_; }
    NavigationSection* navigation() const { return navigation_; }
    WorkspaceNamesSection* workspaceNames() const { return names_; }
    DisplaysSection* displays() const { return displays_; }

    // Opens the group that holds the anchor's row; never closes one.
    void reveal(const std::optional<std::string>& anchor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void storeChanged(korvix_app::store::StoreField field);

    korvix_app::store::AppStore& store_;
    panes::SettingsServices services_;
    QWidget* content_ = nullptr;
    LayoutModeSection* layoutMode_ = nullptr;
    EssentialsSection* essentials_ = nullptr;
    SpacingSection* spacing_ = nullptr;
    FocusSection* focus_ = nullptr;
    MotionSection* motion_ = nullptr;
    NavigationSection* navigation_ = nullptr;
    WorkspaceNamesSection* names_ = nullptr;
    DisplaysSection* displays_ = nullptr;
    // After the event that changed the language: the menu that chose it is still handling it.
    panes::QueuedRebuild rebuild_{this, [this] { build(); }};
    korvix_app::signals::Connection changed_;
    korvix_app::signals::Connection live_;
    std::unique_ptr<panes::HighlightFollower> highlight_;
};

}  // namespace korvix_ui::layout_pane
