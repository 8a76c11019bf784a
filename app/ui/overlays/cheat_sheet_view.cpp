/*
 * Builds the sheet's content from the shortcut bindings and lets it scroll when its height is
 * limited. Each load() replaces the whole body, made of a header with a close button above a grid
 * of titled columns, and fixes the view at the body's natural height. setMaxHeight() may then move
 * that body into a scroll area or back out, so the view's layout holds either the body or the
 * scroll area, not both. A limit has to be set after load(), which discards the previous one.
 */
#include "app/ui/overlays/cheat_sheet_view.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/overlays/cheat_sheet_content.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/keycap.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::overlays {

namespace {

namespace core = korvix_app;
using core::localization::L;
using theme::Theme;

QString sheetText(const std::string& text) { return QString::fromStdString(text); }

// A plain-text label in a theme colour, following the look.
class ThemedLabel final : public QLabel {
public:
    // Plain text keeps characters such as < in a title from being read as markup, which QLabel
    // would otherwise detect by itself.
    ThemedLabel(const std::string& text, const theme::DynamicColor& color, const QFont& font, QWidget* parent)
        : QLabel(sheetText(text), parent), color_(color) {
        setTextFormat(Qt::PlainText);
        setFont(font);
        applyColor();
        connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this,
                [this] { applyColor(); });
    }

private:
    // A palette holds a resolved colour and not the dynamic one, so this has to run again at each
    // change of look.
    void applyColor() {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color_.resolve(theme::Appearance::current()));
        setPalette(p);
    }
    theme::DynamicColor color_;
};

// The close button: the close glyph, muted, in a 24-point square.
class CloseButton final : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName("overlay.cheatsheet.close");
        setAccessibleName(sheetText(L("Close")));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(24, 24);
        connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The glyph is 18 points in a 24-point square, so an inset of (24 - 18) / 2 = 3 centres
        // it.
        const QRectF glyph(3, 3, 18, 18);
        glyphs::paintGlyph(painter, glyphs::GlyphKind::close, glyph,
                           Theme::inkMuted().resolve(theme::Appearance::current()));
    }
};

// The title in at most two lines of `width`: broken at the last space that
// lets the first line fit (anywhere, for a first word too long), the second
// line shortened at its end when it is still too long.
QString twoLines(const QString& title, const QFont& font, int width) {
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(title) <= width) return title;
    qsizetype cut = -1;
    // Takes the last space whose left part still fits. With room for "Move window", the title
    // "Move window left" passes at 4 and 11, so the cut is 11 and "left" goes below. The loop
    // stops at -1 and also at a space in position 0, which would leave the first line empty.
    for (qsizetype space = title.indexOf(' '); space > 0; space = title.indexOf(' ', space + 1)) {
        if (metrics.horizontalAdvance(title.left(space)) > width) break;
        cut = space;
    }
    QString first;
    QString rest;
    if (cut > 0) {
        first = title.left(cut);
        // The + 1 leaves out the space at the break, which would otherwise indent the second line.
        rest = title.mid(cut + 1);
    } else {
        // Starting at 1 puts at least one character on the first line even when none fits. A
        // 12-character word with room for 8 becomes 8 and 4.
        qsizetype fits = 1;
        while (fits < title.size() && metrics.horizontalAdvance(title.left(fits + 1)) <= width) ++fits;
        first = title.left(fits);
        rest = title.mid(fits);
    }
    return first + '\n' + metrics.elidedText(rest, Qt::ElideRight, width);
}

