/*
 * Attaches a small object to a window that writes the brand colours into its palette, once at the
 * start and again whenever the application palette changes. The window owns the object, so callers
 * keep nothing.
 */
#include "app/ui/controls/brand_tint.h"

#include <QEvent>
#include <QWidget>

#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

class BrandTint final : public QObject {
public:
    explicit BrandTint(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange) apply();
        return false;
    }

private:
    void apply() {
        const QColor brand = theme::Theme::brand().resolve(theme::Appearance::current());
        const QColor onBrand = theme::Theme::onBrand().resolve(theme::Appearance::current());
        QPalette palette = window_->palette();
        // Leaves the palette alone when both colours already match, which spares the window and
        // its children a needless palette change and repaint.
        if (palette.color(QPalette::Highlight) == brand && palette.color(QPalette::HighlightedText) == onBrand) return;
        palette.setColor(QPalette::Highlight, brand);
        palette.setColor(QPalette::HighlightedText, onBrand);
        window_->setPalette(palette);
    }

    QWidget* window_;
};

}  // namespace

void tintWithBrand(QWidget* window) { new BrandTint(window); }

}  // namespace korvix_ui::controls
