/*
 * Shows the windows of one column as a row of tabs and passes the user's choices on through
 * callbacks. A change in the model reaches rebuild, which matches the number of buttons to the
 * windows. place then works out the target rectangles and refills the buttons, and the glide calls
 * moveTabs to set their geometry. Buttons go with windows by index while the glide is keyed by
 * window id, so a button can stand for another window after a change. A click changes no selection
 * here; the highlighted tab changes when the model does.
 */
#include "app/ui/workspace_overlays/tab_strip_view.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>

#include "app/core/localization/localizer.h"
#include "app/core/text/text.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::workspace_overlays {

namespace core = korvix_app;
using core::localization::L;
using core::workspace_overlays::TabStripLayout;
using core::workspace_overlays::TabStripModel;
using core::workspace_overlays::TabStripTexts;
using theme::Appearance;
using theme::Theme;

namespace {

// paintEvent takes these off the tab's width to find the room for text: a tab 100 wide leaves 100
// - 2 * 8 - 14 - 6 = 64.
constexpr double tabIconSize = 14;
constexpr double contentSpacing = 6;
constexpr double horizontalPadding = 8;

// paintEvent measures and draws with the same font; the heavier weight of the selected tab can be
// wider, so measuring with the other one would elide or centre wrongly.
QFont labelFont(bool selected) {
    QFont font;
    font.setPointSizeF(12);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

}  // namespace

TabButton::TabButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);  // the tab in front reads as selected
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleDescription(QString::fromStdString(L("Shows this window")));
}

// Runs for each tab whenever the strip is placed, as a button may be handed another window. The id
// kept here is what the click and menu handlers read later.
void TabButton::setTab(const core::engine_link::EngineState::ManagedWindow& window, const std::string& label,
                       bool selected, bool iconOnly) {
    windowID_ = window.id;
    bundleID_ = window.bundleId;
    // A title with line breaks keeps to the tab's one line.
    label_ = QString::fromStdString(core::text::lineBreaksToSpaces(label));
    selected_ = selected;
    iconOnly_ = iconOnly;
    setObjectName(QString("overlay.tabs.%1").arg(window.id));
    // setChecked does not emit clicked, so refilling a tab asks for no focus.
    setChecked(selected);
    update();
}

void TabButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TabButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TabButton::paintEvent(QPaintEvent*) {
    const Appearance appearance = Appearance::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QPainterPath shape = design::continuousRoundedRect(box, 6);
    if (selected_) {
        // The shadow is the same shape half a pixel lower, drawn first so that the raised fill
        // covers all but its lower edge.
        painter.fillPath(shape.translated(0, 0.5), QColor::fromRgbF(0, 0, 0, 0.12f));
        painter.fillPath(shape, Theme::elevated().resolve(appearance));
    } else if (hovered_) {
        painter.fillPath(shape, Theme::hover().resolve(appearance));
    }
    // The outline is inset by half its pen width to stay inside the widget, and the radius shrinks
    // with it from 6 to 5.5.
    if (selected_ && appearance.increasedContrast) {
        painter.setPen(QPen(Theme::lineStrong().resolve(appearance), 1));
        painter.drawPath(design::continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5.5));
    }
    if (selected_) {
        const QRectF mark(box.center().x() - 8, box.bottom() - 2, 16, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::brand().resolve(appearance));
        painter.drawRoundedRect(mark, 1, 1);
    }

    const QColor ink = (selected_ || hovered_) ? Theme::ink().resolve(appearance) : Theme::inkMuted().resolve(appearance);
    const QFont font = labelFont(selected_);
    const QFontMetricsF metrics(font);
    const double room = std::max(0.0, box.width() - 2 * horizontalPadding);
    double textWidth = 0;
    QString shown;
    // For an icon-only tab `shown` stays empty, so neither gap nor text counts below and the icon
    // is centred alone.
    if (!iconOnly_) {
        shown = metrics.elidedText(label_, Qt::ElideRight, std::max(0.0, room - tabIconSize - contentSpacing));
        textWidth = metrics.horizontalAdvance(shown);
    }
    // Icon and text are centred as one block. With text 50 wide in a tab of 100 the block is 14 +
    // 6 + 50 = 70 and starts at 15: icon at 15, text at 35. Right to left, the text starts at 15
    // and the icon at 15 + 70 - 14 = 71.
    const double content = tabIconSize + (shown.isEmpty() ? 0 : contentSpacing + textWidth);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = box.center().x() - content / 2;
    const double iconX = rtl ? x + content - tabIconSize : x;
    design::paintAppIcon(painter, QRectF(iconX, box.center().y() - tabIconSize / 2, tabIconSize, tabIconSize), bundleID_,
                         "macwindow");
    if (!shown.isEmpty()) {
        painter.setFont(font);
        painter.setPen(ink);
        const double textX = rtl ? x : x + tabIconSize + contentSpacing;
        painter.drawText(QRectF(textX, box.top(), textWidth + 1, box.height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }
}

TabStripView::TabStripView(std::shared_ptr<TabStripModel> model, Focus onFocus, std::optional<core::store::TabActions> actions,
                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)), onFocus_(std::move(onFocus)), actions_(std::move(actions)) {
    setAccessibleName(QString::fromStdString(L("Window tabs")));
    // Reduced motion is asked for when a glide starts, so that field needs no rebuild. A change of
    // the windows is the one that animates.
    connection_ = model_->changed.connect([this](TabStripModel::Field field) {
        if (field != TabStripModel::Field::reducedMotion) rebuild(field == TabStripModel::Field::windows);
    });
    rebuild(false);
}