// The box carries one accessible name with the title and the keys as spoken, built from the full
// title, so shortening on screen does not change it.
QWidget* actionRow(const core::overlays::CheatSheetContent::Row& row, int width, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setAccessibleName(sheetText(row.title + ", " + core::keys::KeyChord::spokenName(row.keycaps)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QFont font = theme::Typeface::callout().font();
    auto* title = new ThemedLabel({}, Theme::inkBody(), font, box);
    // Measured with the same font the label uses. With another font the chosen break could be too
    // wide for the fixed width below.
    title->setText(twoLines(sheetText(row.title), font, width));
    title->setFixedWidth(width);
    layout->addWidget(title);
    auto* caps = new theme::KeycapRow(row.keycaps, box);
    layout->addWidget(caps, 0, Qt::AlignLeading);
    return box;
}

}  // namespace

CheatSheetView::CheatSheetView(std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), dismiss_(std::move(dismiss)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

// Can be called again on a view that is already loaded. The old content is deleted first, and
// every size is worked out anew from the given width.
void CheatSheetView::load(const std::vector<core::settings::ShortcutBinding>& bindings, int width) {
    // The body goes with the scroll area that holds it.
    delete scroll_;
    if (scroll_ != nullptr) body_ = nullptr;
    scroll_ = nullptr;
    // Deletes a body that sits directly in the view. One that was in a scroll area has already
    // gone with it, and body_ is null by now.
    delete body_;
    body_ = nullptr;
    maxHeight_.reset();
    // Lifts the fixed height left by the previous load or limit, so it cannot constrain the new
    // content.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setFixedWidth(width);

    body_ = new QWidget(this);
    body_->setFixedWidth(width);
    auto* content = new QVBoxLayout(body_);
    // No padding at the trailing edge: each column reaches over the gap after
    // it (the last one over the padding), so a long chord's key caps are not
    // cut. Layouts keep their margins where they are set in either direction.
    const bool rightToLeft = isRightToLeft();
    content->setContentsMargins(rightToLeft ? 0 : padding, padding, rightToLeft ? padding : 0, padding);
    content->setSpacing(16);

    auto* header = new QHBoxLayout;
    // The header does not reach into the trailing gap as the columns do, so it gets back the
    // padding that the content margins leave out on that side.
    header->setContentsMargins(rightToLeft ? padding : 0, 0, rightToLeft ? 0 : padding, 0);
    header->setSpacing(12);
    header->addWidget(new ThemedLabel(L("Shortcut cheat sheet"), Theme::ink(), theme::Typeface::display(22, 400).font(),
                                      body_),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* close = new CloseButton(body_);
    QObject::connect(close, &QAbstractButton::clicked, this, [this] {
        if (dismiss_) dismiss_();
    });
    header->addWidget(close, 0, Qt::AlignVCenter);
    content->addLayout(header);

    perRow_ = core::overlays::CheatSheetContent::columnsPerRow(width);
    // The padding on both sides and the gaps between columns are taken off before dividing: three
    // columns have two gaps. Integer division may leave a few points unused, and the lower bound
    // keeps a very narrow sheet at one point per column.
    const int columnWidth = std::max(1, (width - 2 * padding - columnSpacing * (perRow_ - 1)) / perRow_);
    auto* grid = new QGridLayout;
    // Each column widget already includes the gap after it in its width, so spacing here would
    // count the gap twice.
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(24);
    const auto columns = core::overlays::CheatSheetContent::columns(bindings, L);
    for (std::size_t index = 0; index < columns.size(); ++index) {
        auto* column = new QWidget(body_);
        column->setFixedWidth(columnWidth + columnSpacing);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        stack->addWidget(
            new ThemedLabel(columns[index].title, Theme::brand(), theme::Typeface::sectionTitle().font(), column));
        // Rows get the width without the gap, so titles break before it while a long run of key
        // caps may still extend over it.
        for (const auto& row : columns[index].rows) stack->addWidget(actionRow(row, columnWidth, column));
        stack->addStretch(1);
        // The columns fill the grid row by row: with three per row, index 4 lands in row 1, column
        // 1, counting from 0.
        grid->addWidget(column, int(index) / perRow_, int(index) % perRow_, Qt::AlignTop | Qt::AlignLeading);
    }
    // The columns a short last row lacks keep their width, so its groups line up with those above.
    for (int c = 0; c < perRow_; ++c) grid->setColumnMinimumWidth(c, columnWidth + columnSpacing);
    content->addLayout(grid);
    content->addStretch(1);
    this->layout()->addWidget(body_);
    // Qt keeps a child hidden when it is created under a parent that is already visible, as
    // happens when the sheet is loaded again while up, so it is shown explicitly.
    body_->show();
    body_->adjustSize();
    setFixedHeight(naturalHeight());
}

// Gives the height of the whole body even while it scrolls in a smaller area, and 0 before the
// first load. The layout is activated first so that the answer reflects the current content and
// not an earlier pass.
int CheatSheetView::naturalHeight() const {
    if (body_ == nullptr) return 0;
    QLayout* layout = body_->layout();
    layout->activate();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(body_->width())
                                       : layout->totalSizeHint().height();
}

// Limits the view to the given height, or lifts the limit when given none. Before the first load()
// there is no body to limit, and the call does nothing.
void CheatSheetView::setMaxHeight(std::optional<int> height) {
    if (body_ == nullptr) return;
    // A height of 0 or less becomes 1, so the view does not collapse entirely.
    maxHeight_ = height ? std::optional(std::max(1, *height)) : std::nullopt;
    if (!maxHeight_) {
        if (scroll_ != nullptr) {
            layout()->removeWidget(scroll_);
            // Takes the body back before the scroll area is deleted, which would otherwise delete
            // it too. Changing the parent hides a widget, hence the show() that follows.
            scroll_->takeWidget();
            body_->setParent(this);
            layout()->addWidget(body_);
            body_->show();
            delete scroll_;
            scroll_ = nullptr;
        }
        setFixedHeight(naturalHeight());
        return;
    }
    if (scroll_ == nullptr) {
        // The body leaves this layout before the scroll area takes it over, so the two do not both
        // try to place it.
        layout()->removeWidget(body_);
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A slim indicator over the sheet, clear of its rounded corners.
        scroll_->verticalScrollBar()->setStyleSheet(
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 20px 3px 20px 0; }"
            "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.55); border-radius: 3px;"
            " min-height: 28px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
        scroll_->setAttribute(Qt::WA_TranslucentBackground);
        // A viewport that filled its own background would cover the sheet's surface behind the
        // text.
        scroll_->viewport()->setAutoFillBackground(false);
        scroll_->setWidgetResizable(false);
        // With resizing off, the scroll area leaves the body's size alone, so the body is fixed at
        // its full height here and the part beyond the viewport can be scrolled to.
        body_->setFixedHeight(naturalHeight());
        scroll_->setWidget(body_);
        layout()->addWidget(scroll_);
        scroll_->show();
    }
    // Also reached when the scroll area already exists, so a second limit only changes the two
    // heights and leaves the body in place.
    scroll_->setFixedHeight(*maxHeight_);
    setFixedHeight(*maxHeight_);
}

}  // namespace korvix_ui::overlays
