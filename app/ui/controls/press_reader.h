#pragma once
// Tells a button's owner when the button is pressed and let go, so the owner
// can draw its own pressed look: each change of the pressed state is reported
// once (the state at attachment is not). Attach it to a button that paints
// itself; it draws nothing.
//
//   PressReader::attach(button, [this](bool pressed) { pressed_ = pressed; update(); });

#include <QObject>
#include <functional>

class QAbstractButton;

namespace korvix_ui::controls {

class PressReader final : public QObject {
public:
    // Owned by the button.
    static PressReader* attach(QAbstractButton* button, std::function<void(bool pressed)> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PressReader(QAbstractButton* button, std::function<void(bool)> onChange);
    void check();

    QAbstractButton* button_;
    std::function<void(bool)> onChange_;
    bool pressed_;
};

}  // namespace korvix_ui::controls
