/*
 * Shows the window being worked on and turns presses into commands on the store. present() copies
 * the target into the section and spreads what the FocusedWindow helpers derive from it over the
 * icon, name, tiles and width control. A click or a width choice goes the other way, handing the
 * stored target_ back to FocusedWindow together with the store. A tile holds its last WindowTile
 * and two eased amounts, one for hover and one for press, which its paintEvent turns into colour
 * and glyph size.
 */
#include "app/ui/panel/focused_window_section.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/motion/motion.h"
#include "app/ui/panel/row_glyphs.h"
#include "app/ui/panel/qt_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::panel {

using korvix_app::engine_link::WidthPreset;
using korvix_app::localization::L;
using korvix_app::menu_panel::FocusedWindow;
using korvix_app::menu_panel::WindowTile;
using theme::Appearance;
using theme::Theme;

WindowActionTile::WindowActionTile(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // A reduced-motion press does not shrink the label at all.
    connect(this, &QAbstractButton::pressed, this,
            [this] { ease(pressTween_, pressShown_, motion::motionReduced(this) ? 0 : 1); });
    connect(this, &QAbstractButton::released, this, [this] { ease(pressTween_, pressShown_, 0); });
}

// Runs from the value on screen now, so a release halfway through a press turns back without a
// jump: going from 0.5 to 0, the step at p = 0.5 shows 0.25. The callback keeps a reference to
// shown, so it must be a member of this tile and not a local of the caller.
void WindowActionTile::ease(motion::Tween& tween, double& shown, double target) {
    const double from = shown;
    // Standing at the target is not enough to stop here: a release before the press tween's first
    // step finds 0 still shown while the tween heads for 1, and it must be started afresh towards
    // 0.
    if (from == target && !tween.running()) return;
    tween.start(motion::animationFor(motion::AnimationKind::press, motion::motionReduced(this)),
                [this, &shown, from, target](double p) {
                    shown = from + (target - from) * p;
                    update();
                });
}

void WindowActionTile::present(const WindowTile& tile) {
    // The section presents its tiles again on store changes; an equal tile costs no property
    // updates and no repaint.
    if (tile == tile_) return;
    tile_ = tile;
    setObjectName(qtext("popover.window." + tile.id));
    setAccessibleName(qtext(tile.title));
    setAccessibleDescription(qtext(tile.help));
    setToolTip(theme::toolTipText(tile.tooltip()));
    // The selected trait.
    setCheckable(tile.selected);
    // Qt ignores setChecked on a button that is not checkable, so setCheckable has to come first.
    setChecked(tile.selected);
    setEnabled(!tile.disabled);
    update();
}

double WindowActionTile::pressScale() const { return 1 - 0.06 * pressShown_; }

QSize WindowActionTile::sizeHint() const { return {30, height}; }
QSize WindowActionTile::minimumSizeHint() const { return {24, height}; }

void WindowActionTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    if (tile_.disabled) painter.setOpacity(0.4);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 8, 8);
    QColor fill;
    if (tile_.selected) {
        fill = Theme::brand().resolve(appearance);
        fill.setAlphaF(0.14);
    } else {
        // hoverShown_ runs from 0 to 1 and sets the mix of the two colours here and in the ink
        // below; a selected tile does not use it.
        fill = theme::mixed(Theme::hover().resolve(appearance), Theme::selection().resolve(appearance), hoverShown_);
    }
    painter.fillPath(shape, fill);
    if (tile_.selected) {
        QColor line = Theme::brand().resolve(appearance);
        line.setAlphaF(0.45);
        QPainterPath border;
        // A pen 1 wide covers half a unit on each side of its path, so the outline runs half a
        // unit inside the edge, and its radius drops from 8 to 7.5 to stay parallel to the fill.
        border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        painter.strokePath(border, QPen(line, 1));
    }
    const QColor ink = tile_.selected ? Theme::brand().resolve(appearance)
                                      : theme::mixed(Theme::inkBody().resolve(appearance), Theme::ink().resolve(appearance),
                                              hoverShown_);
    const double scale = pressScale();
    // Scaling about the centre keeps the glyph in place: at 0.94 its edge, 8 from the middle,
    // moves to 7.52. The fill and border are already painted, so they keep their size.
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    glyphs::paintGlyph(painter, tileGlyphKind(tile_.glyph),
                       QRectF(bounds.center().x() - 8, bounds.center().y() - 8, 16, 16), ink);
}

void WindowActionTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovering_ = true;
    ease(hoverTween_, hoverShown_, 1);
}

void WindowActionTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    ease(hoverTween_, hoverShown_, 0);
}

FocusedWindowSection::FocusedWindowSection(korvix_app::store::AppStore& store, std::function<void()> dismiss,
                                           QWidget* parent)
    : QWidget(parent), store_(store), dismiss_(std::move(dismiss)) {
    setObjectName("popover.window");
    setAccessibleName(qtext(L("Focused window")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    icon_ = new design::AppIconView({}, "macwindow", 16, this);
    header->addWidget(icon_);
    name_ = new controls::LineLimitedLabel({}, 1, theme::Typeface::rowTitle(), Theme::ink(), this);
    header->addWidget(name_, 1);
    header->addSpacing(8);
    auto* caption = new controls::ThemedLabel(qtext(L("Focused window")), theme::Typeface::footnote(),
                                              Theme::inkMuted(), this);
    caption->setAccessibleName(caption->text());
    header->addWidget(caption);
    column->addLayout(header);

    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        auto* tile = new WindowActionTile(this);
        tiles_[i] = tile;
        row->addWidget(tile, 1);
        // tile() is read at the click, so the command follows the tile's latest content and not
        // what it held when connected.
        connect(tile, &QAbstractButton::clicked, this, [this, tile] {
            // The window shown now, whatever becomes the target before the command goes.
            FocusedWindow::press(store_, target_, tile->tile(), dismiss_);
        });
    }
    column->addLayout(row);

    std::vector<controls::Segmented<Width>::Option> options;
    for (WidthPreset preset : {WidthPreset::half, WidthPreset::twoThirds, WidthPreset::full})
        options.push_back({preset, qtext(FocusedWindow::widthTitle(preset))});
    width_ = new controls::Segmented<Width>(
        std::move(options), std::nullopt, [this](Width preset) { FocusedWindow::chooseWidth(store_, target_, preset); },
        true, this);
    width_->setObjectName("popover.window.width");
    column->addWidget(width_);
}

void FocusedWindowSection::present(const korvix_app::engine_link::WindowTarget& target) {
    target_ = target;
    icon_->setApplication(target.bundleId, "macwindow");
    name_->setText(qtext(target.appName));
    name_->setToolTip(theme::toolTipText(target.appName));
    const bool busy = store_.busyOperations() > 0;
    const auto tiles = FocusedWindow::tiles(target, busy);
    for (std::size_t i = 0; i < tiles_.size() && i < tiles.size(); ++i) tiles_[i]->present(tiles[i]);
    width_->setVisible(FocusedWindow::showsWidth(target));
    width_->setSelection(FocusedWindow::widthSelection(target));
    width_->setEnabled(!busy);
    // The state can be empty; the label is then the one for an axis that is not vertical.
    const auto& state = store_.live().state();
    width_->setAccessibleName(qtext(FocusedWindow::widthLabel(state && state->axis == "vertical")));
}

void FocusedWindowSection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    theme::Elevation surface{1, 12, Theme::raised()};
    surface.paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Appearance::current());
}

}  // namespace korvix_ui::panel
