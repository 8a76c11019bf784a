#pragma once
// What every overlay view stands in: the language's locale (its direction is
// the application's, language/language_direction.h), the motion root with the
// overlay's own reduced-motion choice, and, for a rounded overlay, its tinted
// surface under the content and its rim over it (stronger with increased contrast).

#include <QWidget>

namespace korvix_ui::overlays {

class OverlayRoot final : public QWidget {
public:
    // `radius` is the panel's corner radius; 0 draws no surface and no rim.
    OverlayRoot(double radius, bool reducedMotion, QWidget* parent = nullptr);

    // The content, filling the root; once.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    void setReducedMotion(bool reduced);
    double radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Rim;
    double radius_;
    QWidget* content_ = nullptr;
    Rim* rim_ = nullptr;
};

}  // namespace korvix_ui::overlays
