#pragma once
// The sheet in which the user practises the window moves offline: the title,
// one practice card that starts in the layout of the display in use, and
// Done. Return and Escape close it too. It keeps nothing: the card's state
// goes with it. The settings window opens it while the store asks for it
// (the sheet factory `practice`) and stops the asking when it closes.

#include <QDialog>

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class BrandPrimaryButton;
}

namespace korvix_ui::tutorial {

class PracticeCard;

class PracticeSheet final : public QDialog {
public:
    static constexpr int sheetWidth = 580;

    PracticeSheet(const korvix_app::store::AppStore& store, QWidget* parent);
    PracticeCard* card() const { return card_; }
    controls::BrandPrimaryButton* doneButton() const { return done_; }

private:
    PracticeCard* card_ = nullptr;
    controls::BrandPrimaryButton* done_ = nullptr;
};

}  // namespace korvix_ui::tutorial