QSize TabStripView::sizeHint() const { return {300, int(TabStripLayout::height)}; }

void TabStripView::rebuild(bool animated) {
    const auto& windows = model_->windows();
    // Surplus buttons go from the end, whichever window left; place then refills the remaining
    // ones in model order.
    while (tabs_.size() > windows.size()) {
        delete tabs_.back();
        tabs_.pop_back();
    }
    while (tabs_.size() < windows.size()) {
        auto* tab = new TabButton(this);
        // The handler captures the button and asks for its id at the click, since the button may
        // have been given another window since it was made.
        connect(tab, &QAbstractButton::clicked, this, [this, tab] {
            // Qt has already toggled the checkable button by now; without this, a click would make
            // a second tab read as selected.
            tab->setChecked(tab->selected());  // the engine decides what is in front
            if (onFocus_) onFocus_(tab->windowID());
        });
        tab->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tab, &QWidget::customContextMenuRequested, this,
                [this, tab](const QPoint& at) { showMenu(tab, tab->mapToGlobal(at)); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        tab->show();
        tabs_.push_back(tab);
    }
    place(animated);
}

void TabStripView::resizeEvent(QResizeEvent*) { place(false); }

void TabStripView::place(bool animated) {
    const auto& windows = model_->windows();
    // Stays empty when the selected window is not in this column; then no index compares equal and
    // no tab is raised.
    std::optional<std::size_t> selected;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (model_->selectedWindowID() == windows[i].id) selected = i;
    const auto layout = TabStripLayout::layout(windows.size(), selected, width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    design::RectGlide::Targets targets;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto& r = layout[i].rect;
        // The layout runs left to right; a right-to-left language mirrors it.
        const double x = rtl ? width() - r.x - r.width : r.x;
        targets.emplace(std::to_string(windows[i].id), QRectF(x, r.y, r.width, r.height));
        auto* tab = tabs_[i];
        const std::string label = model_->label(windows[i]);
        tab->setTab(windows[i], label, selected == i, layout[i].iconOnly);
        tab->setAccessibleName(QString::fromStdString(model_->accessibilityLabel(windows[i], i)));
        tab->setToolTip(theme::toolTipText(TabStripTexts::tooltip(label, actions_ ? &*actions_ : nullptr)));
    }
    // A change that is not of the windows (a title, the tab in front) does not
    // move the tabs by itself, nor does it cut short a glide under way.
    if (targets == placed_ && !animated) {
        moveTabs();
        return;
    }
    // Set before the glide is retargeted, because moveTabs looks up each window's place here.
    placed_ = targets;
    // A resize during a glide also animates, so the tabs head for the new targets from where they
    // are instead of jumping.
    const auto animation = animated || glide_.running()
                               ? motion::animationFor(motion::AnimationKind::press, motion::motionReduced(this))
                               : std::nullopt;
    glide_.retarget(std::move(targets), animation, [this] { moveTabs(); });
}

void TabStripView::moveTabs() {
    const auto& windows = model_->windows();
    for (std::size_t i = 0; i < windows.size() && i < tabs_.size(); ++i) {
        const std::string key = std::to_string(windows[i].id);
        tabs_[i]->setGeometry(glide_.shown(key, placed_.at(key)).toRect());
    }
}

void TabStripView::showMenu(TabButton* tab, const QPoint& globalPosition) {
    if (!actions_) return;  // without commands there is no menu
    // On the heap and not run in a loop of its own: the strip may go (its
    // column untabbed) while the menu is open, and the menu goes with it.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Copied now: while the menu is open the button may be refilled with another window or
    // deleted.
    const std::int64_t window = tab->windowID();
    for (const auto& item : TabStripTexts::menu(*actions_)) {
        if (item.action == "-") {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(theme::actionText(item.title));
        const std::string command = item.action;
        connect(action, &QAction::triggered, this, [this, window, command] {
            // An item with an empty command brings the window forward through the focus callback;
            // the others go to `perform` with their name.
            if (command.empty()) {
                if (onFocus_) onFocus_(window);
            } else if (actions_->perform) {
                actions_->perform(command, window);
            }
        });
    }
    menu->popup(globalPosition);
}

}  // namespace korvix_ui::workspace_overlays
