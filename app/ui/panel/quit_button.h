#pragma once
// "Quit Korvix" in the panel's footer: plain text, secondary until the
// pointer is over it, answering ⌘Q, quitting the normal way.

#include <QAbstractButton>
#include <functional>

namespace korvix_ui::panel {

class QuitButton final : public QAbstractButton {
public:
    explicit QuitButton(std::function<void()> quit, QWidget* parent = nullptr);
    bool hovering() const { return hovering_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString title_;
    bool hovering_ = false;
};

}  // namespace korvix_ui::panel
