#pragma once
// The product's primary call to action: the title in semibold on a rounded
// brand-coloured shape (at least 96 x 32 points, 18 points beside the title),
// lightened while hovered, darkened while pressed (the press eased with the
// snappy spring unless motion is reduced), bordered in ink under increased
// contrast, with a soft brand shadow while enabled and faded to 45 % while
// disabled. With `isDefault` it answers Return in its window (unless the
// focused control keeps Return for itself, as a text editor does); with
// `fill` it takes the width offered instead of hugging its title.
//
//   auto* go = new BrandPrimaryButton(L("Turn On"), "popover.enable", true, false,
//                                     [store] { ... });
//   go->setEnabled(store->busyOperations() == 0);

#include <QPushButton>
#include <functional>
#include <optional>
#include <string>

#include "app/core/controls/brand_button_look.h"
#include "app/ui/motion/tween.h"

class QGraphicsDropShadowEffect;

namespace korvix_ui::controls {

class BrandPrimaryButton final : public QPushButton {
public:
    static constexpr int minimumWidth = 96;
    static constexpr int minimumHeight = 32;
    static constexpr int sidePadding = 18;

    BrandPrimaryButton(QString title, std::optional<std::string> identifier, bool isDefault, bool fill,
                       std::function<void()> action, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(QString title);
    bool pressedLook() const { return pressed_; }
    bool hovering() const { return hovering_; }
    // The state the button is drawn in, and the look it is heading to.
    korvix_app::controls::BrandButtonState state() const;
    // The veils as drawn now (between two looks while the press eases).
    double hoverVeilNow() const { return hoverVeil_; }
    double pressVeilNow() const { return pressVeil_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh(bool animatePress);
    void updateShadow();

    QString title_;
    bool isDefault_ = false;
    bool fill_ = false;
    bool pressed_ = false;
    bool hovering_ = false;
    double hoverVeil_ = 0;
    double pressVeil_ = 0;
    QGraphicsDropShadowEffect* shadow_ = nullptr;
    QWidget* keyWindow_ = nullptr;
    QObject* returnAnswerer_ = nullptr;
    motion::Tween press_;
};

// Clicks `button` when Return or Enter (without modifiers) reaches `window`
// unhandled, while the button is visible and enabled. The returned object is
// the button's; deleting it ends the answering.
QObject* answerReturnInWindow(QAbstractButton* button, QWidget* window);

}  // namespace korvix_ui::controls
