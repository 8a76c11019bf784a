#pragma once
// One profile of the library: a tile with the glyph of its layout (turned for
// a strip that runs vertically; in the brand colour while it is the setup in
// use), its name, its summary, the chips of what it carries (its hot key's
// key caps, "Dock · n apps", "Desk"; half transparent while switched off),
// then "In use" or "Apply", and the edit button.

#include <QWidget>
#include <functional>

#include "app/core/profiles/profile_library.h"

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;

namespace korvix_ui::controls {
class SymbolButton;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::profiles {

class ProfileRow final : public QWidget {
public:
    ProfileRow(korvix_app::store::AppStore& store, const korvix_app::settings::LayoutProfile& profile,
               std::function<void()> edit, QWidget* parent = nullptr);

    const korvix_app::profiles::ProfileRowModel& model() const { return model_; }
    QAbstractButton* applyButton() const { return apply_; }
    QWidget* inUseBadge() const { return inUse_; }
    controls::SymbolButton* editButton() const { return edit_; }
    // The chips shown, by their text, in order.
    QStringList chips() const;

private:
    korvix_app::profiles::ProfileRowModel model_;
    QAbstractButton* apply_ = nullptr;
    QWidget* inUse_ = nullptr;
    controls::SymbolButton* edit_ = nullptr;
    QWidget* chipRow_ = nullptr;
};

}  // namespace korvix_ui::profiles
