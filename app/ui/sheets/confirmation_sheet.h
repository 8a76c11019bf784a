#pragma once
// A small modal window that asks the user before something the store holds
// back: a title, a line under it, the list of what will happen (each line
// with its symbol and the icons of the applications it is about), a note,
// and Cancel beside the button that goes ahead. Every text is shown as plain
// text, since names in it come from profiles, desks and links. Return goes
// ahead; Escape, Cancel and closing the window cancel. Exactly one answer is
// given, and none when the owner dismisses the sheet itself.

#include <QDialog>
#include <functional>
#include <string>

#include "app/core/profiles/confirmation_content.h"

class QPushButton;

namespace korvix_ui::sheets {

class ConfirmationSheet final : public QDialog {
public:
    static constexpr int width = 460;

    ConfirmationSheet(const korvix_app::profiles::ConfirmationContent& content, std::function<void()> confirm,
                      std::function<void()> cancel);

    // Closes the sheet without answering: the request it showed is gone already.
    void dismiss();

    QPushButton* confirmButton() const { return confirmButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    void done(int result) override;

private:
    std::function<void()> confirm_;
    std::function<void()> cancel_;
    QPushButton* confirmButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace korvix_ui::sheets
