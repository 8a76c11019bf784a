/*
 * Builds and paints the column of section rows. Only setSections changes the list of rows and the
 * stored selection; a click or an arrow key just calls select_, and the highlight moves once
 * setSections is called with the new selection. Rows are rebuilt when the visible list changes and
 * are otherwise updated in place. Each row paints its own fill, symbol and title, mirrored for
 * right-to-left layouts.
 */
#include "app/ui/settings/settings_sidebar.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/coding/enum_words.h"
#include "app/core/localization/localizer.h"
#include "app/core/settings_window/settings_shell_model.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::settings {

namespace {

namespace core = korvix_app;
using core::settings_window::SidebarMove;
using theme::Appearance;
using theme::Theme;

constexpr double rowRadius = 7;
constexpr int rowPadding = 9;
constexpr int symbolWidth = 18;

// The enum's value is the index into its word table, and the word found there is the key handed to
// the localizer.
QString sectionTitle(core::settings_index::SettingsSectionID section) {
    return QString::fromStdString(core::localization::L(core::coding::EnumWords<core::settings_index::SettingsSectionID>::words[std::size_t(section)]));
}

// The surface behind the rows.
class SidebarSurface final : public QWidget {
public:
    explicit SidebarSurface(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is resolved at each paint, not stored, so a repaint is enough to pick up
        // another appearance.
        painter.fillRect(rect(), Theme::sidebar().resolve(Appearance::current()));
    }
};

}  // namespace

SettingsSidebar::SettingsSidebar(std::function<void(Section)> select, QWidget* parent)
    : QScrollArea(parent), select_(std::move(select)) {
    setObjectName(QStringLiteral("settings.sidebar"));
    setAccessibleName(QString::fromStdString(core::localization::L("Settings pages")));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    content_ = new SidebarSurface(this);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(10, 8, 10, 8);
    column_->setSpacing(2);
    // The stretch stays last: setSections inserts in front of it, so rows keep to the top and
    // spare height falls below them.
    column_->addStretch(1);
    setWidget(content_);
    // The surface paints itself; nothing fills over it.
    viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget switches this on for the widget it takes, so it must be switched off
    // after that call.
    content_->setAutoFillBackground(false);
}

void SettingsSidebar::setSections(const std::vector<Section>& basics, const std::vector<Section>& more,
                                  std::optional<Section> selection) {
    std::vector<Section> visible = basics;
    visible.insert(visible.end(), more.begin(), more.end());
    const bool gap = !basics.empty() && !more.empty();
    selection_ = selection;
    // The gap is compared too, because two splits can give one list: basics {A, B} with no more,
    // and basics {A} with more {B}, both show A, B, but only the second has a gap. When both
    // match, the rows are kept and only their selected state changes.
    if (visible == visible_ && gap == (gap_ != nullptr)) {
        for (SidebarRow* row : rows_) row->setSelected(selection && row->section() == *selection);
        return;
    }
    visible_ = visible;
    // Deletion waits for the event loop, so a rebuild reached from a row's own clicked signal does
    // not destroy that row while it is still emitting. Until then the old rows remain children of
    // the content, hence the hide.
    for (SidebarRow* row : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    if (gap_) {
        gap_->deleteLater();
        gap_ = nullptr;
    }
    int at = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (gap && i == basics.size()) {
            gap_ = new QWidget(content_);
            // The layout adds its spacing of 2 on both sides of the gap, so a height of 12 - 4 = 8
            // makes 12 between the groups.
            gap_->setFixedHeight(12 - 2 * column_->spacing());
            column_->insertWidget(at++, gap_);
        }
        auto* row = new SidebarRow(visible[i], selection && visible[i] == *selection, content_);
        const Section section = visible[i];
        connect(row, &QAbstractButton::clicked, this, [this, section] {
            if (select_) select_(section);
        });
        column_->insertWidget(at++, row);
        rows_.push_back(row);
    }
}

// Null when the section has no row now, as when the search has narrowed it away.
SidebarRow* SettingsSidebar::row(Section section) const {
    for (SidebarRow* row : rows_)
        if (row->section() == section) return row;
    return nullptr;
}

void SettingsSidebar::keyPressEvent(QKeyEvent* event) {
    std::optional<SidebarMove> move;
    switch (event->key()) {
        case Qt::Key_Up: move = SidebarMove::up; break;
        case Qt::Key_Down: move = SidebarMove::down; break;
        case Qt::Key_Left: move = SidebarMove::left; break;
        case Qt::Key_Right: move = SidebarMove::right; break;
        default: break;
    }
    if (!move) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    // An arrow key is taken even when it leads nowhere, so the scroll area never scrolls on it.
    // selection_ is left alone here; select_ is called only for a target that differs from it.
    event->accept();
    const auto target = core::settings_window::sidebarMove(visible_, selection_, *move);
    if (target && target != selection_ && select_) select_(*target);
}

SidebarRow::SidebarRow(core::settings_index::SettingsSectionID section, bool selected, QWidget* parent)
    : QAbstractButton(parent), section_(section), title_(sectionTitle(section)) {
    setObjectName(QString::fromStdString(core::settings_window::sidebarIdentifier(section)));
    setAccessibleName(title_);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFont(theme::Typeface::body().font());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Set directly and not through setSelected, which returns early for an unchanged value and
    // would leave a row that starts unselected without the property.
    selected_ = selected;
    setProperty("korvix.selected", selected);
}

void SidebarRow::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setProperty("korvix.selected", selected);
    update();
}

// Padding on both sides, the symbol, a space of 9 and the full title, rounded up so the title is
// not cut: a title 60 wide gives 18 + 18 + 9 + 60 = 105.
QSize SidebarRow::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(2 * rowPadding + symbolWidth + 9 + metrics.horizontalAdvance(title_))), rowHeight};
}

void SidebarRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), rowRadius, rowRadius);
    // Selection wins over hover, so pointing at the selected row does not change its fill.
    if (selected_)
        painter.fillPath(shape, Theme::brand().resolve(appearance));
    else if (hovering_)
        painter.fillPath(shape, Theme::hover().resolve(appearance));
    const QColor ink = (selected_ ? Theme::onBrand() : Theme::ink()).resolve(appearance);
    const QColor symbolInk = (selected_ ? Theme::onBrand() : Theme::inkMuted()).resolve(appearance);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const double symbolX = rightToLeft ? width() - rowPadding - symbolWidth : rowPadding;
    glyphs::paintSymbol(painter, std::string(core::settings_window::sidebarSymbol(section_)),
                        QRectF(symbolX + 2, (height() - 14) / 2.0, 14, 14), symbolInk);
    painter.setPen(ink);
    painter.setFont(font());
    // For a row 200 wide the text area is 200 - 36 - 9 = 155. Left to right it starts at 36; right
    // to left it starts at 9 and ends at 164, leaving 9 before the symbol column at 173.
    const double textStart = rowPadding + symbolWidth + 9;
    const QRectF textArea = rightToLeft ? QRectF(rowPadding, 0, width() - textStart - rowPadding, height())
                                        : QRectF(textStart, 0, width() - textStart - rowPadding, height());
    const QString shown = QFontMetricsF(font()).elidedText(title_, Qt::ElideRight, textArea.width());
    painter.drawText(textArea, int(rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                     shown);
}

}  // namespace korvix_ui::settings
