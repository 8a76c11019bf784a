#pragma once
// The invisible key catcher behind a recording chord field. It holds the
// keyboard focus while it shows and turns every key press into a recording
// outcome (a chord, a refused key, or a cancel) for its owner, beeping at a
// refused key; while it has the focus, no shortcut or menu key of the window
// fires (Command-Q is recorded, not obeyed). With a delete action, a bare
// Delete or Forward Delete clears the chord and then cancels.
//
// It keeps the focus when the window loses and regains it, and takes it back
// when a click or Tab moves it to another control: only the owner ends the
// recording (a chord, Escape or the clear gesture).

#include <QWidget>
#include <functional>

#include "app/core/catalog/chord_recorder.h"

namespace korvix_ui::shortcuts {

struct MacKeyPress;

class ChordCapture final : public QWidget {
public:
    using OnResult = std::function<void(const korvix_app::catalog::ChordRecording&)>;

    // `beep` plays the system alert sound.
    ChordCapture(OnResult onResult, std::function<void()> onDelete, std::function<void()> beep,
                 QWidget* parent = nullptr);

    // The owner's latest callbacks; takes the focus back when it lost it to
    // anything but the person's own move.
    void setCallbacks(OnResult onResult, std::function<void()> onDelete);
    // One key press, as the keyboard handling gets it.
    void handle(const MacKeyPress& press);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void takeFocus();

    OnResult onResult_;
    std::function<void()> onDelete_;
    std::function<void()> beep_;
};

}  // namespace korvix_ui::shortcuts
