#pragma once
// The onboarding's style page: one card per layout mode with a miniature of
// it, the strip's orientation (only for the strip), the shortcut style with
// the focus-right keys it gives, the built-in screen's opt-out (only with a
// built-in screen beside another), and a line on what the Mac setup check
// found. Every choice goes at once into the store's onboarding flow; nothing
// reaches the settings before onboarding ends.

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/onboarding/onboarding_pages.h"
#include "app/core/settings/configuration_types.h"

class QCheckBox;

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class LineLimitedLabel;
class PopUpButton;
template <class Value>
class Segmented;
}  // namespace korvix_ui::controls

namespace korvix_ui::theme {
class KeycapRow;
}
namespace korvix_ui::design {
class StripStage;
}
namespace korvix_ui::layout_picker {
class LayoutModeCard;
}

namespace korvix_ui::onboarding {

class StylePage final : public QWidget {
public:
    using Screens = std::function<std::vector<korvix_app::onboarding::ConnectedScreen>()>;

    StylePage(korvix_app::store::AppStore& store, Screens screens, QWidget* parent = nullptr);

    void refresh();
    // Shows every part the page may show (the orientation, the built-in
    // screen's opt-out, a two-line setup warning), for measuring the room it
    // may need.
    void showEveryPart();

    layout_picker::LayoutModeCard* card(korvix_app::settings::LayoutMode mode) const;
    design::StripStage* stripPreview() const { return stripPreview_; }
    controls::Segmented<korvix_app::settings::LayoutAxis>* orientation() const { return orientation_; }
    controls::PopUpButton* shortcutStyle() const { return preset_; }
    theme::KeycapRow* focusRightKeys() const { return keys_; }
    QCheckBox* leaveBuiltIn() const { return leaveBuiltIn_; }
    QWidget* setupWarning() const { return warning_; }
    controls::LineLimitedLabel* setupWarningText() const { return warningText_; }

private:
    void change(const std::function<void(korvix_app::onboarding::OnboardingFlow&)>& edit);

    korvix_app::store::AppStore& store_;
    Screens screens_;
    std::array<layout_picker::LayoutModeCard*, 3> cards_{};
    design::StripStage* stripPreview_ = nullptr;
    controls::Segmented<korvix_app::settings::LayoutAxis>* orientation_ = nullptr;
    controls::PopUpButton* preset_ = nullptr;
    QWidget* keysRow_ = nullptr;
    theme::KeycapRow* keys_ = nullptr;
    QCheckBox* leaveBuiltIn_ = nullptr;
    std::optional<std::uint32_t> builtIn_;
    QWidget* warning_ = nullptr;
    controls::LineLimitedLabel* warningText_ = nullptr;
};

}  // namespace korvix_ui::onboarding
