#pragma once
// The bordered, small buttons of the practice views: an optional symbol then
// the title, filling the width it is given from the leading edge, the title
// wrapping onto at most two lines. Highlighted (the move being practised), it
// is tinted with the brand colour, its title semibold and its edge drawn in
// the brand colour; its help tag and accessible name are its title.

#include <QAbstractButton>
#include <functional>
#include <optional>
#include <string>

namespace korvix_ui::tutorial {

class PracticeButton final : public QAbstractButton {
public:
    PracticeButton(QString title, std::optional<std::string> symbol, std::function<void()> action,
                   QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSymbol(std::optional<std::string> symbol);
    void setHighlighted(bool highlighted);
    const QString& title() const { return title_; }
    const std::optional<std::string>& symbol() const { return symbol_; }
    bool highlighted() const { return highlighted_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    QFont titleFont() const;
    double textWidth(int width) const;

    QString title_;
    std::optional<std::string> symbol_;
    bool highlighted_ = false;
    bool hovering_ = false;
};

}  // namespace korvix_ui::tutorial
