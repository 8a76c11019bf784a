#pragma once
// "Capture this desk?": the windows just captured for a profile, display by
// display (each a row of columns of application icons that scrolls sideways
// when it is long, always left to right), whether the desk should also open
// its apps (on each time the sheet shows), the notes, and Cancel or Capture
// (Return). Capture saves the desk into the profile through the store;
// Cancel, Escape or closing the sheet saves nothing.

#include <QDialog>

#include "app/core/profiles/profile_requests.h"

namespace korvix_app::store {
class AppStore;
}

class QCheckBox;
class QPushButton;

namespace korvix_ui::profiles {

class DeskCaptureSheet final : public QDialog {
public:
    static constexpr int width = 460;

    DeskCaptureSheet(korvix_app::store::AppStore& store, const korvix_app::profiles::DeskCaptureRequest& request,
                     QWidget* parent);

    QCheckBox* openApps() const { return openApps_; }
    QPushButton* captureButton() const { return capture_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The strips of the preview, one per display.
    QList<QWidget*> strips() const;
    QWidget* replacingNote() const { return replacing_; }

protected:
    void done(int result) override;

private:
    korvix_app::store::AppStore& store_;
    korvix_app::ids::Uuid requestID_;
    QCheckBox* openApps_ = nullptr;
    QPushButton* capture_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QWidget* replacing_ = nullptr;
    bool answered_ = false;
};

}  // namespace korvix_ui::profiles
