#pragma once
// The feedback form's own small window ("feedback"): titled "Send Feedback"
// in the language of the moment it was made, closable but not resizable,
// sized by its form, centred on the main screen. Its close hook runs once,
// however it closes (its close button, Cancel, Done).

#include <QWidget>
#include <functional>

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::feedback {

class FeedbackSheet;

class FeedbackWindow final : public QWidget {
public:
    FeedbackWindow(korvix_app::store::AppStore& store, std::function<void()> onClosed);
    FeedbackSheet* sheet() const { return sheet_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FeedbackSheet* sheet_ = nullptr;
    std::function<void()> onClosed_;
};

}  // namespace korvix_ui::feedback
