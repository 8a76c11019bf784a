#pragma once
// "Original Dock": whether Korvix keeps a copy of the Dock the user had
// before a profile first changed it, and from when (written the way the
// application's language writes dates), and "Restore My Original Dock",
// which asks before it puts that Dock back; disabled while no copy exists.
// The General and the Profiles panes both show it.

#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/core/runtime/clock.h"
#include "app/core/signals/signal.h"

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;
class QMessageBox;

namespace korvix_ui::controls {
class SettingRow;
}

namespace korvix_ui::panes {

class RestoreDockRow final : public QWidget {
public:
    explicit RestoreDockRow(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();

    // The row's detail for a copy saved then (none: no copy).
    static QString detail(const std::optional<korvix_app::runtime::WallTime>& saved, const std::string& languageCode);
    // The date in the medium style and the time in the short style of the language.
    static QString dateText(korvix_app::runtime::WallTime when, const std::string& languageCode);

    controls::SettingRow* label() const { return label_; }
    QAbstractButton* button() const { return button_; }
    QMessageBox* confirmation() const;

private:
    void confirm();

    korvix_app::store::AppStore& store_;
    controls::SettingRow* label_ = nullptr;
    QAbstractButton* button_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    korvix_app::signals::Connection changed_;
};

}  // namespace korvix_ui::panes
