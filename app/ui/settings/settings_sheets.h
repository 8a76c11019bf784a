#pragma once
// The settings window's own sheets: confirming an imported profile before it
// joins the library (Return imports, Escape cancels; nothing is added
// otherwise), and the release notes of the running version, shown once per
// version (Continue, Escape or Command-W records the version as seen; closed
// with its window, it comes again at the next opening).

#include <QDialog>
#include <functional>

#include "app/core/settings/layout_profile.h"

namespace korvix_app::store {
class AppStore;
}

class QPushButton;

namespace korvix_ui::controls {
class BrandPrimaryButton;
}

namespace korvix_ui::settings {

class ImportSheet final : public QDialog {
public:
    static constexpr int width = 430;

    ImportSheet(korvix_app::store::AppStore& store, const korvix_app::settings::LayoutProfile& profile,
                QWidget* parent);
    // Closes without answering: the pending import is gone already.
    void dismiss();
    QPushButton* cancelButton() const { return cancel_; }
    controls::BrandPrimaryButton* importButton() const { return import_; }

protected:
    void done(int result) override;

private:
    korvix_app::store::AppStore* store_;
    QPushButton* cancel_ = nullptr;
    controls::BrandPrimaryButton* import_ = nullptr;
};

class WhatsNewSheet final : public QDialog {
public:
    static constexpr int width = 460;

    WhatsNewSheet(korvix_app::store::AppStore& store, QWidget* parent);
    void dismiss();
    controls::BrandPrimaryButton* continueButton() const { return continue_; }
    // The items listed, as shown.
    QStringList items() const;

    void reject() override;

protected:
    void done(int result) override;

private:
    korvix_app::store::AppStore* store_;
    controls::BrandPrimaryButton* continue_ = nullptr;
};

}  // namespace korvix_ui::settings
