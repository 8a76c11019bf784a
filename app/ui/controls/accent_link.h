#pragma once
// A text button drawn as a link: the title at medium weight in the link
// colour, underlined while the pointer is over it; its whole text frame is
// clickable.
//
//   auto* later = new AccentLink(L("Set up later"), "onboarding.later", [store] { ... });

#include <QAbstractButton>
#include <functional>
#include <optional>
#include <string>

namespace korvix_ui::controls {

class AccentLink final : public QAbstractButton {
public:
    AccentLink(QString title, std::optional<std::string> identifier, std::function<void()> action,
               QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    bool hovering() const { return hovering_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont linkFont() const;

    QString title_;
    bool hovering_ = false;
};

}  // namespace korvix_ui::controls
