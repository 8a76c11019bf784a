#pragma once
// The button every row of the panel is built on: a rounded brand fill while
// it is the highlighted row or held down (fainter while held), nothing
// otherwise, the whole row faded while disabled; the pointer entering and
// leaving is reported so the panel's keyboard highlight follows it. What the
// row shows is painted by the subclass, in the colours the fill calls for.

#include <QAbstractButton>
#include <functional>

namespace korvix_ui::panel {

class MenuRowButton : public QAbstractButton {
public:
    struct Look {
        bool filled = false;
        double fillOpacity = 1;  // of the brand fill
        double opacity = 1;      // of the whole row
        friend bool operator==(const Look&, const Look&) = default;
    };
    static Look look(bool lit, bool pressed, bool enabled);

    explicit MenuRowButton(QWidget* parent = nullptr);

    void setLit(bool lit);
    bool lit() const { return lit_; }
    Look look() const { return look(lit_, isDown(), isEnabled()); }
    // Called with true when the pointer enters, false when it leaves.
    std::function<void(bool)> onHover;

    static constexpr int horizontalPadding = 8;
    static constexpr double cornerRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The row's own drawing inside the padding; `onFill` is true over the brand fill.
    virtual void paintContent(QPainter& painter, const QRect& content, bool onFill) = 0;

private:
    bool lit_ = false;
};

}  // namespace korvix_ui::panel
