/*
 * Draws the minimap as a row or column of badge, miniature strip and options button, kept in step
 * with a model. The constructor builds the fixed parts and subscribes to the model; from then on a
 * change of the model runs sync(), which updates the parts and replaces the miniature when its
 * possible actions change. Choices flow back through the onSelect callback, the model's controls
 * and its menu commands.
 */
#include "app/ui/workspace_overlays/minimap_view.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>

#include "app/core/localization/localizer.h"
#include "app/ui/design/strip_preview.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"
#include "app/ui/workspaces/workspace_indicator.h"

namespace korvix_ui::workspace_overlays {

namespace core = korvix_app;
using core::localization::L;
using core::workspace_overlays::MinimapModel;
using theme::Appearance;
using theme::Theme;

MinimapOptionsButton::MinimapOptionsButton(QWidget* parent) : QAbstractButton(parent) {
    const std::string label = L("Korvix options");
    setObjectName("overlay.minimap.options");
    setAccessibleName(QString::fromStdString(label));
    setToolTip(theme::toolTipText(label));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(22, 22);
}

void MinimapOptionsButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MinimapOptionsButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MinimapOptionsButton::mouseReleaseEvent(QMouseEvent* event) {
    // The click this release ends opens the menu right here.
    releasedAt_ = event->globalPosition().toPoint();
    // The base class emits clicked() from within this call, and the connected slot asks
    // menuPosition() at once. The position must therefore be set before it and cleared after it; a
    // click made without the mouse then opens the menu at the button's lower left corner.
    QAbstractButton::mouseReleaseEvent(event);
    releasedAt_.reset();
}

QPoint MinimapOptionsButton::menuPosition() const {
    return releasedAt_ ? *releasedAt_ : mapToGlobal(QPoint(0, height()));
}

void MinimapOptionsButton::paintEvent(QPaintEvent*) {
    const Appearance appearance = Appearance::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovering_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::hover().resolve(appearance));
        painter.drawEllipse(QRectF(rect()));
    }
    const QColor ink = hovering_ ? Theme::ink().resolve(appearance) : Theme::inkMuted().resolve(appearance);
    // A 14-point symbol centred in the 22-point button: 4 + 14 + 4.
    glyphs::paintSymbol(painter, "ellipsis", QRectF(4, 4, 14, 14), ink);
}

MinimapView::MinimapView(MinimapModel& model, Select onSelect, QWidget* parent)
    : QWidget(parent), model_(model), onSelect_(std::move(onSelect)) {
    // The strip reads in the engine's order in every language.
    setLayoutDirection(Qt::LeftToRight);
    row_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row_->setContentsMargins(8, 8, 8, 8);
    row_->setSpacing(6);
    badge_ = new workspaces::WorkspaceBadge(0, this);
    row_->addWidget(badge_, 0, Qt::AlignCenter);
    options_ = new MinimapOptionsButton(this);
    connect(options_, &QAbstractButton::clicked, this, [this] { popUpMenu(options_->menuPosition()); });
    row_->addWidget(options_, 0, Qt::AlignCenter);
    connection_ = model_.changed.connect([this](MinimapModel::Field) { sync(); });
    sync();
}

// Brings the widgets in line with the model. It runs once from the constructor and again for a
// change of any field, so it has to cope with a missing miniature.
void MinimapView::sync() {
    const auto& strip = model_.strip();
    row_->setDirection(strip.vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    badge_->setVisible(model_.workspace().has_value());
    if (model_.workspace()) badge_->setNumber(*model_.workspace());
    options_->setVisible(model_.offersMenu());

    // The miniature's actions are fixed when it is made: a change of what the
    // minimap offers makes a new one.
    const bool selects = model_.selects() && onSelect_;
    const bool reorders = model_.reorders();
    // Hidden from accessibility, badge and all, unless a window can be chosen in it.
    desktop::hideFromVoiceOver(this, !(model_.accessible() && onSelect_));
    if (preview_ && previewSelects_ == selects && previewReorders_ == reorders) {
        // The same miniature is kept while its actions stay the same, and an equal strip is not
        // set again.
        if (preview_->model() != strip) preview_->setModel(strip);
        return;
    }
    // Null on the first run, which delete accepts. Later it also takes the old miniature out of
    // the layout, so the new one can have index 1.
    delete preview_;
    design::StripPreview::Options options;
    options.spacing = 6;
    options.iconSize = 22;
    options.showsChrome = false;
    if (selects) options.onSelect = onSelect_;
    // The controls are looked up when a move happens, not captured here, because they may be
    // absent by then.
    if (reorders) {
        options.onMove = [this](std::int64_t window, std::int64_t position) {
            if (model_.controls() && model_.controls()->move) model_.controls()->move(window, position);
        };
    }
    preview_ = new design::StripPreview(strip, options, this);
    // The panel is sized by the controller; the miniature takes what is left.
    preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Index 1 lies between badge and options button, and the stretch of 1 gives the miniature the
    // remaining length.
    row_->insertWidget(1, preview_, 1);
    previewSelects_ = selects;
    previewReorders_ = reorders;
}

void MinimapView::fillMenu(QMenu& menu) const {
    for (const auto& item : model_.menu()) {
        if (item.command == MinimapModel::MenuItem::Command::separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(theme::actionText(item.title));
        // Copied for the connection, which outlasts this loop over the model's items.
        const auto command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { model_.perform(command); });
    }
}

QMenu* MinimapView::popUpMenu(const QPoint& globalPosition) {
    // On the heap and not run in a loop of its own: the minimap may go while
    // the menu is open (management stops, Korvix quits), and the menu with it.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu);
    menu->popup(globalPosition);
    return menu;
}

void MinimapView::contextMenuEvent(QContextMenuEvent* event) {
    // The same condition that shows the options button, so both ways to the menu are offered
    // together.
    if (!model_.offersMenu()) return;
    popUpMenu(event->globalPos());
}

}  // namespace korvix_ui::workspace_overlays
