/*
 * Draws and lays out a collapsible header, a framed box, a dividing line and an application row
 * that can be dragged. The header is a checkable button whose checked state is the open state, and
 * disclosureGroup() ties that state to the visibility of a body. An AppListRow changes no list
 * itself: it reports removals and drops through callbacks given by its owner. A press arms a drag,
 * a long enough move sends the bundle identifier off as text, and the row it lands on passes that
 * text through drop(). Until acceptDrops() is called, a row neither starts drags nor takes drops.
 */
#include "app/ui/profiles/profile_parts.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/controls/localized.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/motion/widget_opacity.h"
#include "app/ui/sheets/sheet_parts.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::profiles {

namespace {

using controls::localized;
using theme::Appearance;
using theme::Theme;

// Left margin that the header's layout keeps free for the chevron, which is painted and is no
// widget. The chevron takes the first 10 points, leaving 6 before the symbol.
constexpr int chevronRoom = 16;

// Application icons of 20 points, each overlapping the one before by 5.
class IconCluster final : public QWidget {
public:
    static constexpr double side = 20;
    static constexpr double step = side - 5;

    // Lets clicks on the icons fall through to the header, so they toggle it too.
    explicit IconCluster(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setApps(std::vector<std::string> apps, double opacity) {
        apps_ = std::move(apps);
        opacity_ = opacity;
        // The size hint depends on the number of apps; without this the layout would keep the old
        // width.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        // Needed before the subtraction below: size() is unsigned, so 0 - 1 would wrap to a huge
        // number.
        if (apps_.empty()) return {0, 0};
        // Three apps give 20 + 15 × 2 = 50 points, six give 95.
        return {int(std::ceil(side + step * double(apps_.size() - 1))), int(side)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        const double top = (height() - side) / 2;
        // The first on top, as a row of overlapping icons reads.
        for (std::size_t i = apps_.size(); i-- > 0;)
            design::paintAppIcon(painter, QRectF(step * double(i), top, side, side), apps_[i], "macwindow");
    }

private:
    std::vector<std::string> apps_;
    double opacity_ = 1;
};

}  // namespace

SectionHeader::SectionHeader(std::string symbol, const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(chevronRoom, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new controls::SymbolView(std::move(symbol), Theme::inkMuted(), 20, QSize(24, 24), this));
    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new controls::ThemedLabel(title, theme::Typeface::rowTitle(), Theme::ink(), texts));
    state_ = new controls::ThemedLabel(QString(), theme::Typeface::detail(), Theme::inkMuted(), texts);
    column->addWidget(state_);
    // Presses over the title and the state line land on the button itself.
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(texts, 1);
    line->addSpacing(12);
    icons_ = new IconCluster(this);
    line->addWidget(icons_, 0, Qt::AlignVCenter);
}

void SectionHeader::setState(const QString& state) {
    state_->setText(state);
    setAccessibleDescription(state);
}

// Does nothing when neither value changed, which saves a new layout and repaint. A first call with
// no apps and no dimming equals the initial fields and returns too; the cluster then already
// measures zero.
void SectionHeader::setApps(const std::vector<std::string>& apps, bool dimmed) {
    if (apps == apps_ && dimmed == dimmed_) return;
    apps_ = apps;
    dimmed_ = dimmed;
    // icons_ is declared as a plain QWidget because IconCluster is local to this file. The cast
    // holds as long as the constructor puts nothing else there.
    static_cast<IconCluster*>(icons_)->setApps(apps_, dimmed ? 0.45 : 1);
    icons_->setVisible(!apps_.empty());
}

// The layout decides the width, with a floor of 28 for the height: a hint of 200 × 24 becomes 200
// × 28.
QSize SectionHeader::sizeHint() const { return layout()->sizeHint().expandedTo(QSize(0, 28)); }

void SectionHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor color = Theme::inkMuted().resolve(Appearance::current());
    const QRectF chevron(0, height() / 2.0 - 5, 10, 10);
    glyphs::paintSymbol(painter, isChecked() ? "chevron.down" : "chevron.right", chevron, color);
    if (hasFocus()) {
        QColor ring = Theme::brand().resolve(Appearance::current());
        ring.setAlphaF(0.5f);
        // The pen is 2 wide and centred on its path, so the inset of 1 below keeps the whole ring
        // inside the widget.
        painter.setPen(QPen(ring, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

// `owner` must not have a layout yet, since the column is installed on it here. `body` is an
// output: it is created as a child of `owner`, and its former value is overwritten.
QVBoxLayout* disclosureGroup(QWidget& owner, SectionHeader& header, QWidget*& body, bool open) {
    auto* column = new QVBoxLayout(&owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(&header);
    body = new QWidget(&owner);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    column->addWidget(body);
    QObject::connect(&header, &QAbstractButton::toggled, body, &QWidget::setVisible);
    header.setChecked(open);
    // setChecked() emits toggled only when the state changes. An unchecked header given `open` =
    // false sends nothing, and the body would stay visible without this line.
    body->setVisible(open);
    return rows;
}

FramedBox::FramedBox(const theme::DynamicColor& fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

void FramedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    // The inset of half a point puts the middle of the 1-point border half a point inside the
    // edge, so no part of it is cut off.
    const QPainterPath shape = design::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    painter.fillPath(shape, fill_.resolve(appearance));
    painter.strokePath(shape, QPen(Theme::line().resolve(appearance), 1));
}

Hairline::Hairline(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void Hairline::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::line().resolve(Appearance::current()));
}

AppListRow::AppListRow(std::string bundleID, double iconSize, std::function<void()> remove, QWidget* parent)
    : QWidget(parent), bundleID_(std::move(bundleID)) {
    setObjectName(QString::fromStdString("profiles.app." + bundleID_));
    const auto entry = design::AppIcons::entry(bundleID_);
    // Decided once, when the row is built; an app installed later shows as such only in a new row.
    installed_ = entry.name.has_value();
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new design::AppIconView(bundleID_, "macwindow", iconSize, this), 0, Qt::AlignVCenter);
    auto* names = new QWidget(this);
    auto* column = new QVBoxLayout(names);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    name_ = new controls::ThemedLabel(QString::fromStdString(entry.name.value_or(bundleID_)), theme::Typeface::body(),
                                      Theme::ink(), names);
    column->addWidget(name_);
    if (!installed_) {
        missing_ = new controls::ThemedLabel(localized("Not installed on this Mac"), theme::Typeface::footnote(),
                                             Theme::inkMuted(), names);
        column->addWidget(missing_);
        // Only the texts are dimmed; the icon and the remove button keep their full strength.
        motion::setWidgetOpacity(names, 0.6);
    }
    line->addWidget(names, 1, Qt::AlignVCenter);
    // The spoken label includes the app, so the remove buttons of several rows can be told apart.
    // It reads name_, which must exist by now.
    remove_ = new controls::SymbolButton("minus.circle", Theme::inkMuted(), 16, QSize(16, 16),
                                         localized("Remove") + QStringLiteral(": ") + shownName(), this);
    remove_->setObjectName(QString::fromStdString("profiles.app.remove." + bundleID_));
    remove_->setToolTip(localized("Remove"));
    // Called without a check, so `remove` must not be an empty function.
    connect(remove_, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
    line->addWidget(remove_, 0, Qt::AlignVCenter);
    setAccessibleName(shownName());
}

QString AppListRow::shownName() const { return name_->text(); }

// onDrop_ is also the switch for dragging: the mouse and drop handlers test it first.
void AppListRow::acceptDrops(std::function<void(const std::string&)> onDrop) {
    onDrop_ = std::move(onDrop);
    setAcceptDrops(true);
}

// Returns whether the drop counts as taken. A row dropped on itself is taken but not reported, so
// the owner never gets a move of an app onto itself.
bool AppListRow::drop(const QString& text) {
    if (!onDrop_ || text.isEmpty()) return false;
    const std::string dragged = text.toStdString();
    if (dragged != bundleID_) onDrop_(dragged);
    return true;
}

void AppListRow::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    pressedAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

// The distance is the sum of both axes: with a start distance of 10, a move by (6, 3) is still a
// click and one by (6, 4) starts the drag.
void AppListRow::mouseMoveEvent(QMouseEvent* event) {
    if (!onDrop_ || !pressed_ ||
        (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Disarmed before exec(), which runs its own event loop and may swallow the release, so one
    // press starts at most one drag.
    pressed_ = false;
    // The drop rebuilds the list, this row included: the drag belongs to the window.
    auto* drag = new QDrag(window());
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(bundleID_));
    drag->setMimeData(data);
    drag->setPixmap(grab());
    // Returns only once the drag is over, when this row may already be destroyed: use no member
    // after it. The result is ignored because the receiving row's callback does the reordering.
    drag->exec(Qt::MoveAction);
}

// Without this acceptance Qt sends no drop event to the row.
void AppListRow::dragEnterEvent(QDragEnterEvent* event) {
    if (onDrop_ && event->mimeData()->hasText()) event->acceptProposedAction();
}

// Data without text becomes an empty string, which drop() refuses, so the drop stays unaccepted.
void AppListRow::dropEvent(QDropEvent* event) {
    const QString text = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    if (drop(text)) event->acceptProposedAction();
}

}  // namespace korvix_ui::profiles
