/*
 * Supplies the building blocks a sheet stacks in its column. The three label functions differ in
 * font, colour and object name, and the object names are what a lookup by name finds. RaisedBox
 * paints a surface behind its own column, into which the sheet puts SheetLine and AppIconRow
 * widgets. Parents own what is made here, so callers keep plain pointers.
 */
#include "app/ui/sheets/sheet_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::sheets {

using theme::Appearance;
using theme::Theme;

controls::ThemedLabel* sheetTitle(const QString& text, QWidget* parent) {
    auto* title = new controls::ThemedLabel(text, theme::Typeface::display(22, 600), Theme::ink(), parent);
    title->setObjectName(QStringLiteral("sheet.title"));
    title->setWordWrap(true);
    return title;
}

controls::ThemedLabel* sheetMessage(const QString& text, QWidget* parent) {
    auto* message = new controls::ThemedLabel(text, theme::Typeface::body(), Theme::inkMuted(), parent);
    message->setObjectName(QStringLiteral("sheet.message"));
    message->setWordWrap(true);
    return message;
}

// Unlike the title and the message, the caller picks the object name, so several notes can be told
// apart; it is read as Latin-1.
controls::ThemedLabel* sheetNote(const QString& text, const char* name, QWidget* parent) {
    auto* note = new controls::ThemedLabel(text, theme::Typeface::callout(), Theme::inkMuted(), parent);
    note->setObjectName(QString::fromLatin1(name));
    note->setWordWrap(true);
    return note;
}

RaisedBox::RaisedBox(QWidget* parent, int spacing) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    // 2 more below for the surface's shadow.
    column_->setContentsMargins(16, 16, 16, 18);
    column_->setSpacing(spacing);
}

void RaisedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    theme::Elevation elevation;
    elevation.level = 1;
    elevation.radius = 12;
    elevation.fill = Theme::raised();
    // The surface ends 2 above the widget's bottom edge, leaving room for the shadow. In a box 100
    // high it reaches to 98 and the content to 82, so the inner margin is 16 below as it is above.
    // The appearance is read at each paint, so a repaint is enough to follow a change.
    elevation.paint(painter, QRectF(rect()).adjusted(0, 0, 0, -2), Appearance::current());
}

SheetLine::SheetLine(const std::string& symbol, const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sheet.line"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // With no symbol no column is reserved and the text starts at the left edge. Top alignment
    // keeps the symbol beside the first line when the text wraps.
    if (!symbol.empty())
        line->addWidget(new controls::SymbolView(symbol, Theme::inkMuted(), 16, QSize(20, 18), this), 0, Qt::AlignTop);
    label_ = new controls::ThemedLabel(text, theme::Typeface::body(), Theme::ink(), this);
    label_->setWordWrap(true);
    line->addWidget(label_, 1);
}

AppIconRow::AppIconRow(const std::vector<std::string>& apps, double iconSize, std::size_t shown, int indent,
                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sheet.apps"));
    auto* line = new QHBoxLayout(this);
    // The confirmation sheet passes 28, which is SheetLine's 20 for the symbol plus its spacing of
    // 8, so the icons start under the text.
    line->setContentsMargins(indent, 0, 0, 0);
    line->setSpacing(8);
    QStringList names;
    // With `shown` at 10, twelve applications give ten icons and the ellipsis, while exactly ten
    // give no ellipsis.
    for (std::size_t i = 0; i < apps.size() && i < shown; ++i) {
        auto* icon = new design::AppIconView(apps[i], "macwindow", iconSize, this);
        const QString name = design::applicationName(apps[i]);
        icon->setAccessibleName(name);
        // Tooltips can be read as rich text, so the name is escaped here, while the accessible
        // name above takes it as it is.
        icon->setToolTip(theme::toolTipText(name.toStdString()));
        line->addWidget(icon, 0, Qt::AlignVCenter);
        shownApps_.push_back(apps[i]);
        names << name;
    }
    more_ = apps.size() > shown;
    if (more_) {
        auto* ellipsis = new controls::ThemedLabel(QStringLiteral("\u2026"), theme::Typeface::body(), Theme::inkMuted(), this);
        ellipsis->setObjectName(QStringLiteral("sheet.apps.more"));
        line->addWidget(ellipsis, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, so the icons stay packed at the left.
    line->addStretch(1);
    // Names only the applications shown as icons; those behind the ellipsis are left out.
    setAccessibleName(names.join(QStringLiteral(", ")));
}

}  // namespace korvix_ui::sheets
