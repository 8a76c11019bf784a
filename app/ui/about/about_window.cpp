#include "app/ui/about/about_window.h"

#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/core/about/about_panel.h"
#include "app/ui/controls/brand_tint.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/brand_scene.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::about {

namespace {

using korvix_app::about::AboutPanel;
using theme::Theme;

// Passes the length explicitly because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

controls::ThemedLabel* centredLine(const std::string& text, std::string_view identifier, theme::FontSpec font,
                                   const theme::DynamicColor& color, QWidget* parent) {
    auto* line = new controls::ThemedLabel(QString::fromStdString(text), font, color, parent);
    line->setObjectName(fromUtf8(identifier));
    line->setAlignment(Qt::AlignHCenter);
    // Wrapping makes the label's height depend on its width, which the window's final height
    // calculation relies on.
    line->setWordWrap(true);
    return line;
}

}  // namespace

// With no parent, this is a top-level window. CustomizeWindowHint turns off the default title-bar
// hints, leaving the title and close button that are listed.
AboutWindow::AboutWindow(const AboutPanel& panel, Qt::LayoutDirection direction)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    const QString title = QString::fromStdString(panel.title);
    setObjectName(fromUtf8(AboutPanel::windowID));
    setWindowTitle(title);
    setAccessibleName(title);
    setLayoutDirection(direction);
    controls::tintWithBrand(this);
    // The shortcut uses the platform's standard close keys and goes through close(), as the title
    // bar's button does. The window owns it as its parent.
    auto* closeKey = new QShortcut(QKeySequence::Close, this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(6);
    auto* mark = new design::LiftMark(64, this);
    mark->setObjectName(fromUtf8(AboutPanel::iconID));
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(
        centredLine(panel.name, AboutPanel::nameID, theme::Typeface::display(15, 700), Theme::ink(), this));
    column->addWidget(centredLine(panel.version, AboutPanel::versionID, theme::Typeface::footnote(),
                                  Theme::inkMuted(), this));
    if (panel.copyright) {
        column->addSpacing(8);
        column->addWidget(centredLine(*panel.copyright, AboutPanel::copyrightID, theme::Typeface::footnote(),
                                      Theme::inkMuted(), this));
    }
    // As tall as its lines at its width; a long copyright line wraps.
    setFixedSize(panelWidth, column->totalHeightForWidth(panelWidth));
}

}  // namespace korvix_ui::about
